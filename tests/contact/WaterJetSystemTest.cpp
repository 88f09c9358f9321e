/*
 * Checks how jets of water spray are built from text keys and then re-tuned from throttle and
 * speed. initJetSystem makes one emitter node with a particle system per jet under an owner node,
 * and setJetSystem later scales the particle settings by factors that the jet's control mode
 * selects. Both calls come in two forms: a stock boat gives a GameItem and then a throttle and
 * mph, a lifting surface gives a ParamsRecord and then a throttle and a ModelControl. The build
 * has to come first, because the tuned values are read back from the particle systems it made.
 */
#include "contact/WaterJetSystem.h"

#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"

#include "platform/physics/SimTestContext.h"
#include "support/TempDir.h"

#include "platform/io/Log.h"
#include "platform/io/TextTokens.h"
#include "platform/math/Quat.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

// Goes in as throttle, speed and jet count, where the expected result is the one for 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A section record of "key value..." lines.
ParamsRecord section(const Lines& lines) {
    ParamsRecord record;
    for (const std::string& line : lines) {
        std::vector<std::string> words = pf::TextTokens::splitCopies(line, " ", pf::EmptyPieces::Drop);
        // The first word is the key and the rest are its values, so a line must hold at least one
        // word; front() on an empty vector is undefined.
        const std::string key = words.front();
        words.erase(words.begin());
        // Assignment, not appending: a key given on two lines keeps the values of the later one.
        record.ht[key] = words;
    }
    return record;
}

class WaterJetSystemTest : public ::testing::Test {
protected:
    WaterJetSystemTest() { engine.setHeadless(true); }

    /// Jets of a stock boat, from its catalogue item's lines, on a fresh owner node.
    WaterJetSystem stockJets(const Lines& lines, float count = 1) {
        GameItem item;
        item.paramLines = lines;
        // Parses the lines assigned just above, so it has to run after them and before the build.
        item.loadParams();
        WaterJetSystem jets;
        // Each call makes its own owner node, so two systems built in one test do not share a
        // parent.
        jets.initJetSystem(item, count, engine.createNode("Hull"));
        return jets;
    }
    /// Jets of a lifting surface, from its section's lines.
    WaterJetSystem surfaceJets(const Lines& lines, float count = 1) {
        WaterJetSystem jets;
        jets.initJetSystem(section(lines), count, engine.createNode("Surface"));
        return jets;
    }
    /// A model for the lifting-surface form: no body (speed 0), the given screw immersion and hull state.
    ModelControl& model(float propWaterCoef, float transHullConv = 1) {
        // The component lives on a node of the engine, which is why a reference to it can be
        // returned and passed straight into setJetSystem. The body handle is left unset, and that
        // is what makes the speed 0.
        auto& controller = engine.createNode("Model").addComponent<ModelControl>();
        controller.propWaterCoef = propWaterCoef;
        controller.transHullConv = transHullConv;
        return controller;
    }
    // Jets count from 0 here, while their node names count from 1. The result refers to the live
    // particle system, so a reference taken before a re-tune shows the new values after it.
    static pf::ParticleSystem& jet(const WaterJetSystem& jets, int n) {
        return *jets.psysArr.at(static_cast<std::size_t>(n)).get();
    }

    // Holds the nodes and components that the jet systems refer to, so it must outlive them; gtest
    // destroys the fixture only after the locals of the test body are gone.
    pf::Engine engine;
};

// rangeFactor maps a value linearly from lo..hi to 0..1 and limits it at both ends; throttleFactor
// does the same for a throttle with a dead zone at the bottom.
TEST(WaterJetFactors, RangeAndThrottleFactors) {
    struct Row {
        float x, lo, hi, k;
        const char* why;
    };
    // The range of no width would divide by zero in a plain (x - lo) / (hi - lo), so it has its
    // own rows: 5 in 5..5 gives 1 and 4.99 gives 0.
    const Row rows[] = {
        {10, 0, 20, 0.5f, "half way"},
        {-5, 0, 20, 0, "below lo is limited to lo"},
        {25, 0, 20, 1, "above hi is limited to hi"},
        {5, 5, 5, 1, "a range of no width is on at its value"},
        {4.99f, 5, 5, 0, "and off below it"},
        {10, 20, 0, 0, "hi below lo leaves nothing"},
        {kNaN, 0, 20, 0, "a value that is no number counts as 0"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(WaterJetSystem::rangeFactor(row.x, row.lo, row.hi), row.k, 1e-6f) << row.why;

    struct Throttle {
        float t, factor;
    };
    // The first 2 % of throttle count as none and the rest is stretched to 0..1: (0.51 - 0.02) /
    // 0.98 = 0.5. A throttle of 3 is limited to 1.
    const Throttle throttles[] = {{0.51f, 0.5f}, {0, 0}, {0.02f, 0}, {1, 1}, {3, 1}, {kNaN, 0}};
    for (const Throttle& row : throttles)
        EXPECT_NEAR(WaterJetSystem::throttleFactor(row.t), row.factor, 1e-6f) << "throttle " << row.t;
}

// A control triple reads mode, lo, hi. The mode picks throttle, speed or neither as the source of
// the factor, and the sign of wPartRate can decide whether that factor applies; the emitted rate
// itself is never negative.
TEST_F(WaterJetSystemTest, EmissionRateFollowsTheControlMode) {
    struct Row {
        const char* control;
        float throttle;
        float mph;
        const char* rate;
        float expected;  ///< particles/s
        const char* why;
    };
    // Traced for mode 5 with 0..20: throttle 0.51 gives 0.5 and 15 mph gives 15 / 20 = 0.75, so
    // the larger factor turns -100 into 75. Mode 7 skips the dead zone: throttle 0.3 gives 30,
    // where throttleFactor would give about 28.6.
    const Row rows[] = {
        {"2 0 20", 0, 10, "100", 50, "mode 2 at half the speed range"},
        {"2 0 20", 0, 10, "-100", 50, "mode 2 scales a negative setting by its size as well"},
        {"2 0 20", 0, 30, "100", 100, "a speed beyond hi counts as hi"},
        {"4 0 20", 0, 10, "100", 100, "mode 4 leaves a positive setting whole"},
        {"4 0 20", 0, 10, "-100", 50, "mode 4 scales a negative one by the speed"},
        {"0 0 0", 0.3f, 3, "-10", 10, "mode 0 uses a negative setting by its size"},
        {"5 0 20", 0.51f, 0, "-100", 50, "mode 5 at rest: the throttle beyond its first 2 %"},
        {"5 0 20", 0.51f, 15, "-100", 75, "mode 5 takes the larger of throttle and speed"},
        {"1 0 1", 0.25f, 50, "100", 25, "mode 1 follows the throttle"},
        {"1 0 1", 0.25f, 50, "-100", 25, "mode 1 both ways"},
        {"1 0.5 1", 0.2f, 0, "100", 0, "a throttle below lo gives nothing"},
        {"3 0 1", 0.25f, 0, "100", 100, "mode 3 leaves a positive setting whole"},
        {"3 0 1", 0.25f, 0, "-100", 25, "mode 3 scales a negative one by the throttle"},
        {"7 0 1", 0.3f, 0, "-100", 30, "any other mode: the raw throttle for negative settings"},
        {"7 0 1", 0.3f, 0, "100", 100, "and 1 for positive ones"},
        {"2.5 0 20", 0.3f, 10, "-100", 30, "a fractional mode is no mode"},
        {"2 5 5", 0, 5, "100", 100, "a range of no width: on from its value"},
        {"2 5 5", 0, 4.9f, "100", 0, "a range of no width: off below it"},
        {"2 0 20", kNaN, kNaN, "-100", 0, "a throttle and speed that are no numbers count as 0"},
    };
    for (const Row& row : rows) {
        // A fresh system per row, so no rate tuned by an earlier row can pass for the expected
        // one.
        WaterJetSystem jets =
            stockJets({std::string("wControlMode ") + row.control, std::string("wPartRate ") + row.rate});
        jets.setJetSystem(row.throttle, row.mph);
        EXPECT_NEAR(jet(jets, 0).emission.rateOverTime, row.expected, 1e-3f) << row.control << ": " << row.why;
    }
}

// Separates the settings that follow the factor from those that do not: angle, radius, lifetime,
// growth and part of the speed are halved here, while start size, particle maximum, gravity and
// colours keep the values of their keys.
TEST_F(WaterJetSystemTest, RetuningAppliesEachSettingThroughTheFactors) {
    // Mode 2 at 10 mph of 0..20: both factors are 0.5.
    WaterJetSystem jets = stockJets({"wControlMode 2 0 20", "wConeAngle 20", "wEmitRadius -0.4", "wMaxPart 300.7",
                                     "wStartSize 0.3", "wExpandRate 3", "wStartSpeed 6", "wLifetime 4", "wGravity -7",
                                     "wStartColor 1 0 0", "wEndColor 0 0 1", "wStartAlpha 0.8", "wEndAlpha 0.2"});
    jets.setJetSystem(0, 10);
    const pf::ParticleSystem& system = jet(jets, 0);
    EXPECT_NEAR(system.shape.angle, 10, 1e-5f);
    // The radius is used by its size, so the sign of -0.4 drops out: 0.4 × 0.5 = 0.2.
    EXPECT_NEAR(system.shape.radius, 0.2f, 1e-6f);
    // The fraction of 300.7 is cut off, and the maximum is not halved by the factor.
    EXPECT_EQ(system.main.maxParticles, 300);
    EXPECT_NEAR(system.main.startSize.min, 0.3f, 1e-6f) << "the start size is not scaled";
    EXPECT_NEAR(system.main.startSpeed.min, 4.2f, 1e-5f) << "0.2 × 6 unscaled + 6 × 0.5";
    EXPECT_NEAR(system.main.startLifetime.max, 2, 1e-6f);
    EXPECT_TRUE(system.sizeOverLifetime.enabled);
    EXPECT_NEAR(system.sizeOverLifetime.size.evaluate(0), 1, 1e-6f);
    // The size curve is relative to the start size: it begins at 1 and ends at the expand rate
    // times the factor, 3 × 0.5 = 1.5.
    EXPECT_NEAR(system.sizeOverLifetime.size.evaluate(1), 1.5f, 1e-6f);
    EXPECT_TRUE(system.forceOverLifetime.enabled);
    EXPECT_EQ(system.forceOverLifetime.space, pf::ParticleSimulationSpace::World);
    EXPECT_EQ(system.forceOverLifetime.force, pf::Vec3(0, -7, 0)) << "gravity is not scaled";
    EXPECT_EQ(system.main.simulationSpace, pf::ParticleSimulationSpace::World);
    EXPECT_TRUE(system.main.looping);
    // None of the keys above mentions a spin; the range 0.5 to 0.9 is there without one.
    EXPECT_TRUE(system.rotationOverLifetime.enabled);
    EXPECT_NEAR(system.rotationOverLifetime.angularVelocity.min, 0.5f, 1e-6f);
    EXPECT_NEAR(system.rotationOverLifetime.angularVelocity.max, 0.9f, 1e-6f);
    // Stops the test if the module is off, as the colours read below would then have no effect on
    // the particles. Colour and alpha come from separate keys and meet in one gradient.
    ASSERT_TRUE(system.colorOverLifetime.enabled);
    const pf::Color birth = system.colorOverLifetime.color.evaluate(0);
    const pf::Color death = system.colorOverLifetime.color.evaluate(1);
    EXPECT_NEAR(birth.r, 1, 1e-6f);
    EXPECT_NEAR(birth.b, 0, 1e-6f);
    EXPECT_NEAR(birth.a, 0.8f, 1e-6f);
    EXPECT_NEAR(death.r, 0, 1e-6f);
    EXPECT_NEAR(death.b, 1, 1e-6f);
    EXPECT_NEAR(death.a, 0.2f, 1e-6f);
}

// Looks at the same particle system twice, because the build and the first re-tune do not leave
// the same values: the start speed is 6 after the build and 7.2 after setJetSystem.
TEST_F(WaterJetSystemTest, AJetWithoutKeysTakesTheDefaults) {
    WaterJetSystem jets = stockJets({});
    const pf::ParticleSystem& built = jet(jets, 0);
    EXPECT_NEAR(built.main.startLifetime.min, 5, 1e-6f);
    EXPECT_NEAR(built.main.startSize.min, 0.1f, 1e-6f);
    EXPECT_NEAR(built.main.startSpeed.min, 6, 1e-6f) << "the build sets the speed as given";
    EXPECT_NEAR(built.rendering.minParticleSize, 0.01f, 1e-6f);
    EXPECT_NEAR(built.rendering.maxParticleSize, 10, 1e-6f);

    jets.setJetSystem(0, 0);  // mode 0: every factor 1
    const pf::ParticleSystem& system = jet(jets, 0);
    EXPECT_NEAR(system.emission.rateOverTime, 100, 1e-4f);
    // The re-tune adds an unscaled fifth to the scaled speed: 0.2 × 6 + 6 × 1 = 7.2.
    EXPECT_NEAR(system.main.startSpeed.min, 7.2f, 1e-5f);
    EXPECT_NEAR(system.shape.angle, 10, 1e-6f);
    EXPECT_NEAR(system.shape.radius, 0.1f, 1e-6f);
    EXPECT_EQ(system.main.maxParticles, 1000);
    EXPECT_EQ(system.forceOverLifetime.force, pf::Vec3(0, -9, 0));
    EXPECT_NEAR(system.colorOverLifetime.color.evaluate(0).a, 1, 1e-6f);
    EXPECT_NEAR(system.colorOverLifetime.color.evaluate(1).a, 0.1f, 1e-6f);
    EXPECT_EQ(jets.wName[0], "Splash");
}

TEST_F(WaterJetSystemTest, EmittersAreNamedChildrenOfTheOwnerAtTheirPlaces) {
    // Six numbers make two triples, one place per jet in jet order.
    WaterJetSystem jets = stockJets({"waterLoc 1 2 3 -1 0 0.5"}, 2);
    // Guards the indexing of the second jet below.
    ASSERT_EQ(jets.waterJet, 2);
    const pf::Node& first = *jets.waterJetObj[0];
    const pf::Node& second = *jets.waterJetObj[1];
    EXPECT_EQ(first.name(), "WaterJet1");
    EXPECT_EQ(second.name(), "WaterJet2");
    ASSERT_NE(first.parent(), nullptr);
    EXPECT_EQ(first.parent()->name(), "Hull");
    EXPECT_EQ(second.parent(), first.parent());
    EXPECT_EQ(first.localPosition(), pf::Vec3(1, 2, 3));
    EXPECT_EQ(second.localPosition(), pf::Vec3(-1, 0, 0.5f));
    // psysArr and waterJetObj run in parallel: the same index means the same jet in both.
    EXPECT_EQ(jets.psysArr[1]->node().name(), "WaterJet2");
}

// The two owners read the waterRot triple differently. A boat takes it as x, y, z, with x negated;
// a surface swaps the first and third angles, negates the one that lands on x, and puts a yaw of
// 90 degrees in front. On re-tuning only the x angle follows the factor.
TEST_F(WaterJetSystemTest, DirectionFollowsTheOwnersRule) {
    const Lines keys = {"waterRot 30 40 50", "wControlMode 2 0 20"};
    WaterJetSystem boat = stockJets(keys);
    EXPECT_NEAR(pf::Quat::angle(boat.waterJetObj[0]->localRotation(), pf::Quat::identity()), 0, 1e-4f)
        << "a stock boat's emitter is built unturned";
    boat.setJetSystem(0, 10);  // factors 0.5
    // The x angle is -30 × 0.5 = -15, while 40 and 50 stay whole.
    EXPECT_NEAR(pf::Quat::angle(boat.waterJetObj[0]->localRotation(), pf::Quat::euler(-15, 40, 50)), 0, 1e-3f);

    WaterJetSystem surface = surfaceJets(keys);
    const pf::Quat base = pf::Quat::euler(0, 90, 0);
    // The build uses the full -50 for x, as no factor has been worked out yet; the re-tune below
    // brings it to 0.
    EXPECT_NEAR(pf::Quat::angle(surface.waterJetObj[0]->localRotation(), base * pf::Quat::euler(-50, 40, 30)), 0, 1e-3f)
        << "a surface's emitter: a quarter turn, then its own angles in its own frame";
    ModelControl& ship = model(1);
    surface.setJetSystem(0, ship);  // no body: 0 mph, factor 0
    EXPECT_NEAR(pf::Quat::angle(surface.waterJetObj[0]->localRotation(), base * pf::Quat::euler(-0.0f, 40, 30)), 0,
                1e-3f);
}

// Shows a chain through the jets: jet 0 starts from the throttle passed in, and each later jet
// starts from the factor of the one before. The order of the jets therefore matters, and changing
// the mode of jet 0 changes the rate of jet 1.
TEST_F(WaterJetSystemTest, OnASurfaceEachJetTakesTheLastJetsFactorAsThrottle) {
    struct Row {
        float propWaterCoef;
        float engine;  ///< the throttle passed in
        const char* controls;
        const char* rates;
        float jet0Rate, jet1Rate;
        const char* why;
    };
    // Each control string holds two triples, one per jet. For the half immersed mode 5 row, jet 0
    // hands on 1 and jet 1 ends at 0.5, so 50; running 0.5 through throttleFactor would give about
    // 49 instead.
    const Row rows[] = {
        {1, 0, "0 0 0 1 0 1", "100 100", 100, 100, "jet 1 sees jet 0's Q = 1, whatever the engine"},
        {1, 0.3f, "0 0 0 1 0 1", "100 100", 100, 100, "the same at another engine value"},
        {1, 0.4f, "1 0 1 1 0 1", "100 100", 40, 40, "jet 0 passes its kT on"},
        {0.5f, 0.4f, "1 0 1 1 0 1", "100 100", 20, 10, "immersion scales kT at each jet: 0.4·0.5, then 0.2·0.5"},
        {0, 1, "0 0 0 1 0 1", "100 100", 100, 0, "no screw in the water: mode 1 gives 0"},
        {0, 1, "0 0 0 3 0 1", "100 -100", 100, 0, "and mode 3 for negative settings"},
        {0, 1, "0 0 0 5 0 20", "100 -100", 100, 0, "and mode 5"},
        {0.5f, 1, "0 0 0 5 0 20", "100 -100", 100, 50, "mode 5 by half the immersion"},
        {1, 1, "0 0 0 2 0 20", "100 100", 100, 0, "mode 2 follows the speed: the model has no body, so 0 mph"},
    };
    for (const Row& row : rows) {
        WaterJetSystem jets =
            surfaceJets({std::string("wControlMode ") + row.controls, std::string("wPartRate ") + row.rates}, 2);
        // Makes a new model for each row, so the immersion of one row does not reach the next.
        jets.setJetSystem(row.engine, model(row.propWaterCoef));
        EXPECT_NEAR(jet(jets, 0).emission.rateOverTime, row.jet0Rate, 1e-3f) << row.why;
        EXPECT_NEAR(jet(jets, 1).emission.rateOverTime, row.jet1Rate, 1e-3f) << row.why;
    }
}

// Needs a real rigid body, which the fixture's model() leaves out, so it runs in a physics context
// of its own.
TEST(WaterJetSurface, TheSurfaceFormMeasuresTheModelBodysSpeed) {
    pf::test::SimTestContext sim;
    pf::RigidBody& body = sim.createBox("Model", {0, 5, 0});
    body.setUseGravity(false);
    // Velocities are in metres per second; dividing by the mph factor gives the one that reads
    // back as 10 mph.
    body.setVelocity({0, 0, 10 / WaterJetSystem::kMphPerMs});  // 10 mph
    auto& controller = body.node().addComponent<ModelControl>();
    // The speed is read through this handle. Left unset, the model would count as standing, as in
    // the last check of this test.
    controller.body = body.handle<pf::RigidBody>();
    WaterJetSystem jets;
    jets.initJetSystem(section({"wControlMode 2 0 20"}), 1, body.node());
    jets.setJetSystem(0, controller);
    // 10 mph in 0..20 is a factor of 0.5, applied to the default rate of 100.
    EXPECT_NEAR(jets.psysArr[0]->emission.rateOverTime, 50, 0.01f);
    EXPECT_NEAR(WaterJetSystem::speedMph(nullptr), 0, 1e-6f) << "no body: standing";
}

// With wOption 1 a surface jet emits nothing at transHullConv 0, yet 0.5 is already enough for the
// full rate: the value acts as a switch and not as a scale.
TEST_F(WaterJetSystemTest, TheOptionSilencesASurfaceJetUntilTheHullIsConverted) {
    const Lines keys = {"wOption 1", "wPartRate 100", "wConeAngle -20"};
    struct Row {
        float hull;
        float rate;
    };
    for (const Row& row : {Row{0, 0}, Row{0.5f, 100}, Row{1, 100}}) {
        WaterJetSystem jets = surfaceJets(keys);
        jets.setJetSystem(1, model(1, row.hull));
        EXPECT_NEAR(jet(jets, 0).emission.rateOverTime, row.rate, 1e-3f) << "transHullConv " << row.hull;
        // Dividing by 5 gives the expected cone from the expected rate: 100 / 5 = 20, the size of
        // the -20 in the key, and 0 / 5 = 0 when silenced.
        EXPECT_NEAR(jet(jets, 0).shape.angle, row.rate / 5, 1e-3f) << "transHullConv " << row.hull;
    }
    WaterJetSystem boat = stockJets(keys);
    boat.setJetSystem(1, 0);
    EXPECT_NEAR(jet(boat, 0).emission.rateOverTime, 100, 1e-3f) << "the option is the lifting surface's only";
}

// Each key holds values for one jet while two are built. The owners differ for numbers and words,
// where a boat repeats the last value and a surface goes back to the default, but agree on
// triples.
TEST_F(WaterJetSystemTest, AJetBeyondAKeysValuesTakesTheOwnersFallBack) {
    const Lines keys = {"wPartRate 50", "wName Foam", "waterLoc 1 2 3", "wControlMode 3 0 1"};
    WaterJetSystem boat = stockJets(keys, 2);
    EXPECT_NEAR(boat.wPartRate[1], 50, 1e-6f) << "a stock boat takes the last value";
    EXPECT_EQ(boat.wName[1], "Foam");
    EXPECT_EQ(boat.waterLoc[1], pf::Vec3(1, 2, 3));
    EXPECT_EQ(boat.wControlMode[1], pf::Vec3(3, 0, 1));

    WaterJetSystem surface = surfaceJets(keys, 2);
    EXPECT_NEAR(surface.wPartRate[1], 100, 1e-6f) << "a surface takes the default for numbers";
    EXPECT_EQ(surface.wName[1], "Splash") << "and for words";
    EXPECT_EQ(surface.waterLoc[1], pf::Vec3(1, 2, 3)) << "and the last triple for vectors";
    EXPECT_EQ(surface.wControlMode[1], pf::Vec3(3, 0, 1));
}

TEST_F(WaterJetSystemTest, StockBoatJetsLogTheirPlaceAndControl) {
    // Has to exist before the build, because the lines it looks for are logged while the jets are
    // built.
    pf::LogCapture log;
    stockJets({"waterLoc 1 2 3", "wControlMode 2 0 20"});
    EXPECT_TRUE(log.contains("waterLoc[0]=(1, 2, 3)"));
    EXPECT_TRUE(log.contains("wControlMode[0]=(2, 0, 20)"));
}

// The count arrives as a float and may be anything: fractions are cut off, negatives and NaN give
// no jets, and above 16 the count is limited with a log line. Only the upper limit is logged.
TEST_F(WaterJetSystemTest, JetCountsAndParticleMaximaAreBounded) {
    struct Row {
        float count;
        int built;
        bool logged;
    };
    const Row rows[] = {
        {0, 0, false},  {-3, 0, false},   {2.7f, 2, false}, {16, 16, false},
        {17, 16, true}, {1e9f, 16, true}, {kNaN, 0, false},
    };
    for (const Row& row : rows) {
        pf::LogCapture log;
        WaterJetSystem jets = stockJets({}, row.count);
        EXPECT_EQ(jets.waterJet, row.built) << "count " << row.count;
        EXPECT_EQ(static_cast<int>(jets.psysArr.size()), row.built) << "count " << row.count;
        EXPECT_EQ(jets.built(), row.built > 0) << "count " << row.count;
        EXPECT_EQ(log.contains("jets asked"), row.logged) << "count " << row.count;
        jets.setJetSystem(1, 10);  // re-tunes what was built, nothing more
    }

    // A second capture, for the particle maximum. The bounds hold per jet: 1e9 is limited and
    // logged under its index 0, and -5 becomes 0 for jet 1.
    pf::LogCapture log;
    WaterJetSystem jets = stockJets({"wMaxPart 1e9 -5"}, 2);
    jets.setJetSystem(0, 0);
    EXPECT_EQ(jet(jets, 0).main.maxParticles, WaterJetSystem::kMaxParticles);
    EXPECT_TRUE(log.contains("wMaxPart[0]"));
    EXPECT_EQ(jet(jets, 1).main.maxParticles, 0) << "a negative maximum emits nothing";
}

/// Jets whose particle materials come from a resources folder of the test's own.
class WaterJetMaterials : public WaterJetSystemTest {
protected:
    WaterJetMaterials() {
        // Only the first file may be found by a jet's name. The other two lie where "Sub/Foam" and
        // "../Foam" would lead, so a name that got used as a path would load a material and fail
        // the test.
        dir.write("Common/Particles/Foam.mat", R"({"colors": {"_TintColor": [1, 1, 1, 0.5]}})");
        dir.write("Common/Particles/Sub/Foam.mat", "{}");
        dir.write("Common/Foam.mat", "{}");
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::Resources>(dir.path());
    }
    test::TempDir dir;
};

TEST_F(WaterJetMaterials, ParticleNamesArePlainNames) {
    struct Row {
        const char* name;
        bool material;
        const char* log;
    };
    // A name is refused if it holds a separator of either kind, a drive colon, or is "..". A plain
    // name with no file behind it takes a different path: it is looked up and logged as a null
    // material.
    const Row rows[] = {
        {"Foam", true, "Try loading material  material Common/Particles/Foam"},
        {"Spray", false, " load null material Common/Particles/Spray"},
        {"../Foam", false, "not a plain name"},
        {"Sub/Foam", false, "not a plain name"},
        {"Sub\\Foam", false, "not a plain name"},
        {"..", false, "not a plain name"},
        {"C:Foam", false, "not a plain name"},
    };
    for (const Row& row : rows) {
        pf::LogCapture log;
        WaterJetSystem jets = stockJets({std::string("wName ") + row.name});
        EXPECT_EQ(jet(jets, 0).rendering.material != nullptr, row.material) << row.name;
        EXPECT_TRUE(log.contains(row.log)) << row.name;
        EXPECT_EQ(jets.waterJet, 1) << "the jet is built without a material: " << row.name;
    }
}

/// Jets on the app's shipped resources.
class ShippedWaterJetMaterials : public WaterJetSystemTest {
protected:
    ShippedWaterJetMaterials() {
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::Resources>(test::sourceRoot() / "resources");
    }
};

TEST_F(ShippedWaterJetMaterials, TheDefaultSprayHasABlendedTexturedMaterialAndLogsNoFault) {
    // The first pass sets wOption only, which leaves the name to its default, so both passes
    // should end at the same material.
    for (const char* lines : {"wOption 1", "wName Splash"}) {  // the default name, then named
        pf::LogCapture log;
        WaterJetSystem jets = stockJets({lines});
        const auto& material = jet(jets, 0).rendering.material;
        // The checks below go through the material, so a null one has to end the test here.
        ASSERT_NE(material, nullptr) << lines;
        EXPECT_EQ(material->shader()->name, "Particles/Alpha Blended") << lines;
        EXPECT_NE(material->getTexture("_MainTex"), nullptr) << "the droplet texture is found: " << lines;
        EXPECT_FALSE(log.contains("[error]")) << lines;
        EXPECT_FALSE(log.contains("[warning]")) << lines;
    }
}

// Copies of a jet system share their targets until the handles are remapped; this test checks that
// instantiating the owner moves them to the new nodes.
TEST_F(WaterJetSystemTest, AnOwnerCopiedWithItsJetsDrivesTheCopies) {
    pf::Node& hull = engine.createNode("Boat");
    GameItem item;
    item.paramLines = Lines{"wControlMode 1 0 1"};
    item.loadParams();
    WaterJetSystem jets;
    jets.initJetSystem(item, 1, hull);

    // Stands in for a component that owns jets. It must forward remapHandles, or the handles
    // inside the copied jets would not be moved to the copied emitters.
    struct Holder : pf::Cloneable<Holder> {
        WaterJetSystem jets;
        void remapHandles(pf::HandleRemap& remap) override { jets.remapHandles(remap); }
    };
    // A plain assignment copies the handles, so the local jets and the holder's jets still drive
    // the same emitter under hull.
    hull.addComponent<Holder>().jets = jets;
    pf::Node& copy = engine.instantiate(hull);
    WaterJetSystem& copied = copy.getComponent<Holder>()->jets;
    ASSERT_TRUE(copied.built());
    EXPECT_EQ(copied.waterJetObj[0]->parent(), &copy);
    copied.setJetSystem(0.5f, 0);
    EXPECT_NEAR(copied.psysArr[0]->emission.rateOverTime, 50, 1e-3f);
    // Sets the original to 0 after the copy was set to 50, so a shared emitter would show up as a
    // 0 in the last check.
    jets.setJetSystem(0, 0);
    EXPECT_NEAR(jet(jets, 0).emission.rateOverTime, 0, 1e-6f);
    EXPECT_NEAR(copied.psysArr[0]->emission.rateOverTime, 50, 1e-3f) << "the original's jets are its own";
}

}  // namespace
}  // namespace rcsim

/*
 * Runs the spray component on a small boat built in code and reads the result from the particle
 * rates of its jets and the active flag of its splash node. A throttle axis goes in through the
 * input hub and a speed through the rigid body; a frame then carries both, cut down by the screw's
 * height over the water, into the jets. Because one jet is set up to emit by throttle and the
 * other by speed, the two rates show what the component passed on. The last test lets real fluid
 * messages set the water level.
 */
#include "contact/WaterBlastNew.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "platform/io/Log.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;
using pf::test::SimTestContext;

/// Jet 0 emits 100 × the throttle it is given, jet 1 as many particles a second as the speed in mph.
const Lines kMeterJets = {"waterJet 2", "wControlMode 1 0 1 2 0 100", "wPartRate 100"};

/// m/s of a speed in mph.
float metresPerSecond(float mph) {
    return mph / WaterJetSystem::kMphPerMs;
}

/// A stock boat on its own: a body on the root with the model controller, a hull with the splash object
/// below it, the context with its input hub (throttle locked to a value) and the spray component.
/// What a test boat leaves out.
struct BoatOptions {
    // Tests fill these with designated initialisers, so the struct has to stay an aggregate and a
    // test has to name the members in this order.
    Lines keys = kMeterJets;
    bool context = true;
    bool hub = true;
    bool controller = true;
};

// Keeps plain pointers into the engine's scene, so the context passed in has to outlive the boat;
// tests declare it first. What the options leave out stays null, and throttleAxis needs a hub.
class StockBoat {
public:
    explicit StockBoat(SimTestContext& sim, const BoatOptions& options = {}) : sim_(sim) {
        // The shared hub outlives a single scene, so it is cleared here and again in the
        // destructor to keep one test's input out of the next.
        Controller::shared.reset();
        pf::Node& root = sim.engine.createNode("Boat");
        root.addComponent<pf::BoxCollider>().setSize({1, 0.4f, 2});
        body = &root.addComponent<pf::RigidBody>();
        body->setUseGravity(false);
        pf::Node& hull = sim.engine.createNode("Hull", &root);
        // The splash lies two levels below the root, so finding it takes a search through the
        // hull.
        splash = &sim.engine.createNode(std::string(WaterBlastNew::kSplashName), &hull);
        if (options.controller) {
            controller = &root.addComponent<ModelContext>();
            controller->mType = ModelControl::M_BOAT;
            controller->waterLevel = 0;
            controller->propLevel = -0.3f;  // the screw in the water
            controller->myGA = std::make_shared<GameItem>();
            controller->myGA->paramLines = options.keys;
            // loadParams works on paramLines, so the lines have to be assigned before it is
            // called.
            controller->myGA->loadParams();
        }
        if (options.context) {
            context = &sim.engine.createNode("Context").addComponent<Context>();
            context->totalUseTime = 0;  // counted from 0: no stored preferences in this scene
            context->modelObject = root.handle();
            // The hub is made inside the context branch, so a boat without a context has no hub
            // either.
            if (options.hub) {
                hub = &sim.engine.createNode("Controller2").addComponent<Controller>();
                hub->cd = std::make_shared<ControlerData>();
                context->ctl = hub->handle<Controller>();
            }
        }
        // The spray goes on last, when the item, context and hub it works with are in place.
        spray = &root.addComponent<WaterBlastNew>();
    }
    ~StockBoat() { Controller::shared.reset(); }
    // A copy would reset the shared hub a second time when destroyed, while the first boat might
    // still be in use.
    StockBoat(const StockBoat&) = delete;
    StockBoat& operator=(const StockBoat&) = delete;

    /// The throttle axis reads axis (-1..1).
    void throttleAxis(float axis) { hub->LockThrottle(axis, 1); }
    void speed(float mph) { body->setVelocity({0, 0, metresPerSecond(mph)}); }
    void frame() { sim_.step(); }
    /// Particles a second of jet n.
    float rate(int n) const { return spray->jets.psysArr.at(static_cast<std::size_t>(n))->emission.rateOverTime; }

    pf::RigidBody* body = nullptr;
    pf::Node* splash = nullptr;
    ModelContext* controller = nullptr;
    Context* context = nullptr;
    Controller* hub = nullptr;
    WaterBlastNew* spray = nullptr;

private:
    SimTestContext& sim_;
};

TEST(WaterBlastNew, GetValMapsAClampedValueOntoARange) {
    struct Row {
        float f, a, b, fx1, fx2, expected;
        const char* why;
    };
    // The first row is 100 + (5 - 0) / (10 - 0) * (200 - 100) = 150. With a = b that division
    // would be by zero, so the function has to act as a step there.
    const Row rows[] = {
        {5, 0, 10, 100, 200, 150, "half way"},
        {-1, 0, 10, 100, 200, 100, "below a: fx1"},
        {11, 0, 10, 100, 200, 200, "above b: fx2"},
        {5, 0, 10, 1, -1, 0, "a falling range"},
        {3, 3, 3, 1, 2, 2, "a = b is a step: fx2 from a on"},
        {2.9f, 3, 3, 1, 2, 1, "and fx1 below it"},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(WaterBlastNew::getVal(row.f, row.a, row.b, row.fx1, row.fx2), row.expected, 1e-5f) << row.why;
}

TEST(WaterBlastNew, FindObjectMatchesOnlyNodesWithoutChildrenDepthFirst) {
    pf::Engine engine;
    pf::Node& root = engine.createNode("Root");
    pf::Node& a = engine.createNode("Target", &root);  // has children: never matched itself
    pf::Node& deep = engine.createNode("Target", &engine.createNode("Inner", &a));
    engine.createNode("Target", &root);  // a later leaf: the depth-first one wins
    // Node a has the right name but a child, so the search goes on through Inner to the leaf
    // below, and reaches it before the later sibling.
    EXPECT_EQ(WaterBlastNew::findObject("Target", root), &deep);
    EXPECT_EQ(WaterBlastNew::findObject("Missing", root), nullptr);
    pf::Node& leaf = engine.createNode("Leaf");
    EXPECT_EQ(WaterBlastNew::findObject("Leaf", leaf), &leaf) << "a node without children matches itself";
}

TEST(WaterBlastNew, StartBuildsTheJetsOfTheItemAndFindsTheSplash) {
    SimTestContext sim;
    pf::LogCapture log;
    StockBoat boat(sim);
    boat.frame();
    EXPECT_TRUE(log.contains("1waterJet=2"));
    ASSERT_EQ(boat.spray->jets.waterJet, 2);
    EXPECT_EQ(boat.spray->splash.get(), boat.splash);
    EXPECT_EQ(boat.spray->ctx.get(), boat.context);
    EXPECT_EQ(boat.spray->mctx.get(), boat.controller);
    // The jets hang on the root beside the hull, which the child count below depends on.
    EXPECT_EQ(boat.spray->jets.waterJetObj[0]->parent(), &boat.body->node());
    for (int i = 0; i < 5; ++i) boat.frame();
    EXPECT_EQ(boat.body->node().childCount(), 3u) << "the hull and two jets: frames only re-tune them";
}

TEST(WaterBlastNew, ACopiedBoatDrivesItsOwnCopiedJets) {
    SimTestContext sim;
    StockBoat boat(sim);
    boat.frame();
    // The copy is taken after the first frame, when the hull and two jets already exist, so a
    // start that built jets again would show as five children.
    pf::Node& copy = sim.engine.instantiate(boat.body->node());
    boat.throttleAxis(0);  // throttle 0.5
    boat.frame();
    const WaterBlastNew& spray = *copy.getComponent<WaterBlastNew>();
    EXPECT_EQ(copy.childCount(), 3u) << "the copy's start builds no second set of jets";
    ASSERT_TRUE(spray.jets.built());
    EXPECT_EQ(spray.jets.waterJetObj[1]->parent(), &copy);
    // The copy's handles have to point at its own particle systems; if they still led to the first
    // boat's, both sprays would tune the same jets.
    EXPECT_NE(spray.jets.psysArr[0].get(), boat.spray->jets.psysArr[0].get());
    EXPECT_NEAR(spray.jets.psysArr[0]->emission.rateOverTime, 50, 0.01f);
    EXPECT_EQ(spray.mctx.get(), copy.getComponent<ModelContext>());
}

TEST(WaterBlastNew, WithoutJetsOrItemNothingIsBuilt) {
    for (const Lines& keys : {Lines{}, Lines{"waterJet 0"}, Lines{"waterJet -2"}}) {
        SimTestContext sim;
        StockBoat boat(sim, {.keys = keys});
        // Full throttle would make a wrongly built jet emit. The count -2 has to end as 0, like a
        // missing key.
        boat.throttleAxis(1);
        boat.frame();
        boat.frame();
        EXPECT_EQ(boat.spray->jets.waterJet, 0);
        EXPECT_EQ(boat.body->node().childCount(), 1u) << "only the hull";
    }
    SimTestContext sim;
    StockBoat boat(sim, {.controller = false});
    boat.frame();
    EXPECT_FALSE(boat.spray->jets.built()) << "no model controller: no item to read";
}

TEST(WaterBlastNew, ThrottleSpeedAndSplashFollowTheScrewAndTheSpeed) {
    struct Row {
        float mType;
        float propLevel;  ///< m; the water is at 0
        float mph;
        float axis;
        bool reverse;
        float throttle;  ///< seen by the jets
        float speed;     ///< mph seen by the jets
        bool splash;
        const char* why;
    };
    // The axis maps to (axis + 1) / 2, and reverse takes that from 1: 0.6 gives 0.8 and then 0.2.
    // Out of the water the throttle falls to nothing over 10 cm, so 5 cm turns 0.5 into 0.25,
    // while the speed passed on is 0.4 of the real one, 4 for 10 mph. The rows at 4.9 and 5.01 mph
    // enclose the splash's limit.
    const float boat = ModelControl::M_BOAT;
    const float car = ModelControl::M_CAR;
    const Row rows[] = {
        {boat, -0.3f, 10, 0, false, 0.5f, 10, true, "in the water at speed: all of it, with splash"},
        {boat, -0.3f, 10, 0.6f, true, 0.2f, 10, true, "a reversed axis"},
        {boat, 0, 10, 1, false, 1, 10, true, "a screw at the surface is in the water"},
        {boat, -0.3f, 4.9f, 0, false, 0.5f, 4.9f, false, "too slow for a splash"},
        {boat, -0.3f, 5.01f, 0, false, 0.5f, 5.01f, true, "fast enough"},
        {boat, 0.05f, 10, 0, false, 0.25f, 4, false, "screw 5 cm out: half the throttle, 0.4 of the speed"},
        {boat, 0.1f, 10, 0, false, 0, 4, false, "10 cm out: no throttle"},
        {boat, 0.5f, 10, 1, false, 0, 4, false, "further out: still none"},
        {car, 0.5f, 10, 0, false, 0.5f, 10, true, "no boat: no screw rules, the splash left as it was"},
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockBoat model(sim);
        model.controller->mType = row.mType;
        model.controller->propLevel = row.propLevel;
        model.spray->reverse = row.reverse;
        model.throttleAxis(row.axis);
        model.speed(row.mph);
        // One frame is enough, as the start builds the jets and the same frame tunes them to the
        // throttle and speed set above.
        model.frame();
        EXPECT_NEAR(model.rate(0), 100 * row.throttle, 0.01f) << row.why;
        EXPECT_NEAR(model.rate(1), row.speed, 0.01f) << row.why;
        EXPECT_EQ(model.splash->activeSelf(), row.splash) << row.why;
    }
}

TEST(WaterBlastNew, WithoutContextHubOrControllerTheJetsKeepTheirStart) {
    struct Row {
        BoatOptions options;
        const char* why;
    };
    const Row rows[] = {
        {{.context = false}, "no context"},
        {{.hub = false}, "no input hub"},
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockBoat boat(sim, row.options);
        // At 50 mph the second jet would emit 50 a second if the frames still tuned it, so a rate
        // of 0 shows that they did not.
        boat.speed(50);
        boat.frame();
        boat.frame();
        ASSERT_TRUE(boat.spray->jets.built()) << row.why;
        EXPECT_NEAR(boat.rate(0), 0, 1e-6f) << row.why << ": the start's re-tune at throttle 0";
        EXPECT_NEAR(boat.rate(1), 0, 1e-6f) << row.why << ": and speed 0";
        EXPECT_TRUE(boat.splash->activeSelf()) << row.why;
    }
}

/// Stands in for the stock propeller's water handlers: the screw's height and, while in water, the level of
/// the surface above it; -1000 once it has left.
class ScrewProbe : public pf::Cloneable<ScrewProbe> {
public:
    pf::Handle<ModelContext> model;
    pf::Vec3 screw{0, -0.3f, -1};  ///< m, on the probe's node

    void awake() override {
        // Enter and stay share one handler, which refreshes the level in the first step of contact
        // and as long as the screw moves through the water.
        registerMessage("OnFluidVolumeEnter", [this](const std::any& a) { inWater(a); });
        registerMessage("OnFluidVolumeStay", [this](const std::any& a) { inWater(a); });
        registerMessage("OnFluidVolumeExit", [this](const std::any&) {
            // A level of -1000 puts the surface far below the screw, which then counts as well out
            // of the water.
            if (model) model->waterLevel = -1000;
        });
    }
    void update() override {
        // The screw's offset is turned into a world height each frame, so propLevel and waterLevel
        // are compared in the same space.
        if (model) model->propLevel = node().transformPoint(screw).y;
    }

private:
    void inWater(const std::any& argument) {
        const FluidVolumeMessage* message = FluidVolumeMessage::of(argument);
        // An argument of another type, a missing volume or an unset model leaves the last level in
        // place.
        if (!model || message == nullptr || message->fluidVolume == nullptr) return;
        model->waterLevel = message->fluidVolume->ProjectPointOntoSurface(node().transformPoint(screw)).y;
    }
};

TEST(WaterBlastNew, ABoatCrossingAPoolSpraysOnlyWhileInTheWater) {
    SimTestContext sim;
    // A pool 20 m across with its surface at 0.
    pf::Node& pool = sim.engine.createNode("Pool");
    // With a height of 2 and its centre at -1, the pool's top is at 0; it spans -10 to 10 along z.
    pool.setPosition({0, -1, 0});
    auto& water = pool.addComponent<pf::BoxCollider>();
    water.setSize({20, 2, 20});
    water.setTrigger(true);
    pool.addComponent<FluidVolume>();

    StockBoat boat(sim, {.keys = {"waterJet 1", "wControlMode 3 0 1", "wPartRate -100", "wLifetime 0.5"}});
    boat.controller->waterLevel = -100;  // the stock controller's start: no water seen yet
    // The hull is 2 m long, so its front at -12 has 2 m to go to the pool, 0.5 s at 4 m/s. Its
    // back leaves at a centre of 11, after 24 m and 6 s.
    boat.body->node().setPosition({0, 0, -13});
    boat.body->node().addComponent<ScrewProbe>().model = boat.controller->handle<ModelContext>();
    boat.throttleAxis(1);
    boat.body->setVelocity({0, 0, 4});  // m/s: in the pool from 0.5 s to 6 s

    sim.simulate(0.3f);
    ASSERT_TRUE(boat.spray->jets.built());
    const pf::ParticleSystem& jet = *boat.spray->jets.psysArr[0];
    // With the level at -100 the screw at -0.3 is far above the water, so full throttle still
    // gives no spray.
    EXPECT_NEAR(boat.rate(0), 0, 1e-6f) << "before the pool the screw has seen no water";
    EXPECT_EQ(jet.particleCount(), 0);

    sim.simulate(2.7f);
    // Three seconds have passed in all: -13 + 3 * 4 = -1.
    EXPECT_NEAR(boat.body->node().position().z, -1, 0.1f) << "half way across";
    EXPECT_NEAR(boat.rate(0), 100, 1e-3f);
    EXPECT_GT(jet.particleCount(), 30) << "about half a second of spray at 100 a second is alive";
    EXPECT_LE(jet.particleCount(), 60);
    EXPECT_TRUE(boat.splash->activeSelf()) << "9 mph in the water";

    sim.simulate(4.0f);
    // After seven seconds the centre is at -13 + 28 = 15. The hull left a second ago, longer than
    // the half second a particle lives.
    EXPECT_GT(boat.body->node().position().z, 12) << "out of the pool for a second";
    EXPECT_NEAR(boat.rate(0), 0, 1e-6f);
    EXPECT_EQ(jet.particleCount(), 0) << "the last spray has lived out its half second";
    EXPECT_FALSE(boat.splash->activeSelf());
}

}  // namespace
}  // namespace rcsim

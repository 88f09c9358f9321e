// The shipped boat in the shipped harbour: it floats level at rest, runs up to a steady top speed on full
// throttle, turns full circles on the rudder, throws spray only while it goes fast, breaks up when driven
// into the shore, and drives the same script to the same bit twice.

#include "contact/BuoyancyForce.h"
#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "harbour1";
constexpr const char* kModel = "Boat";
constexpr float kWaterLevel = -1.7f;      ///< m, the harbour's water surface
constexpr float kHullHalfHeight = 0.05f;  ///< m, the hull box (the float) reaches this far below the model's origin
constexpr float kFloatLift = 2.5f;        ///< the float's "wFloatLiftCoef": it lifts 2.5 times the weight when under
constexpr int kBoatSound = 7;             ///< the boat's engine loop in the sound set it plays
constexpr float kIdle = -1;

// In the boat's stick mode the throttle is the left stick's vertical axis and the steering the right stick's
// sideways axis, which the input hub takes as its first stick axis.
Sticks drive(float throttle, float steering = 0) {
    return {steering, 0, throttle, 0};
}

/// The throttle hold is a transmitter switch the context sets for every model that is not a helicopter.
void launch(ShippedScene& scene) {
    scene.ctx().throttleHold = 0;
    scene.setSticks(drive(kIdle));
    scene.run(3);  // dropped 1 cm above the water, it settles
}

float horizontalSpeed(ShippedScene& scene) {
    const pf::Vec3 v = scene.velocity();
    return std::hypot(v.x, v.z);
}

/// degrees, b - a folded into -180..180
float headingChange(float a, float b) {
    return std::remainder(b - a, 360.0f);
}

/// The water jets' emitters (the model's exhaust smoke is a particle system too).
std::vector<const pf::ParticleSystem*> sprayJets(ShippedScene& scene) {
    std::vector<const pf::ParticleSystem*> jets;
    for (const pf::ParticleSystem* system : scene.model().model.get()->getComponentsInChildren<pf::ParticleSystem>())
        if (system->node().name().starts_with("WaterJet")) jets.push_back(system);
    return jets;
}

int sprayParticles(ShippedScene& scene) {
    int count = 0;
    for (const pf::ParticleSystem* jet : sprayJets(scene)) count += jet->particleCount();
    return count;
}

float boatSoundVolume(ShippedScene& scene) {
    const SoundControl& sound = scene.model().sound;
    if (!sound.sres || sound.sres->size() <= kBoatSound) return -1;
    const pf::AudioSource* source = (*sound.sres)[kBoatSound].asr.get();
    return source != nullptr ? source->volume() : -1;
}

TEST(BoatScenario, IsBuiltAsABoatWithItsFloatScrewRudderSprayAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_BOAT);
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_BOAT)) << "its sounds and hull";
    EXPECT_EQ(scene.ctx().mType, ModelControl::M_BOAT) << "the boat's stick mode";
    ASSERT_TRUE(model.props);
    EXPECT_EQ(model.props->size(), 1u);
    ASSERT_TRUE(model.wings);
    EXPECT_EQ(model.wings->size(), 3u) << "rudder, keel and float";
    EXPECT_EQ(model.sound.NUM_BUFFERS, 13) << "a boat plays the convertible set";
    EXPECT_EQ(model.pd.size(), 5u);
    EXPECT_EQ(sprayJets(scene).size(), 1u);

    // The float's box must lie around the hull, or the buoyancy would lift one corner and roll the boat over.
    const std::vector<BuoyancyForce*> floats = model.model.get()->getComponentsInChildren<BuoyancyForce>();
    ASSERT_EQ(floats.size(), 1u);
    ASSERT_NE(floats[0]->BuoyancyCollider(), nullptr);
    const pf::Bounds box = floats[0]->BuoyancyCollider()->bounds();
    const pf::Vec3 at = scene.position();
    EXPECT_NEAR(box.center.x, at.x, 1e-3f);
    EXPECT_NEAR(box.center.y, at.y, 1e-3f);
    EXPECT_NEAR(box.center.z, at.z, 1e-3f);
    EXPECT_NEAR(box.extents.y, kHullHalfHeight, 1e-3f);
}

TEST(BoatScenario, FloatsLevelAtRestWithTheDraftItsFloatGives) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    launch(scene);
    scene.run(5);
    const pf::Vec3 start = scene.position();
    float lowest = start.y;
    float highest = start.y;
    scene.run(4, [&] {
        lowest = std::min(lowest, scene.position().y);
        highest = std::max(highest, scene.position().y);
    });
    EXPECT_LT(highest - lowest, 0.005f) << "it has stopped bobbing";
    EXPECT_GT(scene.model().model.get()->up().y, 0.999f) << "level";
    EXPECT_LT(horizontal(scene.position(), start), 0.05f) << "it does not drift on still water";
    // A float that lifts 2.5 times the weight when under floats with 1 / 2.5 of its height under water.
    const float draft = kWaterLevel - (scene.position().y - kHullHalfHeight);
    EXPECT_NEAR(draft, 2 * kHullHalfHeight / kFloatLift, 0.005f);
    EXPECT_EQ(scene.model().modelCrash, 0.0f);
    EXPECT_EQ(boatSoundVolume(scene), 0.0f) << "the engine is silent at idle";
}

TEST(BoatScenario, OnFullThrottleItRunsStraightUpToASteadyTopSpeed) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    launch(scene);
    const float heading = scene.heading();
    scene.setSticks(drive(1));
    scene.run(8);
    const float early = horizontalSpeed(scene);
    scene.run(4);
    const float late = horizontalSpeed(scene);
    // About 4.6 m/s (10 mph): the screw's thrust against the drag the water adds to the floating body.
    EXPECT_GT(late, 4.3f);
    EXPECT_LT(late, 5.0f);
    EXPECT_NEAR(early, late, 0.01f * late) << "the speed has settled";
    EXPECT_LT(std::fabs(headingChange(heading, scene.heading())), 5.0f) << "a centred rudder keeps it straight";
    EXPECT_GT(scene.model().model.get()->up().y, 0.99f);
    EXPECT_NEAR(scene.position().y, kWaterLevel, 0.05f) << "it stays on the water";
    EXPECT_GT(boatSoundVolume(scene), 0.7f) << "the engine is loud at full throttle";
    EXPECT_EQ(scene.model().modelCrash, 0.0f);
}

TEST(BoatScenario, OnTheRudderItTurnsFullCirclesBothWays) {
    struct Row {
        float steering;
        float sense;  ///< +1: the heading grows (a right turn)
    };
    const Row rows[] = {
        {1, 1},    // right stick to the right: a right turn
        {-1, -1},  // to the left: a left turn
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steering);
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        launch(scene);
        scene.setSticks(drive(1));
        scene.run(5);
        const pf::Vec3 entry = scene.position();
        float last = scene.heading();
        float turned = 0;
        float widest = 0;
        float seconds = 0;
        scene.setSticks(drive(1, row.steering));
        while (row.sense * turned < 360 && seconds < 20) {
            scene.run(scene.dt());
            seconds += scene.dt();
            turned += headingChange(last, scene.heading());
            last = scene.heading();
            widest = std::max(widest, horizontal(scene.position(), entry));
        }
        EXPECT_GE(row.sense * turned, 360.0f) << "a full circle";
        EXPECT_LT(seconds, 12.0f);
        EXPECT_LT(horizontal(scene.position(), entry), 3.0f) << "back where the turn began";
        EXPECT_LT(widest, 20.0f) << "a circle some 15 m across";
        EXPECT_GT(scene.model().model.get()->up().y, 0.98f) << "it heels a little and stays upright";
        EXPECT_EQ(scene.model().modelCrash, 0.0f);
    }
}

TEST(BoatScenario, ItThrowsSprayOnlyWhileItGoesFast) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    launch(scene);
    EXPECT_EQ(sprayParticles(scene), 0) << "at rest";
    scene.setSticks(drive(1));
    scene.run(5);
    EXPECT_GT(sprayParticles(scene), 20) << "at top speed";
    scene.setSticks(drive(kIdle));
    scene.run(8);
    EXPECT_LT(horizontalSpeed(scene), 0.1f) << "it has coasted to a stop";
    EXPECT_EQ(sprayParticles(scene), 0) << "stopped again";
}

TEST(BoatScenario, DrivenIntoTheShoreAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    launch(scene);
    ModelControl& model = scene.model();
    // Out along +x past the pier, a right turn until it heads for the shore (-z), then straight on at it.
    scene.setSticks(drive(1));
    scene.run(3);
    scene.setSticks(drive(1, 1));
    scene.run(5, [&] {
        if (scene.heading() >= 179 || scene.heading() < -90) scene.setSticks(drive(1));
    });
    ASSERT_NEAR(headingChange(180, scene.heading()), 0, 5) << "it heads for the shore";
    ASSERT_EQ(model.modelCrash, 0.0f);
    float fastest = 0;
    scene.run(10, [&] {
        if (model.modelCrash == 0) fastest = std::max(fastest, horizontalSpeed(scene));
    });
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "fast enough to be a crash";
    EXPECT_NE(model.modelCrash, 0.0f);
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    for (const PartData& part : model.pd) {
        EXPECT_EQ(part.statusFlag, 1.0f) << part.partName << " broke";
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the boat";
    }
}

TEST(BoatScenario, TheSameScriptDrivesTheSameTrajectoryBitForBit) {
    const std::vector<StickStep> script = {
        {2, drive(kIdle)}, {3, drive(1)}, {3, drive(1, 0.7f)}, {2, drive(0.2f, -1)}, {2, drive(kIdle)}};
    std::vector<std::vector<pf::Vec3>> runs;
    for (int run = 0; run < 2; ++run) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        scene.ctx().throttleHold = 0;
        runs.push_back(scene.fly(script));
    }
    EXPECT_GT(horizontal(runs[0].front(), runs[0].back()), 10) << "the script moves the boat";
    expectSameTrajectory(runs[0], runs[1]);
}

}  // namespace
}  // namespace rcsim::test

// The shipped quadcopter on the shipped airfield: it climbs on the throttle and holds its height with the
// sticks centred, flies 10 m on the elevator and stops, breaks up when flown into the ground, and flies
// the same script to the same bit twice.

#include "core/Context.h"
#include "model/ModelControl.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "airfield1";
constexpr const char* kModel = "Quadcopter";
constexpr float kForward = 0.3f;  ///< elevator stick that tilts the model towards its front

/// Switches the throttle hold off (the context starts a model that is not a helicopter with it on), lifts
/// off on the throttle (a climb-rate demand under the height hold) and centres it again.
void climb(ShippedScene& scene, float seconds) {
    scene.ctx().throttleHold = 0;
    scene.setSticks({0, 0, 0.5f, 0});
    scene.run(seconds);
    scene.setSticks({});
    scene.run(1);
}

TEST(QuadcopterScenario, IsBuiltAsAMulticopterWithItsSoundsAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_DRONE);
    EXPECT_EQ(model.modelSubType, ModelControl::MODELSUBTYPE_DRONE);
    ASSERT_TRUE(model.props);
    EXPECT_EQ(model.props->size(), 4u);
    EXPECT_EQ(model.sound.NUM_BUFFERS, 2) << "the motor loop and the crash one-shot";
    EXPECT_EQ(model.pd.size(), 10u);
    EXPECT_LT(scene.groundDistance(), 0.2f) << "it starts on the ground";
}

TEST(QuadcopterScenario, WithHeightHoldItHoldsItsHeightWithCentredSticks) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    climb(scene, 4);
    const float held = scene.position().y;
    const pf::Vec3 start = scene.position();
    EXPECT_GT(scene.groundDistance(), 2) << "it climbed on the throttle";
    float lowest = held;
    float highest = held;
    scene.run(20, [&] {
        lowest = std::min(lowest, scene.position().y);
        highest = std::max(highest, scene.position().y);
    });
    EXPECT_GT(lowest, held - 0.5f);
    EXPECT_LT(highest, held + 0.5f);
    EXPECT_LT(horizontal(scene.position(), start), 2) << "centred sticks do not make it wander";
    EXPECT_GT(scene.model().model.get()->up().y, 0.98f) << "level";
    EXPECT_EQ(scene.model().modelCrash, 0.0f);
}

/// The model's front (its -x side) in world axes, flat.
pf::Vec3 front(ShippedScene& scene) {
    const pf::Vec3 nose = scene.model().model.get()->rotation() * pf::Vec3(-1, 0, 0);
    const float length = std::hypot(nose.x, nose.z);
    return length > 0 ? pf::Vec3(nose.x / length, 0, nose.z / length) : pf::Vec3();
}

TEST(QuadcopterScenario, MovesTenMetresForwardOnTheElevatorAndStopsWithinTwo) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    climb(scene, 4);
    const pf::Vec3 start = scene.position();
    const pf::Vec3 ahead = front(scene);
    const float held = start.y;

    // The pilot holds the stick forward until the model is 10 m out, then centres it.
    scene.setSticks({0, kForward, 0, 0});
    float flown = 0;
    for (int step = 0; step < static_cast<int>(20 / scene.dt()) && flown < 10; ++step) {
        scene.run(scene.dt());
        flown = horizontal(scene.position(), start);
    }
    ASSERT_GE(flown, 10) << "it moved on the stick";
    const pf::Vec3 released = scene.position();
    const pf::Vec3 way = released - start;
    EXPECT_GT((way.x * ahead.x + way.z * ahead.z) / flown, 0.9f) << "it went the way its front points";

    scene.setSticks({});
    scene.run(15);
    EXPECT_LT(horizontal(scene.position(), released), 2) << "it stopped";
    EXPECT_LT(std::hypot(scene.velocity().x, scene.velocity().z), 0.3f);
    EXPECT_NEAR(scene.position().y, held, 1.5f) << "the height hold kept it up through the manoeuvre";
    EXPECT_EQ(scene.model().modelCrash, 0.0f);
}

TEST(QuadcopterScenario, LetDownGentlyItLandsWhole) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    climb(scene, 4);
    scene.setSticks({0, 0, -0.4f, 0});
    scene.run(30);
    ModelControl& model = scene.model();
    EXPECT_LT(scene.groundDistance(), 0.2f) << "it came down";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
    for (const PartData& part : model.pd) EXPECT_EQ(part.statusFlag, 0.0f) << part.partName;
}

TEST(QuadcopterScenario, FlownIntoTheGroundAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    climb(scene, 6);
    ASSERT_EQ(scene.model().modelCrash, 0.0f);
    float fastest = 0;
    // Forward, then forward and full down: a fast dive that ends on the grass.
    scene.setSticks({0, kForward, 0, 0});
    scene.run(2);
    scene.setSticks({0, kForward, -1, 0});
    scene.run(6, [&] { fastest = std::max(fastest, scene.velocity().magnitude()); });
    ModelControl& model = scene.model();
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "the dive is fast enough to be a crash";
    EXPECT_NE(model.modelCrash, 0.0f);
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    const long broken =
        std::count_if(model.pd.begin(), model.pd.end(), [](const PartData& part) { return part.statusFlag == 1; });
    EXPECT_EQ(broken, static_cast<long>(model.pd.size())) << "a crash at that speed breaks every part";
    for (const PartData& part : model.pd) {
        if (part.statusFlag != 1) continue;
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the model";
    }
    // Lying on the grass it reports the speed it moves at, none, to the camera, the display and the crash step.
    scene.run(3);
    const pf::Vec3 lying = scene.position();
    EXPECT_LT(scene.fastestSpeedOver(2), 0.5f) << "m/s, lying still after the crash";
    EXPECT_LT(pf::Vec3::distance(scene.position(), lying), 0.3f) << "m moved while lying on the grass";
}

TEST(QuadcopterScenario, TheSameScriptFliesTheSameTrajectoryBitForBit) {
    const std::vector<StickStep> script = {
        {3, {0, 0, 0.5f, 0}}, {2, {0.3f, kForward, 0, 0.2f}}, {2, {-0.2f, 0, 0.3f, -0.4f}}, {3, {}}};
    std::vector<std::vector<pf::Vec3>> runs;
    for (int run = 0; run < 2; ++run) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        scene.ctx().throttleHold = 0;
        runs.push_back(scene.fly(script));
    }
    EXPECT_GT(horizontal(runs[0].front(), runs[0].back()), 1) << "the script moves the model";
    expectSameTrajectory(runs[0], runs[1]);
}

}  // namespace
}  // namespace rcsim::test

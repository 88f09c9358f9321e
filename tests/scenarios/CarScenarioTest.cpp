// The shipped car on the shipped car field: it comes down on its wheels in car mode, drives a lap through
// the field's four gates steered by a simple pilot on the hub's sticks, stops under braking, breaks up when
// driven into the infield block at speed, and drives the same script to the same bit twice.

#include "contact/CarControl.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "carfield1";
constexpr const char* kModel = "Car";
constexpr float kSettle = 6;       ///< s: the gear comes down over 5 s, then the car rests on its wheels
constexpr float kIdle = -1;        ///< throttle stick at idle; it also brakes
constexpr float kSteerGain = 2;    ///< steering stick per radian of bearing to the target
constexpr float kGateHalf = 2;     ///< m, half the gap between a gate's posts
constexpr float kCarHalf = 0.15f;  ///< m, half the car's track

/// Throttle and steering on the hub's sticks: the throttle stick and the rudder stick (a model that can
/// change its mode, as the car does, keeps the aircraft stick layout rather than the car one).
Sticks drive(float throttle, float steer) {
    return {0, 0, throttle, steer};
}

pf::Vec3 flat(const pf::Vec3& v) {
    return {v.x, 0, v.z};
}

/// Radians to turn from the car's heading to the target, positive to the right.
float bearing(ShippedScene& scene, const pf::Vec3& target) {
    const pf::Vec3 forward = flat(scene.model().model.get()->forward());
    const pf::Vec3 to = flat(target - scene.position());
    return std::atan2(forward.z * to.x - forward.x * to.z, forward.x * to.x + forward.z * to.z);
}

/// Steers towards the target at the given throttle for one step.
void steerTowards(ShippedScene& scene, const pf::Vec3& target, float throttle) {
    scene.setSticks(drive(throttle, std::clamp(kSteerGain * bearing(scene, target), -1.0f, 1.0f)));
    scene.run(scene.dt());
}

/// Idles until the gear is down; false when the scene did not build.
bool settle(ShippedScene& scene) {
    if (!scene.ready()) return false;
    scene.setSticks(drive(kIdle, 0));
    scene.run(kSettle);
    return true;
}

const pf::Node* fieldNode(ShippedScene& scene, const std::string& name) {
    return scene.engine().find(name);
}

float yawDegrees(ShippedScene& scene) {
    const pf::Vec3 forward = scene.model().model.get()->forward();
    return std::atan2(forward.x, forward.z) * 180 / std::numbers::pi_v<float>;
}

TEST(CarScenario, IsBuiltAsACarOnItsWheelsWithItsSoundsAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(settle(scene));
    Context& ctx = scene.ctx();
    const std::shared_ptr<GameItem> field = ctx.getLandGameItem(ctx.curLandscape);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->landCarFlag, 1.0f) << "listed as a car field";
    EXPECT_EQ(ctx.lType, Context::L_CUSTOM);
    EXPECT_NE(scene.engine().find("GrassFloor"), nullptr) << "the field's own floor";
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_CAR);
    EXPECT_EQ(ctx.mType, ModelControl::M_CAR);
    EXPECT_EQ(model.modelTransState, 8) << "car mode from the start";
    EXPECT_EQ(model.transGearConv, 1.0f) << "the gear is down";
    EXPECT_EQ(model.transCarEngine, 1.0f);
    const CarControl* car = model.carControl.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->carComplete, 1.0f) << "all four wheel rigs bound";
    EXPECT_EQ(model.sound.NUM_BUFFERS, 13) << "a convertible's set, whose car group it plays";
    EXPECT_EQ(model.pd.size(), 4u);
    EXPECT_GT(model.model.get()->up().y, 0.99f) << "on its wheels";
    EXPECT_LT(scene.groundDistance(), 0.1f);
    EXPECT_LT(scene.velocity().magnitude(), 0.05f) << "at rest at idle";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
}

TEST(CarScenario, DrivesALapThroughTheFourGates) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(settle(scene));
    const pf::Vec3 start = scene.position();
    constexpr float kLapThrottle = -0.2f;  // 0.4 of the top speed
    constexpr float kTimeLimit = 25;       // s: a lap of about 55 m at 3.2 m/s takes 17 s
    float turned = 0;
    float lastYaw = yawDegrees(scene);
    float time = 0;
    for (int gate = 1; gate <= 4; ++gate) {
        SCOPED_TRACE("gate " + std::to_string(gate));
        const pf::Node* node = fieldNode(scene, "Checkpoint" + std::to_string(gate));
        ASSERT_NE(node, nullptr);
        const pf::Vec3 centre = node->position();
        const pf::Vec3 along = flat(node->right());  // the gate's line, from post to post
        const auto side = [&] { return pf::Vec3::dot(flat(scene.position() - centre), flat(node->forward())); };
        const float before = side();
        while (side() * before > 0 && time < kTimeLimit) {
            steerTowards(scene, centre, kLapThrottle);
            time += scene.dt();
            const float yaw = yawDegrees(scene);
            turned += std::remainder(yaw - lastYaw, 360.0f);
            lastYaw = yaw;
        }
        ASSERT_LT(time, kTimeLimit) << "the gate was not reached";
        const float offset = std::fabs(pf::Vec3::dot(flat(scene.position() - centre), along));
        EXPECT_LT(offset, kGateHalf - kCarHalf) << "it passed between the posts";
    }
    while (pf::Vec3(flat(scene.position() - start)).magnitude() > 1 && time < kTimeLimit) {
        steerTowards(scene, start, kLapThrottle);
        time += scene.dt();
        const float yaw = yawDegrees(scene);
        turned += std::remainder(yaw - lastYaw, 360.0f);
        lastYaw = yaw;
    }
    EXPECT_LT(time, kTimeLimit) << "back at the start";
    EXPECT_LT(turned, -300.0f) << "a lap to the left, seen from above";
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
    for (const PartData& part : model.pd) EXPECT_EQ(part.statusFlag, 0.0f) << part.partName;
    EXPECT_GT(model.model.get()->up().y, 0.95f);
}

TEST(CarScenario, StopsUnderBraking) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(settle(scene));
    const pf::Vec3 heading = flat(scene.model().model.get()->forward());
    scene.setSticks(drive(0, 0));  // half throttle: half the top speed of 8 m/s, straight ahead
    scene.run(3);
    const float cruise = pf::Vec3::dot(scene.velocity(), heading);
    EXPECT_NEAR(cruise, 4, 0.6f);
    const pf::Vec3 braking = scene.position();
    scene.setSticks(drive(kIdle, 0));
    float slowest = cruise;
    const auto track = [&] { slowest = std::min(slowest, pf::Vec3::dot(scene.velocity(), heading)); };
    scene.run(1.5f, track);
    EXPECT_LT(scene.velocity().magnitude(), 0.05f) << "it came to rest";
    const pf::Vec3 stopped = scene.position();
    const float distance = pf::Vec3::dot(flat(stopped - braking), heading);
    EXPECT_GT(distance, 0.5f) << "the tyres grip; the car does not stop dead";
    EXPECT_LT(distance, 2.0f) << "braking distance from 4 m/s: about half a g";
    scene.run(1.5f, track);
    EXPECT_GT(slowest, -0.05f) << "it does not roll back";
    EXPECT_LT(pf::Vec3(scene.position() - stopped).magnitude(), 0.02f) << "it stays where it stopped";
    EXPECT_GT(scene.model().model.get()->up().y, 0.99f);
    EXPECT_EQ(scene.model().modelCrashFlag, 0.0f);
}

TEST(CarScenario, DrivenIntoTheBlockAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(settle(scene));
    const pf::Node* block = fieldNode(scene, "Block");
    ASSERT_NE(block, nullptr);
    ModelControl& model = scene.model();
    float fastest = 0;
    for (float time = 0; time < 8 && model.modelCrashFlag == 0; time += scene.dt()) {
        steerTowards(scene, block->position(), 1);
        fastest = std::max(fastest, scene.velocity().magnitude());
    }
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "fast enough to be a crash";
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    const pf::Vec3 gap = flat(scene.position() - block->position());
    EXPECT_LT(gap.magnitude(), 2.5f) << "it crashed at the block";
    scene.run(0.1f);
    for (const PartData& part : model.pd) {
        EXPECT_EQ(part.statusFlag, 1.0f) << part.partName;
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the car";
    }
    EXPECT_EQ(model.carControl.get()->pedal, kIdle) << "a crashed car's engine idles";
}

TEST(CarScenario, TheSameScriptDrivesTheSameTrajectoryBitForBit) {
    const std::vector<StickStep> script = {
        {kSettle, drive(kIdle, 0)}, {2, drive(0.2f, 0.3f)}, {2, drive(-0.3f, -0.5f)}, {1, drive(kIdle, 0)}};
    std::array<std::vector<pf::Vec3>, 2> runs;
    for (std::vector<pf::Vec3>& run : runs) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        run = scene.fly(script);
    }
    EXPECT_GT(pf::Vec3(flat(runs[0].back() - runs[0].front())).magnitude(), 3) << "the script moves the car";
    expectSameTrajectory(runs[0], runs[1]);
}

}  // namespace
}  // namespace rcsim::test

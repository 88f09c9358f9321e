// The shipped helicopter on the shipped airfield. With the flight assists of the autopilot panel's beginner
// setting it spools up on the ground, climbs on the throttle stick and holds its height with the sticks
// centred, let down gently it lands whole, and on throttle hold its motor is cut; without assists each
// stick turns and moves it the way a pilot expects; flown into the ground it breaks up; and it flies the
// same script to the same bit twice.
//
// The model's front is its -x side, its right the +z side and its mast +y (the axes the receiver's
// assists and the main rotor's cyclic couples work in).

#include "core/Context.h"
#include "model/ModelControl.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "airfield1";
constexpr const char* kModel = "Helicopter";
constexpr float kHover = 3;        ///< m above the ground
constexpr float kLiftOff = 0.15f;  ///< throttle stick that lifts it off gently without assists

const pf::Vec3 kFront{-1, 0, 0};
const pf::Vec3 kRight{0, 0, 1};

/// The autopilot panel's settings pushed into the receivers: on, the beginner preset (full auto level and
/// auto stop, no 3D gyro, height hold), or off.
void setAssists(ModelControl& model, bool on) {
    for (auto& receiver : *model.receivers) receiver->setHeliAP(on ? 1.0f : 0.0f, 1, 1, 0, 1);
}

/// Spools the rotor up on the ground with the throttle stick down.
void spoolUp(ShippedScene& scene) {
    scene.setSticks({0, 0, -1, 0});
    scene.run(4);
}

/// Climbs on the throttle stick (a climb-rate demand under the height hold, at most 15 s) until the model
/// is height above the ground, then centres the stick: the height hold keeps the height it has then.
void climbTo(ShippedScene& scene, float height) {
    scene.setSticks({0, 0, 0.3f, 0});
    for (int i = 0; i < 1500 && scene.groundDistance() < height; ++i) scene.run(scene.dt());
    scene.setSticks({});
}

TEST(HelicopterScenario, IsBuiltAsAHelicopterWithItsRotorsSoundsAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_HELI);
    EXPECT_EQ(model.modelSubType, 0.0f);
    EXPECT_EQ(model.modelTransState, 0) << "not convertible: no mode bits";
    ASSERT_TRUE(model.mainrots && model.tailrots && model.gyros && model.motors);
    EXPECT_EQ(model.mainrots->size(), 1u);
    EXPECT_EQ(model.tailrots->size(), 1u);
    EXPECT_EQ(model.gyros->size(), 1u) << "the tail gyro";
    EXPECT_EQ(model.sound.NUM_BUFFERS, 5) << "blade, hover, idle, flap and crash";
    EXPECT_EQ(model.pd.size(), 7u);
    EXPECT_EQ(model.throttleHold, 0.0f) << "a helicopter starts with the throttle hold off";
    EXPECT_EQ(model.idleUp, 0.0f);
    EXPECT_LT(scene.groundDistance(), 0.3f) << "it starts on its skids";
}

TEST(HelicopterScenario, WithAssistsItSpoolsUpAndHoversThreeMetresUpForThirtySeconds) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    setAssists(model, true);
    const float onSkids = scene.groundDistance();
    spoolUp(scene);
    EXPECT_GT(model.rpm, 0.9f) << "the rotor is up to speed";
    EXPECT_LT(scene.groundDistance(), onSkids + 0.05f) << "still on its skids while the stick is down";

    climbTo(scene, kHover);
    scene.run(5);  // the climb's overshoot dies away
    const pf::Vec3 start = scene.position();
    float lowest = scene.groundDistance();
    float highest = lowest;
    scene.run(30, [&] {
        lowest = std::min(lowest, scene.groundDistance());
        highest = std::max(highest, scene.groundDistance());
    });
    EXPECT_GT(lowest, kHover - 1);
    EXPECT_LT(highest, kHover + 1);
    EXPECT_LT(horizontal(scene.position(), start), 3) << "auto stop keeps it over its spot";
    EXPECT_GT(model.model.get()->up().y, 0.98f) << "level";
    EXPECT_EQ(model.modelCrash, 0.0f);
}

TEST(HelicopterScenario, WithAssistsLetDownGentlyItLandsWhole) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    setAssists(model, true);
    spoolUp(scene);
    climbTo(scene, kHover);
    scene.run(2);
    ASSERT_GT(scene.groundDistance(), kHover - 0.5f);
    scene.setSticks({0, 0, -0.3f, 0});  // a sink of about 1.3 m/s
    scene.run(6);
    EXPECT_LT(scene.groundDistance(), 0.3f) << "it came down";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
    for (const PartData& part : model.pd) EXPECT_EQ(part.statusFlag, 0.0f) << part.partName;
}

TEST(HelicopterScenario, ThrottleHoldCutsTheMotorAndItSinks) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    setAssists(model, true);
    spoolUp(scene);
    climbTo(scene, 6);
    scene.run(1);
    const float held = scene.groundDistance();
    const float headSpeed = model.rpm;
    scene.ctx().throttleHold = 1;  // the play screen's switch, pushed into the model each frame
    scene.run(4);
    EXPECT_EQ(model.throttleHold, 1.0f);
    EXPECT_LT((*model.motors)[0]->getThrotPos(), 0.01f) << "the motor is cut";
    EXPECT_LT(model.rpm, headSpeed) << "the rotor runs down";
    EXPECT_LT(scene.velocity().y, -1) << "and it sinks";
    EXPECT_LT(scene.groundDistance(), held - 1);
}

/// Where one flight ended: position, the model's front and right in world axes.
struct Pose {
    pf::Vec3 position;
    pf::Vec3 front;
    pf::Vec3 right;
};

/// Without assists: spools up on the normal curves, lifts off on the collective, then holds sticks for a
/// second and a half.
Pose flyWithoutAssists(const Sticks& sticks) {
    ShippedScene scene(kField, kModel);
    EXPECT_TRUE(scene.ready());
    if (!scene.ready()) return {};
    setAssists(scene.model(), false);
    spoolUp(scene);
    scene.setSticks({0, 0, kLiftOff, 0});
    scene.run(2);
    EXPECT_GT(scene.groundDistance(), 0.5f) << "it lifted off";
    scene.setSticks(sticks);
    scene.run(1.5f);
    const pf::Node& node = *scene.model().model.get();
    EXPECT_EQ(scene.model().modelCrash, 0.0f);
    return {scene.position(), node.transformDirection(kFront), node.transformDirection(kRight)};
}

TEST(HelicopterScenario, WithoutAssistsEachStickTurnsAndMovesItTheRightWay) {
    const Pose centred = flyWithoutAssists({0, 0, kLiftOff, 0});
    const pf::Vec3 up{0, 1, 0};
    const auto moved = [&](const Pose& pose, const pf::Vec3& along) {
        return pf::Vec3::dot(pose.position - centred.position, along);
    };
    {
        const Pose pose = flyWithoutAssists({0, 0, kLiftOff + 0.3f, 0});
        EXPECT_GT(pose.position.y - centred.position.y, 0.3f) << "more collective climbs";
    }
    {
        const Pose pose = flyWithoutAssists({0, 0, kLiftOff - 0.3f, 0});
        EXPECT_LT(pose.position.y - centred.position.y, -0.3f) << "less collective sinks";
    }
    {
        const Pose pose = flyWithoutAssists({0.5f, 0, kLiftOff, 0});
        EXPECT_LT(pose.right.y, centred.right.y - 0.05f) << "right aileron drops the right side";
        EXPECT_GT(moved(pose, centred.right), 0.1f) << "and it slides to the right";
    }
    {
        const Pose pose = flyWithoutAssists({-0.5f, 0, kLiftOff, 0});
        EXPECT_GT(pose.right.y, centred.right.y + 0.05f) << "left aileron lifts the right side";
        EXPECT_LT(moved(pose, centred.right), -0.1f) << "and it slides to the left";
    }
    {
        const Pose pose = flyWithoutAssists({0, 0.5f, kLiftOff, 0});
        EXPECT_LT(pose.front.y, centred.front.y - 0.05f) << "forward elevator lowers the nose";
        EXPECT_GT(moved(pose, centred.front), 0.1f) << "and it moves ahead";
    }
    {
        const Pose pose = flyWithoutAssists({0, -0.5f, kLiftOff, 0});
        EXPECT_GT(pose.front.y, centred.front.y + 0.05f) << "back elevator lifts the nose";
        EXPECT_LT(moved(pose, centred.front), -0.1f) << "and it moves back";
    }
    for (const float pedal : {0.5f, -0.5f}) {
        const Pose pose = flyWithoutAssists({0, 0, kLiftOff, pedal});
        // Seen from above, a turn to the right takes the front towards the right.
        const float turned = pf::Vec3::signedAngle(centred.front, pose.front, up);
        if (pedal > 0)
            EXPECT_GT(turned, 10) << "right pedal turns the nose right";
        else
            EXPECT_LT(turned, -10) << "left pedal turns the nose left";
    }
}

TEST(HelicopterScenario, FlownIntoTheGroundAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    setAssists(model, true);
    spoolUp(scene);
    climbTo(scene, 8);
    scene.run(2);
    ASSERT_EQ(model.modelCrash, 0.0f);
    // Assists off, full forward cyclic and the collective down: a dive that ends on the grass.
    setAssists(model, false);
    scene.setSticks({0, 1, -1, 0});
    float fastest = 0;
    scene.run(4, [&] { fastest = std::max(fastest, scene.velocity().magnitude()); });
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "the dive is fast enough to be a crash";
    EXPECT_NE(model.modelCrash, 0.0f);
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    EXPECT_EQ(model.mainRotorCrash, 1.0f) << "the main rotor lost its blades' lift";
    EXPECT_EQ(model.propCrash, 1.0f) << "the tail rotor stopped";
    EXPECT_EQ(model.f1, 1.0f) << "the main blades folded away once the rotor ran down";
    long broken = 0;
    for (const PartData& part : model.pd) {
        if (part.pType != 1) continue;  // the rotors raise their flags instead of coming off
        EXPECT_EQ(part.statusFlag, 1.0f) << part.partName;
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the model";
        ++broken;
    }
    EXPECT_EQ(broken, 5);
    // Lying on the grass it reports the speed it moves at, none, to the camera, the display and the crash step.
    scene.run(3);
    const pf::Vec3 lying = scene.position();
    EXPECT_LT(scene.fastestSpeedOver(2), 0.5f) << "m/s, lying still after the crash";
    EXPECT_LT(pf::Vec3::distance(scene.position(), lying), 0.3f) << "m moved while lying on the grass";
}

TEST(HelicopterScenario, TheSameScriptFliesTheSameTrajectoryBitForBit) {
    const std::vector<StickStep> script = {
        {4, {0, 0, -1, 0}}, {3, {0, 0, 0.4f, 0}}, {2, {0.3f, 0.3f, 0, 0.2f}}, {2, {-0.2f, 0, 0.2f, -0.4f}}, {2, {}}};
    std::vector<std::vector<pf::Vec3>> runs;
    for (int run = 0; run < 2; ++run) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        setAssists(scene.model(), true);
        runs.push_back(scene.fly(script));
    }
    EXPECT_GT(horizontal(runs[0].front(), runs[0].back()), 1) << "the script moves the model";
    EXPECT_GT(runs[0].back().y - runs[0].front().y, 1) << "and lifts it";
    expectSameTrajectory(runs[0], runs[1]);
}

}  // namespace
}  // namespace rcsim::test

/*
 * Tests the rig that ties one corner of a car's node tree to a raycast wheel. A test builds nodes
 * whose names start with the wheel's name, hands a WheelData that name, a key prefix and an item
 * of text lines, and calls init, which returns 0 when the corner is usable. From then on control
 * goes in through setSteerAngle, setTargetSpeed or setMotorTorque, passes through a physics step,
 * and comes out through UpdateWheel, which places the visible wheel and arm. The nodes must exist
 * before init runs.
 */
#include "contact/WheelData.h"

#include "contact/UniversalWheel.h"

#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Node.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;

constexpr int kModelLayer = 12;

// fmod keeps the sign of its input, so a negative remainder needs one more turn: -12 becomes 348,
// while 372 becomes 12. An angle can then be compared whether it is reported as -12 or 348.
float wrap360(float degrees) {
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// Which nodes of a stock car's corner the template carries.
struct Corner {
    // The defaults describe a complete corner, so a test switches off only what it wants missing,
    // as in {.spring = false}. Without the spring the joint flag has no effect, since the joint
    // sits on the sprung body.
    bool col = true;
    bool wheel = true;
    bool arm = true;
    bool spring = true;
    bool joint = true;
};

class WheelDataTest : public ::testing::Test {
protected:
    WheelDataTest() {
        sim.createGround();
        sim.step();
    }

    // Only paramLines is filled and loadParams is not called, so a rig gets its keys as raw text
    // such as "Wheel.wc.damper 3".
    std::shared_ptr<GameItem> item(std::vector<std::string> lines) {
        auto made = std::make_shared<GameItem>();
        made->paramLines = std::move(lines);
        return made;
    }

    // A 1 kg car body at height y; with body false its root carries no rigid body.
    pf::Node& car(float y, bool body = true) {
        // Each car gets the same node name, so with several in one scene a test has to keep the
        // returned reference to tell them apart.
        pf::Node& root = sim.engine.createNode("Car");
        root.setLayer(kModelLayer);
        root.setPosition({0.0f, y, 0.0f});
        root.addComponent<pf::BoxCollider>().setSize({0.2f, 0.05f, 0.3f});
        if (body) root.addComponent<pf::RigidBody>().setMass(1.0f);
        return root;
    }

    // The nodes of one corner under the car, at the car-local position x, z.
    void corner(pf::Node& root, const std::string& name, float x, float z, const Corner& parts = {}) {
        pf::Node* colParent = &root;
        if (parts.spring) {
            pf::Node& spring = sim.engine.createNode(name + "Spring", &root);
            spring.setLayer(kModelLayer);
            spring.setLocalPosition({x, 0.0f, z});
            spring.addComponent<pf::RigidBody>().setMass(0.05f);
            // The joint is tied to the car's rigid body, so that body must be on the root before a
            // corner with spring and joint is built.
            if (parts.joint)
                spring.addComponent<pf::ConfigurableJoint>().setConnectedBody(root.getComponent<pf::RigidBody>());
            colParent = &spring;
        }
        if (parts.col) {
            pf::Node& col = sim.engine.createNode(name + "Col", colParent);
            // The collider node ends up at x, z of the car either way. Under the sprung body the
            // parent already carries that offset, so adding it again would double it.
            col.setLocalPosition(parts.spring ? Vec3::zero() : Vec3{x, 0.0f, z});
        }
        if (parts.wheel) sim.engine.createNode(name, &root).setLocalPosition({x, -0.05f, z});
        if (parts.arm) sim.engine.createNode(name + "Arm", &root).setLocalPosition({x * 0.5f, 0.0f, z});
    }

    pf::test::SimTestContext sim;
};

TEST_F(WheelDataTest, EachMissingNodeGivesItsCodeAndLeavesTheRigInert) {
    struct Row {
        Corner parts;
        bool carBody;
        float code;
        const char* why;
    };
    // Collider, wheel, car body and arm are required, and leaving one out gives its own code. The
    // spring and the joint are optional, so their rows still expect 0.
    const Row rows[] = {
        {{}, true, 0.0f, "complete corner"},
        {{.col = false}, true, WheelData::kNoCollider, "no collider node"},
        {{.wheel = false}, true, WheelData::kNoWheel, "no visible wheel"},
        {{}, false, WheelData::kNoBody, "no rigid body at the root"},
        {{.arm = false}, true, WheelData::kNoArm, "no arm"},
        {{.spring = false}, true, 0.0f, "no sprung body: the car carries the wheel"},
        {{.joint = false}, true, 0.0f, "sprung body without joint"},
    };
    for (const Row& row : rows) {
        // A scene for each row keeps the names unique. In a shared scene, a node left from an
        // earlier row could be found in place of the missing one.
        pf::test::SimTestContext scene;
        pf::Node& root = scene.engine.createNode("Car");
        if (row.carBody) root.addComponent<pf::RigidBody>().setMass(1.0f);
        // The corner's nodes, each present or not, in a scene of its own.
        pf::Node* colParent = &root;
        if (row.parts.spring) {
            pf::Node& spring = scene.engine.createNode("LFWheelSpring", &root);
            spring.addComponent<pf::RigidBody>();
            if (row.parts.joint) spring.addComponent<pf::ConfigurableJoint>();
            colParent = &spring;
        }
        if (row.parts.col) scene.engine.createNode("LFWheelCol", colParent);
        if (row.parts.wheel) scene.engine.createNode("LFWheel", &root);
        if (row.parts.arm) scene.engine.createNode("LFWheelArm", &root);

        WheelData rig(scene.engine, "LFWheel", "Wheel", item({}));
        EXPECT_EQ(rig.init(), row.code) << row.why;
        // A null getCol() marks a failed rig even if the collider node itself was there, as in the
        // row without an arm.
        EXPECT_EQ(rig.getCol() != nullptr, row.code == 0.0f) << row.why;
        // A failed rig takes the per-frame and per-step calls without harm.
        rig.UpdateWheel();
        rig.setSteerAngle(10.0f);
        rig.setTargetSpeed(1.0f, 5.0f, 1.0f, 2.0f, 0.0f);
        rig.setMotorTorque(1.0f);
        scene.step();
        // Failed rigs stop here because the checks below dereference getCol().
        if (row.code != 0.0f) continue;
        // The raycast wheel pushes the sprung body when the corner has one, with or without a
        // joint, and the car's own body otherwise.
        pf::RigidBody* expectedBody = row.parts.spring
                                          ? scene.engine.find("LFWheelSpring")->getComponent<pf::RigidBody>()
                                          : root.getComponent<pf::RigidBody>();
        EXPECT_EQ(rig.getCol()->rigidBody.get(), expectedBody) << row.why;
        EXPECT_TRUE(rig.leftSide);
    }
}

TEST_F(WheelDataTest, TwoCarsInOneSceneEachTakeTheirOwnCorners) {
    pf::Node& first = car(0.5f);
    pf::Node& second = car(0.5f);
    second.setPosition({5.0f, 0.5f, 0.0f});
    corner(first, "LFWheel", -0.1f, 0.15f);
    corner(second, "LFWheel", -0.1f, 0.15f);

    // The last argument confines the search to one car's subtree. Both corners use the name
    // LFWheel, so the name alone would not say which one is meant.
    WheelData firstRig(sim.engine, "LFWheel", "Wheel", item({}), &first);
    WheelData secondRig(sim.engine, "LFWheel", "Wheel", item({}), &second);
    ASSERT_EQ(firstRig.init(), 0.0f);
    ASSERT_EQ(secondRig.init(), 0.0f);
    EXPECT_TRUE(firstRig.getWheel()->isChildOf(first));
    EXPECT_TRUE(secondRig.getWheel()->isChildOf(second));
    EXPECT_TRUE(secondRig.uwObject.get()->isChildOf(second));

    // A root without the corner's nodes finds none, even though another car carries them.
    pf::Node& bare = car(0.5f);
    WheelData bareRig(sim.engine, "LFWheel", "Wheel", item({}), &bare);
    EXPECT_EQ(bareRig.init(), WheelData::kNoCollider);
}

TEST_F(WheelDataTest, KeysSetTheRaycastWheelAndTheJoint) {
    pf::Node& root = car(2.0f);
    // A mass of 2 makes the damping expected without a key 4 x 2 = 8, which cannot be confused
    // with the 4 that the builder's 1 kg would give.
    root.getComponent<pf::RigidBody>()->setMass(2.0f);
    corner(root, "RBWheel", 0.15f, -0.15f);
    // Keys are read under the prefix given here, Back, and not under the wheel's name. Friction
    // keys hold the friction value first and the slip value second, so ffc 0.8 0.7 gives 0.8 and
    // 0.7.
    WheelData rig(
        sim.engine, "RBWheel", "Back",
        item({"Back.wc.mass 0.5", "Back.wc.spring 120", "Back.wc.ffc 0.8 0.7", "Back.wc.sfc 0.6",
              "Back.spring.mass 0.02", "Back.spring.linearLimit.limit 0.04", "Back.spring.yDrive.positionSpring 30",
              "Back.spring.yDrive.maximumForce 50", "Wheel.wc.damper 99"}));
    ASSERT_EQ(rig.init(), 0.0f);
    const UniversalWheel& uw = *rig.getCol();
    EXPECT_FALSE(rig.leftSide);
    EXPECT_FLOAT_EQ(uw.mass, 0.5f);
    EXPECT_FLOAT_EQ(uw.radius, 0.1f);
    EXPECT_FLOAT_EQ(uw.suspensionTravel, 0.025f) << "a quarter of the radius";
    EXPECT_FLOAT_EQ(uw.springRate, 120.0f);
    EXPECT_FLOAT_EQ(uw.damping, 8.0f) << "4 x the car's mass; another prefix's key is not read";
    EXPECT_FLOAT_EQ(rig.wheelDamp, 8.0f);
    EXPECT_FLOAT_EQ(uw.forwardFrictionCoef, 0.8f);
    EXPECT_FLOAT_EQ(uw.forwardSlipCoef, 0.7f);
    EXPECT_FLOAT_EQ(uw.sidewayFrictionCoef, 0.6f);
    EXPECT_FLOAT_EQ(uw.sidewaySlipCoef, 0.6f) << "one value serves both";

    pf::Node& spring = *sim.engine.find("RBWheelSpring");
    // The builder gave this body 0.05 kg, so 0.02 shows that the key replaces the mass already on
    // the node.
    EXPECT_FLOAT_EQ(spring.getComponent<pf::RigidBody>()->mass(), 0.02f);
    const auto& joint = *spring.getComponent<pf::ConfigurableJoint>();
    // With the other five axes locked, the sprung body can only move up and down, within the
    // linear limit checked below.
    EXPECT_EQ(joint.xMotion(), pf::JointMotion::Locked);
    EXPECT_EQ(joint.yMotion(), pf::JointMotion::Limited);
    EXPECT_EQ(joint.zMotion(), pf::JointMotion::Locked);
    EXPECT_EQ(joint.angularXMotion(), pf::JointMotion::Locked);
    EXPECT_EQ(joint.angularYMotion(), pf::JointMotion::Locked);
    EXPECT_EQ(joint.angularZMotion(), pf::JointMotion::Locked);
    EXPECT_FLOAT_EQ(joint.linearLimit(), 0.04f);
    EXPECT_FLOAT_EQ(joint.yDrive().positionSpring, 30.0f);
    // No key in the list sets the drive's damper, so this is the value that holds without one.
    EXPECT_FLOAT_EQ(joint.yDrive().positionDamper, 1.0f);
    EXPECT_FLOAT_EQ(joint.yDrive().maximumForce, 50.0f);
}

TEST_F(WheelDataTest, ItemWideKeysTakeTheFifthValueOrTheLast) {
    struct Row {
        std::vector<std::string> lines;
        float armLength;
        float wheelTravelCoef;
    };
    // Counting starts at one: six values give the fifth, 0.5, and the two values 2 3 give the
    // last, 3. When the chosen piece is no number the default stays, so x y z u v ends at 0.15
    // just like an empty item.
    const std::vector<Row> rows = {
        {{"armLength 0.1 0.2 0.3 0.4 0.5 0.6"}, 0.5f, 1.0f},
        {{"armLength 0.07", "wheelTravelCoef 2 3"}, 0.07f, 3.0f},
        {{"armLength x y z u v"}, 0.15f, 1.0f},
        {{}, 0.15f, 1.0f},
    };
    for (const Row& row : rows) {
        pf::test::SimTestContext scene;
        pf::Node& root = scene.engine.createNode("Car");
        root.addComponent<pf::RigidBody>();
        // The empty suffix makes the visible wheel, RFWheel itself. There is no sprung body, which
        // init accepts.
        for (const char* suffix : {"Col", "", "Arm"}) scene.engine.createNode(std::string("RFWheel") + suffix, &root);
        WheelData rig(scene.engine, "RFWheel", "Wheel", item(row.lines));
        ASSERT_EQ(rig.init(), 0.0f);
        EXPECT_FLOAT_EQ(rig.armLength, row.armLength) << row.lines.size();
        EXPECT_FLOAT_EQ(rig.wheelTravelCoef, row.wheelTravelCoef) << row.lines.size();
    }
}

TEST_F(WheelDataTest, AtRestSidewaysGripDropsToAFifthAndDampingDoubles) {
    pf::Node& root = car(2.0f);
    corner(root, "LFWheel", -0.15f, 0.15f);
    WheelData rig(sim.engine, "LFWheel", "Wheel", item({"Wheel.wc.sfc 0.5 2", "Wheel.wc.damper 3"}));
    ASSERT_EQ(rig.init(), 0.0f);
    UniversalWheel& uw = *rig.getCol();
    struct Row {
        float groundSpeed;
        float sfc, ssc, damping;
    };
    // Below 0.3 the sideways values are 0.5 / 5 = 0.1 and 2 / 5 = 0.4, and damping is 3 x 2 = 6;
    // exactly 0.3 already counts as moving. One rig serves all rows, so the second slow row also
    // shows that the cut does not pile up: applied twice it would give 0.02.
    const Row rows[] = {
        {0.0f, 0.1f, 0.4f, 6.0f}, {0.29f, 0.1f, 0.4f, 6.0f}, {0.3f, 0.5f, 2.0f, 3.0f}, {5.0f, 0.5f, 2.0f, 3.0f}};
    for (const Row& row : rows) {
        rig.setTargetSpeed(0.5f, 4.0f, 1.0f, 2.0f, row.groundSpeed);
        EXPECT_FLOAT_EQ(uw.sidewayFrictionCoef, row.sfc) << row.groundSpeed;
        EXPECT_FLOAT_EQ(uw.sidewaySlipCoef, row.ssc) << row.groundSpeed;
        EXPECT_FLOAT_EQ(uw.damping, row.damping) << row.groundSpeed;
        EXPECT_FLOAT_EQ(uw.forwardFrictionCoef, 1.0f) << "forward grip left alone";
    }
}

TEST_F(WheelDataTest, TargetSpeedDrivesAndBrakesTheWheel) {
    pf::Node& root = car(2.0f);
    corner(root, "LFWheel", -0.15f, 0.15f);
    WheelData rig(sim.engine, "LFWheel", "Wheel", item({}));
    ASSERT_EQ(rig.init(), 0.0f);
    UniversalWheel& uw = *rig.getCol();
    // The rows give wheel speed in m/s but the wheel holds rpm. One turn covers 2 x pi x 0.1 =
    // 0.628 m, so 1 m/s is about 95.5 rpm.
    const float rpmPerMps = 60.0f / (2.0f * 3.14159265f * uw.radius);
    struct Row {
        float pedal, wheelSpeed, deltaSpd;
        float torque, brake;
        const char* why;
    };
    // The target is the pedal times 4 m/s, and the torque is the shortfall divided by deltaSpd,
    // held to one, times 2. Half pedal aims at 2 m/s: at 1.5 the shortfall is 0.5 and the torque
    // 1, at 3 it is -1 and the torque -2, halved to -1. A tenth of the pedal gives 0.4 x 2 = 0.8
    // with the brake on as well. A deltaSpd of zero has to give zero torque and no division by
    // zero.
    const Row rows[] = {
        {1.0f, 0.0f, 1.0f, 2.0f, 0.0f, "far below the target: full torque"},
        {0.5f, 1.5f, 1.0f, 1.0f, 0.0f, "half the band below the target"},
        {0.5f, 3.0f, 1.0f, -1.0f, 0.0f, "above the target: negative torque, halved"},
        {0.1f, 0.0f, 1.0f, 0.8f, 1.2f, "light pedal brakes"},
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, "no speed band: no drive"},
    };
    for (const Row& row : rows) {
        // No physics step runs in this loop, so the controller sees exactly the speed written
        // here.
        uw.realRPM = row.wheelSpeed * rpmPerMps;
        rig.setTargetSpeed(row.pedal, 4.0f, row.deltaSpd, 2.0f, 1.0f);
        EXPECT_NEAR(uw.axisTorque, row.torque, 1e-4f) << row.why;
        EXPECT_NEAR(uw.axisBrake, row.brake, 1e-4f) << row.why;
    }
    rig.setMotorTorque(0.75f);
    EXPECT_FLOAT_EQ(uw.axisTorque, 0.75f);
    // The expected 290 is 20 degrees on from -90, read in the range 0 to 360.
    rig.setSteerAngle(20.0f);
    EXPECT_NEAR(sim.engine.find("LFWheelCol")->localRotation().eulerAngles().y, 290.0f, 1e-3f);
}

TEST_F(WheelDataTest, ArmAtNeutralTravelTurnsByItsOffset) {
    // High above the ground: the wheel hangs at full travel, which the key makes the neutral travel.
    pf::Node& root = car(5.0f);
    // A kinematic body is not pulled down by gravity, so the car keeps its height during the step.
    root.getComponent<pf::RigidBody>()->setKinematic(true);
    corner(root, "LFWheel", -0.15f, 0.15f, {.spring = false});
    corner(root, "RFWheel", 0.15f, 0.15f, {.spring = false});
    // At neutral travel the suspension adds no swing of its own, which leaves adjArmRot as the
    // arm's whole angle.
    const std::vector<std::string> keys = {"Wheel.wc.suspensionDistance 0.05", "adjArmRot 12"};
    WheelData left(sim.engine, "LFWheel", "Wheel", item(keys));
    WheelData right(sim.engine, "RFWheel", "Wheel", item(keys));
    ASSERT_EQ(left.init(), 0.0f);
    ASSERT_EQ(right.init(), 0.0f);
    sim.step();
    left.UpdateWheel();
    right.UpdateWheel();
    // The sides mirror each other: an offset of 12 turns the right arm by 12 and the left one by
    // -12, which reads as 348.
    EXPECT_NEAR(wrap360(sim.engine.find("RFWheelArm")->localRotation().eulerAngles().x), 12.0f, 1e-2f);
    EXPECT_NEAR(wrap360(sim.engine.find("LFWheelArm")->localRotation().eulerAngles().x), 348.0f, 1e-2f);
    // The builder put the arm at height 0, so this height was written by the rig.
    EXPECT_FLOAT_EQ(sim.engine.find("LFWheelArm")->localPosition().y, -0.05f);
    EXPECT_NEAR(sim.engine.find("LFWheel")->localPosition().y, -0.05f, 1e-5f) << "hangs at full travel";
}

TEST_F(WheelDataTest, SpinAngleStaysWithinOneTurn) {
    pf::Node& root = car(5.0f);
    root.getComponent<pf::RigidBody>()->setKinematic(true);
    corner(root, "LFWheel", -0.15f, 0.15f, {.spring = false});
    WheelData rig(sim.engine, "LFWheel", "Wheel", item({"wheelRotationCoef 3"}));
    ASSERT_EQ(rig.init(), 0.0f);
    sim.step();
    // 12345 rpm is 74070 degrees a second even before the factor of 3, so a frame can pass several
    // full turns and taking off 360 once would not be enough. The negative speed then starts from
    // the angle left by the first and must wrap upward at zero.
    for (const float rpm : {12345.0f, -9876.0f}) {
        for (int frame = 0; frame < 500; ++frame) {
            rig.getCol()->realRPM = rpm;
            rig.UpdateWheel();
            ASSERT_GE(rig.wrot, 0.0f) << rpm;
            ASSERT_LT(rig.wrot, 360.0f) << rpm;
        }
    }
}

// Corners without a sprung body: the raycast wheels carry the car body itself.
TEST_F(WheelDataTest, RigsHoldTheCarAtRideHeightAndTheWheelsFollow) {
    // The start height of 0.3 is more than radius plus travel, 0.1 + 0.05, so the car first falls
    // freely and then has to be caught by its wheels.
    pf::Node& root = car(0.3f);
    const char* names[] = {"LFWheel", "RFWheel", "LBWheel", "RBWheel"};
    const float xs[] = {-0.15f, 0.15f, -0.15f, 0.15f};
    const float zs[] = {0.15f, 0.15f, -0.15f, -0.15f};
    std::vector<std::unique_ptr<WheelData>> rigs;
    for (int i = 0; i < 4; ++i) {
        corner(root, names[i], xs[i], zs[i], {.spring = false});
        rigs.push_back(std::make_unique<WheelData>(
            sim.engine, names[i], "Wheel",
            item({"Wheel.wc.suspensionDistance 0.05", "Wheel.wc.spring 60", "Wheel.wc.damper 12"})));
        ASSERT_EQ(rigs.back()->init(), 0.0f) << names[i];
    }
    auto& body = *root.getComponent<pf::RigidBody>();
    for (int frame = 0; frame < 500; ++frame) {
        // The step comes first, so that UpdateWheel places the visible parts for where the car is
        // now and not where it was a step ago.
        sim.step();
        for (auto& rig : rigs) rig->UpdateWheel();
    }
    EXPECT_LT(std::fabs(body.velocity().y), 0.05f) << "settled";
    // 0.025 is half the height of the car's box, so a car lying on the ground would have its
    // bottom near 0.
    const float bottom = root.position().y - 0.025f;
    EXPECT_GT(bottom, 0.02f) << "the body does not rest on the ground";
    EXPECT_LT(root.position().y, 0.3f) << "the body does not fly";
    for (int i = 0; i < 4; ++i) {
        const UniversalWheel& uw = *rigs[i]->getCol();
        EXPECT_TRUE(uw.HasContact()) << names[i];
        pf::Node& col = *sim.engine.find(std::string(names[i]) + "Col");
        // This height is bounded by the suspension: 0.1, the radius, when fully pressed and 0.15
        // when fully extended.
        const float o = col.position().y;
        EXPECT_GT(o, uw.radius - 1e-3f) << names[i];
        EXPECT_LT(o, uw.radius + uw.suspensionTravel + 1e-3f) << names[i];
        EXPECT_FLOAT_EQ(sim.engine.find(std::string(names[i]) + "Arm")->localPosition().y, rigs[i]->adjArmVert);
        // The visible wheel sits on the ground under its collider node.
        EXPECT_NEAR(sim.engine.find(names[i])->localPosition().y, uw.radius - o, 2e-3f) << names[i];
    }
}

// The stock wheel's per-step work (steering, the speed controller, the raycast wheel on its sprung body)
// and its per-frame placing of the wheel and arm allocate nothing, on a car driving over the ground.
TEST_F(WheelDataTest, TheStockWheelStepAllocatesNothing) {
    pf::Node& root = car(0.3f);
    const char* names[] = {"LFWheel", "RFWheel", "LBWheel", "RBWheel"};
    const float xs[] = {-0.15f, 0.15f, -0.15f, 0.15f};
    const float zs[] = {0.15f, 0.15f, -0.15f, -0.15f};
    std::vector<std::unique_ptr<WheelData>> rigs;
    for (int i = 0; i < 4; ++i) {
        // The shipped stock car's layout: the raycast wheel's node on the car, pushing the sprung body beside it.
        corner(root, names[i], xs[i], zs[i], {.col = false});
        // The name is the one corner() would have used, so init finds the node although its parent
        // is now the car.
        sim.engine.createNode(std::string(names[i]) + "Col", &root).setLocalPosition({xs[i], 0.0f, zs[i]});
        rigs.push_back(std::make_unique<WheelData>(
            sim.engine, names[i], "Wheel",
            item({"Wheel.wc.suspensionDistance 0.05", "Wheel.wc.spring 60", "Wheel.wc.damper 12",
                  "Wheel.spring.yDrive.positionSpring 150", "Wheel.spring.yDrive.positionDamper 1"})));
        ASSERT_EQ(rigs.back()->init(), 0.0f) << names[i];
        // Without the joint the run would measure a simpler layout than the one intended, so this
        // has to hold before anything is counted.
        ASSERT_NE(rigs.back()->springJT.get(), nullptr) << names[i];
    }
    // One complete step in working order: the inputs, the physics that uses them, then the placing
    // of the visible parts.
    const auto drive = [&](float steer) {
        for (auto& rig : rigs) {
            rig->setSteerAngle(steer);
            rig->setTargetSpeed(0.6f, 20.0f, 5.0f, 1.0f, 1.0f);
        }
        sim.step();
        for (auto& rig : rigs) rig->UpdateWheel();
    };
    // These steps also take any allocation made only on first use, so that it falls outside the
    // count.
    for (int step = 0; step < 100; ++step) drive(0.0f);  // settles on the ground
    test::allocationCount = 0;
    test::countingAllocations = true;
    for (auto& rig : rigs) {
        for (int step = 0; step < 1000; ++step) {
            rig->setSteerAngle(step % 2 == 0 ? 10.0f : -10.0f);
            rig->setTargetSpeed(0.6f, 20.0f, 5.0f, 1.0f, 1.0f);
            // The wheel's own step is called directly in place of sim.step(), which keeps
            // allocations elsewhere in the engine out of the count.
            rig->getCol()->physicsStep(sim.dt());
            rig->UpdateWheel();
        }
    }
    // Counting ends before the checks, because the test framework may allocate when it reports a
    // failure.
    test::countingAllocations = false;
    EXPECT_EQ(test::allocationCount.load(), 0);
    EXPECT_GT(rigs[0]->getCol()->axisTorque, 0.0f) << "the steps did drive";
    EXPECT_TRUE(rigs[0]->getCol()->HasContact()) << "on the ground";

    // A counter that is not hooked in would also report zero, so one deliberate allocation has to
    // raise it.
    test::countingAllocations = true;
    auto probe = std::make_unique<int>(1);
    test::countingAllocations = false;
    EXPECT_GE(test::allocationCount.load(), 1) << "the counter counts";
}

}  // namespace
}  // namespace rcsim

#include "SimTestContext.h"

#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rcsim::platform::test {
namespace {

constexpr float kG = 9.81f;

// A 2 m rod hinged to the world at its left end, about the forward axis: gravity turns it by a negative
// angle (angleAxis(−a, forward) lowers +x), so the lower limit holds the load.
TEST(HingeJoint, LimitsHoldTheRodUnderGravity) {
    struct Row {
        const char* name;
        JointLimits limits;
        float expectedAngle;  ///< degrees
    };
    const std::vector<Row> rows = {
        {"symmetric", {-25, 25}, -25},
        {"asymmetric", {-10, 40}, -10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& rod = sim.createBox("rod", {1, 5, 0}, {2, 0.1f, 0.1f}, 1.0f);
        auto& hinge = rod.node().addComponent<HingeJoint>();
        hinge.setAnchor({-1, 0, 0});
        hinge.setAxis(Vec3::forward());
        hinge.setUseLimits(true);
        hinge.setLimits(row.limits);
        sim.simulate(3.0f);
        EXPECT_NEAR(hinge.angle(), row.expectedAngle, 1.5f);
        const float radians = row.expectedAngle * mathf::kDeg2Rad;
        EXPECT_NEAR(rod.position().x, std::cos(radians), 0.03f);
        EXPECT_NEAR(rod.position().y, 5.0f + std::sin(radians), 0.03f);
        EXPECT_NEAR(rod.position().z, 0.0f, 1e-3f);
    }
}

TEST(HingeJoint, FreeHingeSwingsToHangingAndTiesTwoBodies) {
    SimTestContext sim;
    RigidBody& frame = sim.createBox("frame", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 5.0f);
    frame.setKinematic(true);
    RigidBody& blade = sim.createBox("blade", {1, 5, 0}, {1, 0.05f, 0.2f}, 0.2f);
    blade.setDrag(3.0f);  // damps the swing
    blade.setAngularDrag(3.0f);
    auto& hinge = blade.node().addComponent<HingeJoint>();
    hinge.setConnectedBody(&frame);
    hinge.setAnchor({-0.5f, 0, 0});
    hinge.setAxis(Vec3::forward());
    sim.simulate(8.0f);
    EXPECT_NEAR(hinge.angle(), -90.0f, 3.0f);
    EXPECT_NEAR(blade.position().x, 0.5f, 0.03f);
    EXPECT_NEAR(blade.position().y, 4.5f, 0.03f);
}

// A cloned rig (frame with a hinged blade below it) ties the copied blade to the copied frame, while a
// blade hinged to a body outside the cloned tree stays tied to that body.
TEST(HingeJoint, CloneTiesTheCopiedBodiesAndKeepsOutsideOnes) {
    SimTestContext sim;
    RigidBody& outside = sim.createBox("outside", {5, 5, 0}, {0.5f, 0.5f, 0.5f}, 5.0f);
    RigidBody& frame = sim.createBox("frame", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 5.0f);
    Node& rig = frame.node();
    Node& blade = sim.engine.createNode("blade", &rig);
    blade.addComponent<RigidBody>();
    auto& inner = blade.addComponent<HingeJoint>();
    inner.setConnectedBody(&frame);
    Node& tied = sim.engine.createNode("tied", &rig);
    tied.addComponent<RigidBody>();
    auto& outer = tied.addComponent<HingeJoint>();
    outer.setConnectedBody(&outside);

    Node& copy = sim.engine.instantiate(rig);
    const RigidBody* copiedFrame = copy.getComponent<RigidBody>();
    const HingeJoint* copiedInner = copy.child(0)->getComponent<HingeJoint>();
    const HingeJoint* copiedOuter = copy.child(1)->getComponent<HingeJoint>();
    ASSERT_NE(copiedInner, nullptr);
    ASSERT_NE(copiedOuter, nullptr);
    EXPECT_EQ(copiedInner->connectedBody(), copiedFrame);
    EXPECT_NE(copiedFrame, &frame);
    EXPECT_EQ(copiedOuter->connectedBody(), &outside);
}

// A body hangs on a joint free only along y with a spring drive: it settles where k·x = m·g, or, when
// the drive's force limit is below the weight, on the linear limit.
TEST(ConfigurableJoint, DriveSettlesWhereSpringAndLoadBalance) {
    struct Row {
        const char* name;
        float maximumForce;  ///< N
        float expectedY;     ///< m
    };
    const float mass = 2.0f;
    const float spring = 400.0f;
    const std::vector<Row> rows = {
        {"spring carries the load", 1000.0f, -mass * kG / spring},
        {"force limit below the weight", 5.0f, -0.3f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& body = sim.createBox("sprung", {0, 2, 0}, {0.2f, 0.2f, 0.2f}, mass);
        auto& joint = body.node().addComponent<ConfigurableJoint>();
        joint.setXMotion(JointMotion::Locked);
        joint.setYMotion(JointMotion::Limited);
        joint.setZMotion(JointMotion::Locked);
        joint.setAngularXMotion(JointMotion::Locked);
        joint.setAngularYMotion(JointMotion::Locked);
        joint.setAngularZMotion(JointMotion::Locked);
        joint.setLinearLimit(0.3f);
        joint.setYDrive({spring, 40.0f, row.maximumForce});
        sim.simulate(3.0f);
        EXPECT_NEAR(joint.currentPosition().y, row.expectedY, 2e-3f);
        EXPECT_NEAR(body.position().y, 2.0f + row.expectedY, 3e-3f);
        EXPECT_NEAR(body.position().x, 0.0f, 1e-3f);
        EXPECT_NEAR(body.velocity().magnitude(), 0.0f, 1e-2f);
    }
}

}  // namespace
}  // namespace rcsim::platform::test

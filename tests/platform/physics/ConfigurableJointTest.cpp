#include "SimTestContext.h"

#include "platform/physics/ConfigurableJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rcsim::platform::test {
namespace {

constexpr float kG = 9.81f;

/// A joint that lets the body move along one linear axis only (x, y or z of the joint frame).
ConfigurableJoint& addSlider(RigidBody& body, int axis, JointMotion motion, float limit) {
    auto& joint = body.node().addComponent<ConfigurableJoint>();
    joint.setXMotion(axis == 0 ? motion : JointMotion::Locked);
    joint.setYMotion(axis == 1 ? motion : JointMotion::Locked);
    joint.setZMotion(axis == 2 ? motion : JointMotion::Locked);
    joint.setAngularXMotion(JointMotion::Locked);
    joint.setAngularYMotion(JointMotion::Locked);
    joint.setAngularZMotion(JointMotion::Locked);
    joint.setLinearLimit(limit);
    return joint;
}

// A body coasting from the middle of a limited axis moves as if free until it reaches the limit,
// then stops there without passing it; along a free axis nothing brakes it.
TEST(ConfigurableJoint, LimitActsOnlyAtTheLimit) {
    struct Row {
        const char* name;
        JointMotion motion;
        int axis;
        float speed;  ///< m/s along the axis
    };
    const std::vector<Row> rows = {
        {"limited x, towards +", JointMotion::Limited, 0, 2.0f},
        {"limited x, towards -", JointMotion::Limited, 0, -2.0f},
        {"limited y", JointMotion::Limited, 1, 2.0f},
        {"limited z, slow", JointMotion::Limited, 2, -0.5f},
        {"free x", JointMotion::Free, 0, 2.0f},
        {"free z", JointMotion::Free, 2, -2.0f},
    };
    const float limit = 0.03f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& body = sim.createBox("slider", {0, 2, 0}, {0.1f, 0.1f, 0.1f}, 1.0f);
        body.setUseGravity(false);
        ConfigurableJoint& joint = addSlider(body, row.axis, row.motion, limit);
        sim.step();  // puts the joint in the world
        Vec3 velocity;
        velocity[row.axis] = row.speed;
        body.setVelocity(velocity);
        const bool limited = row.motion == JointMotion::Limited;
        const float stop = std::copysign(limit, row.speed);
        for (int i = 1; i <= 20; ++i) {
            sim.step();
            const float coasted = row.speed * sim.dt() * static_cast<float>(i);
            const float position = joint.currentPosition()[row.axis];
            if (!limited || std::fabs(coasted) < limit) {
                EXPECT_NEAR(position, coasted, 1e-3f) << "step " << i;
            }
            if (limited) {
                EXPECT_LE(std::fabs(position), limit + 2e-3f) << "step " << i;
            }
        }
        const float position = joint.currentPosition()[row.axis];
        if (limited) {
            EXPECT_NEAR(position, stop, 2e-3f);
            EXPECT_NEAR(body.velocity()[row.axis], 0.0f, 0.05f);
        } else {
            EXPECT_NEAR(body.velocity()[row.axis], row.speed, 1e-3f);
        }
    }
}

/// Degrees the body has turned about a world axis (a single turn from the identity).
float turnAbout(const RigidBody& body, const Vec3& axis) {
    const Quat q = body.rotation();
    return 2.0f * std::atan2(q.x * axis.x + q.y * axis.y + q.z * axis.z, q.w) * mathf::kRad2Deg;
}

// The same for turns: a body spinning from inside a limited turn keeps its speed until it reaches the
// limit and stops on it.
TEST(ConfigurableJoint, AngularLimitActsOnlyAtTheLimit) {
    struct Row {
        const char* name;
        int axis;     ///< 0 x, 1 y, 2 z of the joint frame (world axes here)
        float speed;  ///< degrees/s
        float stop;   ///< degrees
    };
    const std::vector<Row> rows = {
        {"x", 0, 120.0f, 30.0f},
        {"x, the other way", 0, -120.0f, -30.0f},
        {"y", 1, 120.0f, 20.0f},
        {"z, the other way", 2, -120.0f, -25.0f},
    };
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& body = sim.createBox("turner", {0, 2, 0}, {0.1f, 0.1f, 0.1f}, 1.0f);
        body.setUseGravity(false);
        body.setAngularDrag(0.0f);
        ConfigurableJoint& joint = addSlider(body, 0, JointMotion::Locked, 0.0f);
        joint.setAngularXMotion(row.axis == 0 ? JointMotion::Limited : JointMotion::Locked);
        joint.setAngularYMotion(row.axis == 1 ? JointMotion::Limited : JointMotion::Locked);
        joint.setAngularZMotion(row.axis == 2 ? JointMotion::Limited : JointMotion::Locked);
        joint.setAngularLimits(-30.0f, 30.0f, 20.0f, 25.0f);
        sim.step();
        const Vec3& axis = axes[row.axis];
        body.setAngularVelocity(axis * (row.speed * mathf::kDeg2Rad));
        for (int i = 1; i <= 40; ++i) {
            sim.step();
            const float turned = row.speed * sim.dt() * static_cast<float>(i);
            const float angle = turnAbout(body, axis);
            if (std::fabs(turned) < std::fabs(row.stop)) {
                EXPECT_NEAR(angle, turned, 0.1f) << "step " << i;
            }
            EXPECT_LE(std::fabs(angle), std::fabs(row.stop) + 0.5f) << "step " << i;
        }
        EXPECT_NEAR(turnAbout(body, axis), row.stop, 0.5f);
        EXPECT_NEAR(Vec3::dot(body.angularVelocity(), axis), 0.0f, 0.02f);
    }
}

// The drive carries a body's weight where spring force equals weight, whether the body hangs from the
// world or stands on a heavy body lying on the ground, and whether the axis is limited or free.
TEST(ConfigurableJoint, DriveCarriesTheWeight) {
    struct Row {
        const char* name;
        JointMotion motion;
        bool onBase;
    };
    const std::vector<Row> rows = {
        {"hanging, limited", JointMotion::Limited, false},
        {"hanging, free", JointMotion::Free, false},
        {"standing, limited", JointMotion::Limited, true},
        {"standing, free", JointMotion::Free, true},
    };
    const float mass = 2.0f;
    const float spring = 400.0f;
    const float sag = mass * kG / spring;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.createGround();
        RigidBody& base = sim.createBox("base", {0, 0.5f, 0}, {1, 1, 1}, 20.0f);
        RigidBody& body = sim.createBox("sprung", {0, 2, 0}, {0.2f, 0.2f, 0.2f}, mass);
        ConfigurableJoint& joint = addSlider(body, 1, row.motion, 0.3f);
        if (row.onBase) joint.setConnectedBody(&base);
        joint.setYDrive({spring, 40.0f, 1000.0f});
        sim.simulate(3.0f);
        EXPECT_NEAR(joint.currentPosition().y, -sag, 0.02f * sag);
        EXPECT_NEAR(body.velocity().magnitude(), 0.0f, 1e-2f);
    }
}

// A light body sprung along the limited or free axis to a free heavy body (nothing else around):
// a steady push on either moves the pair as one mass, the spring taking the share that accelerates
// the other body; also once the pair has rested long enough to fall asleep.
TEST(ConfigurableJoint, SprungPairMovesUnderASteadyPush) {
    struct Row {
        const char* name;
        JointMotion motion;
        bool pushLight;
        float rest;  ///< s at rest before the push
    };
    const std::vector<Row> rows = {
        {"limited, push the light body", JointMotion::Limited, true, 0.0f},
        {"free, push the light body", JointMotion::Free, true, 0.0f},
        {"limited, push the heavy body", JointMotion::Limited, false, 0.0f},
        {"limited, push the light body after a rest", JointMotion::Limited, true, 3.0f},
        {"limited, push the heavy body after a rest", JointMotion::Limited, false, 3.0f},
    };
    const float heavyMass = 1.0f;
    const float lightMass = 0.012f;
    const float spring = 10.0f;
    const float push = 0.5f;  ///< N along +y
    const float seconds = 1.0f;
    const float total = heavyMass + lightMass;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& heavy = sim.createBox("heavy", {0, 5, 0}, {0.5f, 0.2f, 0.5f}, heavyMass);
        RigidBody& light = sim.createBox("light", {0, 4.7f, 0}, {0.05f, 0.05f, 0.05f}, lightMass);
        heavy.setUseGravity(false);
        light.setUseGravity(false);
        ConfigurableJoint& joint = addSlider(light, 1, row.motion, 0.1f);
        joint.setConnectedBody(&heavy);
        joint.setYDrive({spring, 1.0f, 1000.0f});
        sim.simulate(row.rest);
        EXPECT_EQ(heavy.isSleeping() && light.isSleeping(), row.rest > 0.0f);  // the rest rows start asleep
        RigidBody& pushed = row.pushLight ? light : heavy;
        const int steps = static_cast<int>(std::lround(seconds / sim.dt()));
        for (int i = 0; i < steps; ++i) {
            pushed.addForce({0, push, 0});
            sim.step();
        }
        const float otherMass = row.pushLight ? heavyMass : lightMass;
        const float stretch = (row.pushLight ? 1.0f : -1.0f) * push * otherMass / (total * spring);
        const float speed = push * seconds / total;
        EXPECT_NEAR(joint.currentPosition().y, stretch, 0.02f * std::fabs(stretch) + 1e-4f);
        EXPECT_NEAR(heavy.velocity().y, speed, 0.02f * speed);
        EXPECT_NEAR(light.velocity().y, speed, 0.02f * speed);
        const float centre = (heavyMass * heavy.position().y + lightMass * light.position().y) / total;
        const float start = (heavyMass * 5.0f + lightMass * 4.7f) / total;
        EXPECT_NEAR(centre - start, 0.5f * push * seconds * seconds / total, 0.01f);
    }
}

}  // namespace
}  // namespace rcsim::platform::test

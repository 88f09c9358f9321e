#include "SimTestContext.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace rcsim::platform::test {
namespace {

constexpr float kG = 9.81f;

// One Bullet step of exactly dt per fixed step, semi-implicit Euler: v_n = v0 − g·dt·n,
// y_n = y0 + v0·dt·n − g·dt²·n(n+1)/2. Sub-stepping or interpolation would break the equality.
TEST(RigidBody, FreeFallAndProjectileFollowTheDiscreteIntegration) {
    struct Row {
        const char* name;
        Vec3 v0;
    };
    const std::vector<Row> rows = {
        {"dropped", {0, 0, 0}},   // free fall
        {"thrown", {5, 10, -2}},  // projectile: x and z at constant speed, y a parabola
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        RigidBody& body = sim.createSphere("ball", {0, 100, 0}, 0.1f);
        body.setAngularDrag(0.0f);
        body.setVelocity(row.v0);
        const int n = 100;
        sim.step(n);
        const float t = sim.dt() * n;
        const float y = 100.0f + row.v0.y * t - kG * sim.dt() * sim.dt() * n * (n + 1) * 0.5f;
        EXPECT_NEAR(body.position().x, row.v0.x * t, 1e-3f);
        EXPECT_NEAR(body.position().y, y, 1e-3f);
        EXPECT_NEAR(body.position().z, row.v0.z * t, 1e-3f);
        EXPECT_NEAR(body.velocity().y, row.v0.y - kG * t, 1e-3f);
        EXPECT_NEAR(body.node().position().y, body.position().y, 1e-6f);
    }
}

TEST(RigidBody, ComesToRestOnTriangleMeshGround) {
    SimTestContext sim;
    sim.createGround();
    RigidBody& box = sim.createBox("box", {0, 2, 0}, {1, 1, 1});
    sim.simulate(4.0f);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.position().x, 0.0f, 0.01f);
    EXPECT_LT(box.velocity().magnitude(), 0.05f);
    EXPECT_TRUE(box.isSleeping());
    box.addForce({0, 50, 0});
    EXPECT_FALSE(box.isSleeping());
}

// ω after one step from rest = dt · I⁻¹ (r × F), I = R·diag·Rᵀ in world axes, r from the centre of mass.
TEST(RigidBody, ForceAtPositionGivesInverseInertiaTimesTorque) {
    struct Row {
        const char* name;
        Vec3 inertia;
        Quat inertiaRotation;
        Vec3 centerOfMass;
        Quat nodeRotation;
        Vec3 point;  ///< world
        Vec3 force;
    };
    const std::vector<Row> rows = {
        {"principal axes", {1, 2, 3}, {}, {}, {}, {0, 0, 1}, {0, 10, 0}},
        {"rotated tensor", {1, 2, 3}, Quat::angleAxis(30, {1, 1, 0}), {}, {}, {0.5f, 0, 1}, {0, 10, 4}},
        {"rotated node",
         {1, 2, 3},
         Quat::angleAxis(30, {1, 1, 0}),
         {},
         Quat::angleAxis(-50, {0, 0, 1}),
         {0.5f, 0, 1},
         {0, 10, 4}},
        {"through the centre of mass", {1, 2, 3}, Quat::angleAxis(30, {1, 1, 0}), {}, {}, {0, 0, 0}, {3, 10, 4}},
        {"offset centre of mass",
         {1, 2, 3},
         Quat::angleAxis(30, {1, 1, 0}),
         {0.2f, -0.1f, 0.3f},
         {},
         {0.5f, 0, 1},
         {0, 10, 4}},
        {"force through the offset centre", {1, 2, 3}, {}, {0.2f, -0.1f, 0.3f}, {}, {0.2f, -0.1f, 0.3f}, {0, 10, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("box", {0, 0, 0}, {1, 1, 1}, 2.0f);
        body.node().setRotation(row.nodeRotation);
        body.setAngularDrag(0.0f);
        body.setInertiaTensor(row.inertia);
        body.setInertiaTensorRotation(row.inertiaRotation);
        body.setCenterOfMass(row.centerOfMass);
        const Vec3 worldCentre = row.nodeRotation * row.centerOfMass;
        EXPECT_NEAR(Vec3::distance(body.worldCenterOfMass(), worldCentre), 0.0f, 1e-6f);
        body.addForceAtPosition(row.force, row.point);
        sim.step();

        const Vec3 torque = Vec3::cross(row.point - worldCentre, row.force);
        const Quat axes = row.nodeRotation * row.inertiaRotation;
        const Vec3 local = axes.inverse() * torque;
        const Vec3 alpha = axes * Vec3(local.x / row.inertia.x, local.y / row.inertia.y, local.z / row.inertia.z);
        const Vec3 omega = body.angularVelocity();
        EXPECT_NEAR(omega.x, alpha.x * sim.dt(), 1e-5f);
        EXPECT_NEAR(omega.y, alpha.y * sim.dt(), 1e-5f);
        EXPECT_NEAR(omega.z, alpha.z * sim.dt(), 1e-5f);
        EXPECT_NEAR(Vec3::distance(body.velocity(), row.force * (sim.dt() / 2.0f)), 0.0f, 1e-5f);
    }
}

TEST(RigidBody, ForceModesScaleByMassAndStep) {
    struct Row {
        const char* name;
        ForceMode mode;
        float expectedSpeed;  ///< m/s after one step, for 10 units on a 2 kg body with dt 0.01
    };
    const std::vector<Row> rows = {
        {"force", ForceMode::Force, 10.0f / 2.0f * 0.01f},
        {"acceleration", ForceMode::Acceleration, 10.0f * 0.01f},
        {"impulse", ForceMode::Impulse, 10.0f / 2.0f},
        {"velocity change", ForceMode::VelocityChange, 10.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("box", {0, 0, 0}, {1, 1, 1}, 2.0f);
        body.addRelativeForce({10, 0, 0}, row.mode);
        sim.step();
        EXPECT_NEAR(body.velocity().x, row.expectedSpeed, 1e-4f);
    }
}

TEST(RigidBody, DragFollowsTheEngineLaw) {
    SimTestContext sim;
    sim.world.setGravity(Vec3::zero());
    RigidBody& body = sim.createSphere("ball", {0, 0, 0}, 0.5f);
    body.setDrag(2.0f);
    body.setAngularDrag(5.0f);
    body.setVelocity({10, 0, 0});
    body.setAngularVelocity({0, 4, 0});
    const int n = 50;
    sim.step(n);
    EXPECT_NEAR(body.velocity().x, 10.0f * std::pow(1.0f - 2.0f * sim.dt(), n), 1e-3f);
    EXPECT_NEAR(body.angularVelocity().y, 4.0f * std::pow(1.0f - 5.0f * sim.dt(), n), 1e-3f);
}

// Drag acts last in a step, on the velocity that the step's forces and gravity made: one step from rest
// gives Δv·(1 − drag·dt).
TEST(RigidBody, DragDampsWhatTheStepsForcesMade) {
    struct Row {
        const char* name;
        bool gravity;
        std::function<void(RigidBody&)> push;
        Vec3 linear;   ///< Δv of the step before drag (m/s)
        Vec3 angular;  ///< Δω of the step before drag (rad/s)
    };
    const float dt = 0.01f;
    const std::vector<Row> rows = {
        {"force",
         false,
         [](RigidBody& body) {
             body.addForce({10, 0, 0});
         },
         {10 / 2.0f * dt, 0, 0},
         {}},
        {"gravity", true, [](RigidBody&) {}, {0, -kG * dt, 0}, {}},
        {"velocity change",
         false,
         [](RigidBody& body) {
             body.addForce({0, 0, 4}, ForceMode::VelocityChange);
         },
         {0, 0, 4},
         {}},
        {"torque",
         false,
         [](RigidBody& body) {
             body.addTorque({0, 3, 0});
         },
         {},
         {0, 3 / 1.5f * dt, 0}},
        {"force at a point",
         false,
         [](RigidBody& body) {
             body.addForceAtPosition({0, 0, 6}, {1, 50, 0});
         },
         {0, 0, 6 / 2.0f * dt},
         {0, -6 / 1.5f * dt, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        if (!row.gravity) sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("box", {0, 50, 0}, Vec3::one(), 2.0f);
        body.setInertiaTensor({1.5f, 1.5f, 1.5f});
        body.setDrag(4.0f);
        body.setAngularDrag(10.0f);
        row.push(body);
        sim.step();
        ASSERT_FLOAT_EQ(sim.dt(), dt);
        EXPECT_NEAR(Vec3::distance(body.velocity(), row.linear * (1.0f - 4.0f * dt)), 0.0f, 1e-6f);
        EXPECT_NEAR(Vec3::distance(body.angularVelocity(), row.angular * (1.0f - 10.0f * dt)), 0.0f, 1e-6f);
    }
}

TEST(RigidBody, SpinIsNotCappedUnlessAsked) {
    SimTestContext sim;
    sim.world.setGravity(Vec3::zero());
    RigidBody& body = sim.createSphere("ball", {0, 0, 0}, 0.5f);
    body.setAngularDrag(0.0f);
    body.setAngularVelocity({0, 200, 0});
    sim.step();
    EXPECT_NEAR(body.angularVelocity().y, 200.0f, 1e-2f);
    body.setMaxAngularVelocity(50.0f);
    sim.step();
    EXPECT_NEAR(body.angularVelocity().magnitude(), 50.0f, 1e-2f);
}

// The pose turns by exactly ω·dt in a step, however fast the spin (Bullet alone limits a step to 45°,
// which at dt 0.01 under-rotates anything above 78.5 rad/s), and follows a speed limit when there is one.
TEST(RigidBody, OneStepTurnsByTheAngularVelocityTimesTheStep) {
    struct Row {
        const char* name;
        Vec3 omega;             ///< rad/s, world
        float maxSpin;          ///< rad/s
        Quat start;             ///< node rotation before the step
        float expectedDegrees;  ///< turned in one step of 0.01 s
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Vec3 slanted = Vec3(1, 1, 0).normalized();
    const std::vector<Row> rows = {
        {"slow, under the limit of Bullet", {0, 50, 0}, inf, {}, 28.6479f},
        {"100 rad/s", {0, 100, 0}, inf, {}, 57.2958f},
        {"200 rad/s", {0, 200, 0}, inf, {}, 114.5916f},
        {"200 rad/s about a slanted axis from a turned pose", slanted * 200.0f, inf, Quat::angleAxis(70, {0, 0, 1}),
         114.5916f},
        {"capped at 50 rad/s", {0, 200, 0}, 50.0f, {}, 28.6479f},
        {"capped at 150 rad/s, still above Bullet's limit", {0, 200, 0}, 150.0f, {}, 85.9437f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("box", {0, 0, 0}, {1, 2, 3});
        body.node().setRotation(row.start);
        body.setAngularDrag(0.0f);
        body.setMaxAngularVelocity(row.maxSpin);
        body.setAngularVelocity(row.omega);
        sim.step();
        EXPECT_NEAR(Quat::angle(row.start, body.rotation()), row.expectedDegrees, 0.1f);
        const Quat expected = Quat::angleAxis(row.expectedDegrees, row.omega) * row.start;
        EXPECT_NEAR(Quat::angle(body.rotation(), expected), 0.0f, 0.1f);
        EXPECT_NEAR(body.angularVelocity().magnitude(), std::min(row.omega.magnitude(), row.maxSpin), 1e-2f);
        EXPECT_NEAR(Vec3::distance(body.position(), Vec3::zero()), 0.0f, 1e-5f);
    }
}

TEST(RigidBody, KinematicBodyIgnoresForcesAndFollowsItsNode) {
    SimTestContext sim;
    RigidBody& body = sim.createBox("platform", {0, 1, 0});
    body.setKinematic(true);
    body.addForce({0, 1000, 0});
    sim.step(10);
    EXPECT_NEAR(Vec3::distance(body.position(), {0, 1, 0}), 0.0f, 1e-6f);
    body.node().setPosition({2, 1, 0});
    sim.step();
    EXPECT_NEAR(Vec3::distance(body.position(), {2, 1, 0}), 0.0f, 1e-6f);
    const auto hit = sim.world.raycast({2, 5, 0}, Vec3::down());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->body.get(), &body);
}

TEST(RigidBody, NonFiniteInputIsDroppedAndLoggedOnce) {
    SimTestContext sim;
    RigidBody& body = sim.createBox("box", {0, 10, 0});
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body.addForce({nan, 0, 0});
    body.addForceAtPosition({0, 1, 0}, {std::numeric_limits<float>::infinity(), 0, 0});
    body.addTorque({0, nan, 0}, ForceMode::Impulse);
    body.setVelocity({nan, nan, nan});
    sim.step(5);
    EXPECT_EQ(log.count("non-finite"), 1);
    EXPECT_TRUE(mathf::isFinite(body.position()));
    EXPECT_TRUE(mathf::isFinite(body.velocity()));
    EXPECT_TRUE(mathf::isFinite(body.angularVelocity()));
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-6f);
}

// A force at a point is the force plus its moment about the node's origin. With the centre of mass on that
// origin the step moves the moment nowhere, so the twin given the two parts by hand must come out bit for bit
// the same; with an offset centre the turn follows dt-scaled I⁻¹ ((p − c) × F) for every mode.
TEST(RigidBody, ForceAtPositionEqualsForcePlusMomentInEveryMode) {
    struct Row {
        const char* name;
        ForceMode mode;
        float scale;   ///< velocity change per unit, before the division by mass and inertia
        bool divides;  ///< by mass and inertia (force, impulse) or not (acceleration, velocity change)
    };
    const float dt = SimTestContext().dt();
    const std::vector<Row> rows = {
        {"force", ForceMode::Force, dt, true},
        {"acceleration", ForceMode::Acceleration, dt, false},
        {"impulse", ForceMode::Impulse, 1.0f, true},
        {"velocity change", ForceMode::VelocityChange, 1.0f, false},
    };
    const Vec3 start{1.5f, 2.0f, -0.5f};
    const Quat turned = Quat::angleAxis(35, {0.3f, 1, 0.2f});
    struct Push {
        Vec3 force;
        Vec3 point;  ///< world
    };
    const std::vector<Push> pushes = {{{0, 10, 4}, {2.0f, 2.1f, 0.3f}}, {{-3, 1, 7}, {1.1f, 1.7f, -0.9f}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Twin worlds: two bodies in one would touch.
        SimTestContext pointWorld;
        SimTestContext handWorld;
        RigidBody& atPoint = pointWorld.createBox("at point", start, {1, 2, 3}, 2.0f);
        RigidBody& byHand = handWorld.createBox("by hand", start, {1, 2, 3}, 2.0f);
        for (SimTestContext* sim : {&pointWorld, &handWorld}) sim->world.setGravity(Vec3::zero());
        for (RigidBody* body : {&atPoint, &byHand}) {
            body->setAngularDrag(0.0f);
            body->setRotation(turned);
        }
        for (int step = 0; step < 3; ++step) {
            for (const Push& push : pushes) {
                atPoint.addForceAtPosition(push.force, push.point, row.mode);
                byHand.addForce(push.force, row.mode);
                byHand.addTorque(Vec3::cross(push.point - byHand.node().position(), push.force), row.mode);
            }
            pointWorld.step();
            handWorld.step();
            EXPECT_EQ(atPoint.velocity(), byHand.velocity()) << "step " << step;
            EXPECT_EQ(atPoint.angularVelocity(), byHand.angularVelocity()) << "step " << step;
            EXPECT_GT(atPoint.angularVelocity().magnitude(), 0.0f);
        }

        SimTestContext offset;
        offset.world.setGravity(Vec3::zero());
        RigidBody& body = offset.createBox("offset", Vec3::zero(), {1, 1, 1}, 2.0f);
        body.setAngularDrag(0.0f);
        body.setInertiaTensor({1, 2, 3});
        body.setInertiaTensorRotation(Quat());
        const Vec3 centre{0.2f, -0.1f, 0.3f};
        body.setCenterOfMass(centre);
        const Push& push = pushes.front();
        body.addForceAtPosition(push.force, push.point, row.mode);
        offset.step();
        const Vec3 torque = Vec3::cross(push.point - centre, push.force);
        const Vec3 perInertia = row.divides ? Vec3(torque.x / 1.0f, torque.y / 2.0f, torque.z / 3.0f) : torque;
        const Vec3 perMass = row.divides ? Vec3(push.force / 2.0f) : push.force;
        EXPECT_NEAR(Vec3::distance(body.angularVelocity(), perInertia * row.scale), 0.0f, 1e-4f);
        EXPECT_NEAR(Vec3::distance(body.velocity(), perMass * row.scale), 0.0f, 1e-4f);
    }
}

// A refused call leaves the body as it was (no force, no turn, still asleep) and says why once; the next
// finite call on the same body still counts.
TEST(RigidBody, NonFiniteForceAtPositionIsRefusedWhole) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        Vec3 force;
        Vec3 point;
    };
    const std::vector<Row> rows = {
        {"NaN force", {0, nan, 0}, {1, 0, 0}},
        {"infinite force", {inf, 0, 0}, {0, 0, 1}},
        {"NaN point", {0, 1, 0}, {0, 0, nan}},
        {"infinite point, force along it", {1, 0, 0}, {inf, 0, 0}},
        {"infinite point across the force", {0, 1, 0}, {-inf, 0, 0}},
        {"moment beyond a float", {0, 3e38f, 0}, {3e38f, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("box", {0, 0, 0});
        body.setAngularDrag(0.0f);
        body.sleep();
        LogCapture log;
        body.addForceAtPosition(row.force, row.point);
        body.addForceAtPosition(row.force, row.point, ForceMode::Impulse);
        EXPECT_TRUE(body.isSleeping());
        sim.step();
        EXPECT_EQ(log.count("non-finite force or its point dropped"), 1);
        EXPECT_EQ(body.velocity(), Vec3::zero());
        EXPECT_EQ(body.angularVelocity(), Vec3::zero());

        body.addForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::VelocityChange);
        sim.step();
        EXPECT_NEAR(Vec3::distance(body.velocity(), {0, 0, 1}), 0.0f, 1e-5f);
        EXPECT_LT(body.angularVelocity().y, -0.1f);
        EXPECT_EQ(log.count("non-finite"), 1);
    }
}

TEST(RigidBody, MassPropertiesComeFromTheColliders) {
    struct Row {
        const char* name;
        std::vector<std::pair<Vec3, Vec3>> boxes;  ///< centre, size (m), same density
        Vec3 centerOfMass;
        Vec3 inertia;  ///< for 6 kg, when the axes stay the node's
    };
    const std::vector<Row> rows = {
        // One 1×2×3 box: I = m/12·(b² + c²) per axis.
        {"single box", {{{0, 0, 0}, {1, 2, 3}}}, {0, 0, 0}, {6.5f, 5.0f, 2.5f}},
        // Two unit cubes at x = 0 and x = 2: centre between them; each adds m/6 and 3·1² about y and z.
        {"two cubes", {{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {1, 1, 1}}}, {1, 0, 0}, {1.0f, 7.0f, 7.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        Node& node = sim.engine.createNode("body");
        for (const auto& [centre, size] : row.boxes) {
            auto& box = node.addComponent<BoxCollider>();
            box.setCenter(centre);
            box.setSize(size);
        }
        auto& body = node.addComponent<RigidBody>();
        body.setMass(6.0f);
        EXPECT_NEAR(Vec3::distance(body.centerOfMass(), row.centerOfMass), 0.0f, 1e-5f);
        const Vec3 inertia = body.inertiaTensor();
        const Quat axes = body.inertiaTensorRotation();
        // Compare as tensors: the principal axes may come in any order.
        for (const Vec3& axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
            const Vec3 local = axes.inverse() * axis;
            const float moment =
                inertia.x * local.x * local.x + inertia.y * local.y * local.y + inertia.z * local.z * local.z;
            EXPECT_NEAR(moment, Vec3::dot(axis, row.inertia * axis), 1e-3f);
        }
    }
}

TEST(RigidBody, MovingTheCentreOfMassKeepsTheNodeStill) {
    SimTestContext sim;
    sim.world.setGravity(Vec3::zero());
    RigidBody& body = sim.createBox("box", {1, 2, 3});
    body.node().setRotation(Quat::angleAxis(40, {0, 1, 0}));
    sim.step();
    body.setCenterOfMass({0.3f, 0.0f, -0.2f});
    sim.step(3);
    EXPECT_NEAR(Vec3::distance(body.position(), {1, 2, 3}), 0.0f, 1e-5f);
    EXPECT_NEAR(Quat::angle(body.rotation(), Quat::angleAxis(40, {0, 1, 0})), 0.0f, 1e-2f);
    EXPECT_NEAR(
        Vec3::distance(body.worldCenterOfMass(), Vec3(1, 2, 3) + Quat::angleAxis(40, {0, 1, 0}) * Vec3(0.3f, 0, -0.2f)),
        0.0f, 1e-5f);
}

// A change of the mass properties of a moving, spinning body leaves every point of it moving as before: ω stays,
// the new centre of mass takes the velocity its point had, and the node neither jumps nor turns.
TEST(RigidBody, MassPropertyChangesKeepThePointVelocities) {
    struct Row {
        const char* name;
        void (*change)(RigidBody& body, Node& part);
    };
    const std::vector<Row> rows = {
        {"centre of mass set",
         [](RigidBody& body, Node&) {
             body.setCenterOfMass({0.4f, -0.2f, 0.3f});
         }},
        {"inertia axes turned",
         [](RigidBody& body, Node&) {
             body.setInertiaTensorRotation(Quat::angleAxis(35, {1, 0, 1}));
         }},
        {"mass and tensor set",
         [](RigidBody& body, Node&) {
             body.setMass(7.0f);
             body.setInertiaTensor({0.5f, 2.0f, 3.0f});
         }},
        {"collider moved, centre recomputed",
         [](RigidBody&, Node& part) {
             part.setLocalPosition({1.5f, 0, 0});
         }},
        {"collider removed, compound rebuilt",
         [](RigidBody&, Node& part) { part.getComponent<Collider>()->setEnabled(false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        RigidBody& body = sim.createBox("body", {1, 2, 3}, {1, 1, 1}, 2.0f);
        body.setAngularDrag(0.0f);
        Node& part = sim.engine.createNode("part", &body.node());
        part.setLocalPosition({0.8f, 0, 0});
        part.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        body.setVelocity({1, 2, -1});
        body.setAngularVelocity({0.5f, 3, 1});
        sim.step();

        const std::vector<Vec3> localPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, -1}};
        std::vector<Vec3> before;
        for (const Vec3& local : localPoints)
            before.push_back(body.getPointVelocity(body.node().transformPoint(local)));
        const Vec3 omega = body.angularVelocity();
        const Vec3 position = body.position();
        const Quat rotation = body.rotation();

        row.change(body, part);
        sim.world.syncTransforms();
        for (std::size_t i = 0; i < localPoints.size(); ++i) {
            const Vec3 after = body.getPointVelocity(body.node().transformPoint(localPoints[i]));
            EXPECT_NEAR(Vec3::distance(after, before[i]), 0.0f, 1e-4f) << "point " << i;
        }
        EXPECT_NEAR(Vec3::distance(body.angularVelocity(), omega), 0.0f, 1e-5f);
        EXPECT_NEAR(Vec3::distance(body.position(), position), 0.0f, 1e-5f);
        EXPECT_NEAR(Quat::angle(body.rotation(), rotation), 0.0f, 1e-2f);

        // The node then moves on as its own point did: one step later it is where its velocity took it.
        const Vec3 nodeVelocity = body.getPointVelocity(position);
        sim.step();
        EXPECT_NEAR(Vec3::distance(body.position(), position + nodeVelocity * sim.dt()), 0.0f, 2e-3f);
    }
}

TEST(RigidBody, DetachedSubTreeFliesOnWithTheVelocityItHad) {
    SimTestContext sim;
    sim.world.setGravity(Vec3::zero());
    RigidBody& model = sim.createBox("model", {0, 5, 0});
    model.setAngularDrag(0.0f);
    Node& wing = sim.engine.createNode("wing", &model.node());
    wing.setLocalPosition({2, 0, 0});
    wing.addComponent<BoxCollider>().setSize({1, 0.1f, 1});
    model.setVelocity({3, 0, 0});
    model.setAngularVelocity({0, 2, 0});
    sim.step();

    const Vec3 expected = model.getPointVelocity(wing.position());
    wing.setParent(nullptr, true);
    auto& part = wing.addComponent<RigidBody>();
    part.setAngularDrag(0.0f);
    sim.step();
    EXPECT_NEAR(Vec3::distance(part.velocity(), expected), 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(part.angularVelocity(), {0, 2, 0}), 0.0f, 1e-4f);
    auto* wingCollider = wing.getComponent<Collider>();
    EXPECT_EQ(wingCollider->attachedRigidBody(), &part);
    EXPECT_NEAR(Vec3::distance(model.centerOfMass(), Vec3::zero()), 0.0f, 1e-5f);
    const Vec3 before = part.position();
    sim.step(10);
    EXPECT_NEAR(Vec3::distance(part.position(), before + expected * (10 * sim.dt())), 0.0f, 0.05f);
}

// A small fast ball tunnels through a thin wall in one step unless swept.
TEST(RigidBody, ContinuousCollisionStopsTunnelling) {
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "discrete");
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        Node& wall = sim.engine.createNode("wall");
        wall.setPosition({5, 0, 0});
        wall.addComponent<BoxCollider>().setSize({0.05f, 10, 10});
        RigidBody& ball = sim.createSphere("ball", {0, 0, 0}, 0.05f);
        ball.setContinuousCollision(continuous);
        ball.setVelocity({300, 0, 0});
        sim.step(10);
        if (continuous) {
            EXPECT_LT(ball.position().x, 5.0f);
        } else {
            EXPECT_GT(ball.position().x, 5.0f);
        }
    }
}

// The sweep runs a sphere about the centre of mass: one that lies outside the colliders (a body whose
// parts came off, or a centre of mass set by hand) must not hold the body up above the ground, where no
// contact takes the falling speed away and gravity grows it for ever.
TEST(RigidBody, ContinuousBodyFallsOntoTheGroundAndRestsWhereverItsCentreOfMassIs) {
    struct Row {
        const char* name;
        Vec3 centerOfMass;  ///< in the node's frame; the box is 0.2 m across about the node
    };
    const std::vector<Row> rows = {
        {"inside the box", {0, 0.05f, 0}},
        {"below the box", {0, -0.4f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.createGround();
        RigidBody& body = sim.createBox("body", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
        body.setCenterOfMass(row.centerOfMass);
        body.setContinuousCollision(true);
        body.setVelocity({0, -20, 0});
        sim.simulate(3);
        const float lowest = body.node().getComponent<Collider>()->bounds().min().y;
        EXPECT_NEAR(lowest, 0.0f, 0.05f) << "m, the box lies on the ground";
        EXPECT_LT(body.velocity().magnitude(), 0.2f) << "m/s";
        sim.simulate(1);
        EXPECT_LT(body.velocity().magnitude(), 0.2f) << "m/s, a second later";
    }
}

}  // namespace
}  // namespace rcsim::platform::test

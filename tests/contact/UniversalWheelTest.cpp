/*
 * Checks the wheel's numbers against closed formulas for suspension load, slip, tyre force and
 * spin, and then its guards and the drawn wheel. The first fixture usually holds a wheel at a
 * fixed height over the ground and lets it push a separate body, so the height sets the
 * compression and the body's velocity sets the slip, independently of each other. The second
 * mounts four wheels under a box and compares rest height, acceleration, braking and steering with
 * hand calculations. Expectations read the wheel's fields after a step has run.
 */
#include "contact/UniversalWheel.h"

#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rcsim {
namespace {

using pf::Vec3;
using pf::Vec4;

// Bodies that wheels push go on this layer, because the default ray mask sees layer 0 and a ray
// could otherwise stop at the body instead of the ground.
constexpr int kModelLayer = 12;
constexpr int kWaterLayer = 15;

// The tyre formula in double precision, read at the table's slip step, as the reference for forces.
double curveAt(const Vec4& k, double slip) {
    // The sign is dropped here and callers put it back with copysign. Slip is capped at 9.99 and
    // cut down to hundredths, so 0.837 is read as 0.83. The 1e-6 keeps a value such as 0.29, whose
    // product with 100 comes out just under 29, from falling to 0.28.
    const double s = std::floor(std::min(std::fabs(slip), 9.99) * 100.0 + 1e-6) / 100.0;
    // The result is a fraction of the normal load, which callers multiply in; k.z bounds it, as
    // the sine stays within 1.
    return k.z * std::sin(k.y * std::atan(k.x * (1.0 - k.w) * s + k.w * std::atan(k.x * s)));
}

class UniversalWheelTest : public ::testing::Test {
protected:
    UniversalWheelTest() {
        sim.createGround();
        sim.step();  // a collider enters the physics with the step after it is made
    }

    // A small body above the wheels, without gravity, on a layer the wheels' rays do not see: it takes
    // the forces of wheels placed on their own nodes; heavy and slow to turn, so its motion barely
    // changes while they push it.
    pf::RigidBody& remoteBody(float mass = 1.0e5f) {
        pf::RigidBody& body = sim.createBox("Remote", {0.0f, 2.0f, 0.0f}, {0.1f, 0.1f, 0.1f}, mass);
        body.node().setLayer(kModelLayer);
        body.setUseGravity(false);
        body.setAngularDrag(0.0f);
        body.setInertiaTensor({mass * 10.0f, mass * 10.0f, mass * 10.0f});
        return body;
    }
    // Ground speed of the body, with no spin left from earlier steps.
    static void move(pf::RigidBody& body, const Vec3& velocity) {
        body.setVelocity(velocity);
        // Wheels lie off the body's centre, so leftover spin would add to the speed at the contact
        // point and change the slip.
        body.setAngularVelocity(Vec3::zero());
    }

    // A wheel on its own node at height y over the ground, acting on body.
    UniversalWheel& freeWheel(pf::RigidBody& body, float y) {
        // The node has no parent, so the body's motion does not carry the wheel along. With the
        // default radius 0.35 and travel 0.2, y = 0.45 puts the wheel 0.1 down its travel, a
        // compression of 1 - 0.1 / 0.2 = 0.5.
        pf::Node& node = sim.engine.createNode("Wheel");
        node.setPosition({0.0f, y, 0.0f});
        auto& wheel = node.addComponent<UniversalWheel>();
        wheel.rigidBody = body.handle<pf::RigidBody>();
        return wheel;
    }

    pf::test::SimTestContext sim;
};

// --- suspension --------------------------------------------------------------------------------

TEST_F(UniversalWheelTest, CompressionAndLoadFollowTheHitDistance) {
    struct Row {
        float height;  // m, of the wheel node over the ground
        float travel;
        float preload;
        bool contact;
        float compression;
        float downTravel;
        const char* why;
    };
    // downTravel is height - 0.35, and compression is 1 - downTravel / travel, held to 1. For the
    // fourth row that is 0.199 and 1 - 0.199 / 0.2 = 0.005. The ray reaches radius + travel =
    // 0.55, so 0.60 misses. In the seventh row the travel 0.003 is below 0.0035, and the ratio's
    // 0.33 gives way to 0.1.
    const Row rows[] = {
        {0.35f, 0.2f, 0.0f, true, 1.0f, 0.0f, "hit at the radius: fully compressed"},
        {0.45f, 0.2f, 0.0f, true, 0.5f, 0.1f, "half way"},
        {0.50f, 0.2f, 0.0f, true, 0.25f, 0.15f, "a quarter"},
        {0.549f, 0.2f, 0.0f, true, 0.005f, 0.199f, "near the end of the travel"},
        {0.30f, 0.2f, 0.0f, true, 1.0f, -0.05f, "ground inside the tyre: clamped to 1"},
        {0.45f, 0.2f, 0.2f, true, 0.5f, 0.1f, "preload adds to the spring's own fraction"},
        {0.352f, 0.003f, 0.0f, true, 0.1f, 0.002f, "travel within 1 % of the radius: fixed 0.1"},
        {0.34f, 0.0f, 0.0f, true, 0.1f, -0.01f, "no travel at all: fixed 0.1"},
        {0.60f, 0.2f, 0.0f, false, 0.0f, 0.2f, "out of reach: hangs at full travel"},
    };
    pf::RigidBody& body = remoteBody();
    for (const Row& row : rows) {
        UniversalWheel& wheel = freeWheel(body, row.height);
        wheel.suspensionTravel = row.travel;
        wheel.springPreload = row.preload;
        wheel.param1 = false;
        sim.step(2);  // the second step has no compression change, so no damper part
        EXPECT_EQ(wheel.contact, row.contact) << row.why;
        EXPECT_NEAR(wheel.percentOfSpringCompression, row.compression, 1e-4f) << row.why;
        EXPECT_NEAR(wheel.wheelDownTravel, row.downTravel, 1e-4f) << row.why;
        // The wheel centre hangs downTravel below its node. With the ground inside the tyre that
        // is 0.30 + 0.05 = 0.35, still one radius over the ground.
        EXPECT_NEAR(wheel.WheelPos().y, row.height - row.downTravel, 1e-4f) << row.why;
        if (row.contact) {
            const float load = wheel.springRate * (row.compression + row.preload);
            EXPECT_NEAR(wheel.onGroundPressureForce, load, 0.5f) << row.why;
            EXPECT_NEAR(wheel.springForce.y, load, 0.5f) << row.why;
            EXPECT_NEAR(wheel.totalForce.y, load, 0.5f) << row.why;
            EXPECT_NEAR(wheel.dampingForce.magnitude(), 0.0f, 0.5f) << row.why;
        } else {
            EXPECT_EQ(wheel.totalForce, Vec3::zero()) << row.why;
        }
        // Rows share one body, so a wheel left alive would go on pushing it during the next row.
        sim.engine.destroyImmediate(wheel.node());
    }
}

TEST_F(UniversalWheelTest, DamperUsesTheChangeOfTheCompressionFraction) {
    // The step length sets the expected speed: a change of 0.1 over 0.02 s is 5 per second, and
    // over 0.01 s it would be 10.
    ASSERT_TRUE(sim.engine.time().setFixedDeltaTime(0.02f));
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);  // p = 0.5
    wheel.param1 = false;
    // Two steps make 0.5 the previous compression as well, so the next step sees just the 0.1
    // added by the move.
    sim.step(2);
    wheel.node().setPosition({0.0f, 0.43f, 0.0f});  // p = 0.6
    sim.step();
    EXPECT_NEAR(wheel.compressionSpeed, 5.0f, 0.01f);
    EXPECT_NEAR(wheel.dampingForce.y, wheel.damping * 0.5f, 2.0f);
    EXPECT_NEAR(wheel.onGroundPressureForce, wheel.springRate * 0.6f + wheel.damping * 0.5f, 2.0f);
}

TEST_F(UniversalWheelTest, FastReboundGivesNoTyreForce) {
    ASSERT_TRUE(sim.engine.time().setFixedDeltaTime(0.02f));
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.43f);  // p = 0.6
    sim.step(2);
    // Sliding both ways gives slip on both axes, so the zero tyre forces below come from the
    // missing load, not from missing slip.
    move(body, {1.0f, 0.0f, 1.0f});
    wheel.node().setPosition({0.0f, 0.53f, 0.0f});  // p = 0.1: the damper pulls harder than the spring
    sim.step();
    ASSERT_TRUE(wheel.contact);
    EXPECT_LT(wheel.compressionSpeed, -20.0f);
    // The change from 0.6 to 0.1 in 0.02 s is -25 per second, which makes spring plus damper
    // negative. The sum is cut to exactly 0; a negative load would turn the tyre forces round to
    // push along the slip.
    EXPECT_EQ(wheel.onGroundPressureForce, 0.0f);
    EXPECT_NE(wheel.sidewaySlip, 0.0f);
    EXPECT_EQ(wheel.sidewayForce.magnitude(), 0.0f);
    EXPECT_EQ(wheel.forwardForce.magnitude(), 0.0f);
}

// --- tyre forces -------------------------------------------------------------------------------

TEST_F(UniversalWheelTest, TyreForcesOpposeTheSlipThroughTheCurves) {
    struct Row {
        Vec3 velocity;  // m/s of the ground under the wheel
        float sideSlipCoef, sideFrictionCoef, maxSide;
        const char* why;
    };
    // The expected slip is twice the ground speed times the coefficient: 0.5 m/s gives 1.0, and
    // 0.2 m/s with a coefficient of 2 gives 0.8. A maxSide of 0 means no limit.
    const Row rows[] = {
        {{0.5f, 0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, "sliding sideways"},
        {{-0.5f, 0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, "sliding the other way"},
        {{0.0f, 0.0f, 0.3f}, 1.0f, 1.0f, 0.0f, "skidding forwards, wheel locked"},
        {{1.0f, 0.0f, 1.0f}, 1.0f, 1.0f, 0.0f, "both: the sum is held to the normal load"},
        {{0.2f, 0.0f, 0.0f}, 2.0f, 1.0f, 0.0f, "slip coefficient doubles the slip"},
        {{0.5f, 0.0f, 0.0f}, 1.0f, 0.5f, 0.0f, "friction coefficient halves the force"},
        {{0.5f, 0.0f, 0.0f}, 1.0f, 1.0f, 500.0f, "side force limit"},
    };
    const Vec4 lateral = UniversalWheel::defaultSidewaysFrictionVars();
    const Vec4 longitudinal = UniversalWheel::defaultForwardFrictionVars();
    for (const Row& row : rows) {
        pf::RigidBody& body = remoteBody();
        UniversalWheel& wheel = freeWheel(body, 0.45f);
        wheel.sidewaySlipCoef = row.sideSlipCoef;
        wheel.sidewayFrictionCoef = row.sideFrictionCoef;
        wheel.maxSideForce = row.maxSide;
        sim.step(2);  // settled at p = 0.5 with the body at rest: the wheel does not spin
        // Forward slip depends on the tyre's turning too, so the plain formula below needs a spin
        // of exactly 0.
        ASSERT_EQ(wheel.rpm, 0.0f) << row.why;
        move(body, row.velocity);
        sim.step();
        // The height has not changed since settling, so the load has no damper part.
        const double load = wheel.springRate * 0.5;
        const double sideSlip = row.velocity.x * row.sideSlipCoef * 2.0;
        const double forwardSlip = row.velocity.z * 2.0;
        EXPECT_NEAR(wheel.sidewaySlip, sideSlip, 1e-4) << row.why;
        EXPECT_NEAR(wheel.forwardSlip, forwardSlip, 1e-4) << row.why;
        double side = std::copysign(curveAt(lateral, sideSlip) * load, sideSlip);
        if (row.maxSide > 0.0f) side = std::copysign(std::min(std::fabs(side), double{row.maxSide}), side);
        double forward = std::copysign(curveAt(longitudinal, forwardSlip) * load, forwardSlip);
        const double sum = std::hypot(side, forward);
        // One factor scales both axes, which keeps the direction of the push and brings its length
        // down to the load. If both were 0.9 of the load, their sum would be 1.27 loads and each
        // would drop to 0.71.
        if (sum > load) {
            side *= load / sum;
            forward *= load / sum;
        }
        // The node is not turned, so sideways is x and forwards is z. The friction coefficient
        // multiplies what the limits leave, and the minus sets the force against the slip.
        EXPECT_NEAR(wheel.sidewayForce.x, -side * row.sideFrictionCoef, 0.5) << row.why;
        EXPECT_NEAR(wheel.forwardForce.z, -forward, 0.5) << row.why;
        EXPECT_NEAR(wheel.totalForce.x, wheel.sidewayForce.x, 1e-3) << row.why;
        EXPECT_NEAR(wheel.totalForce.y, load, 0.5) << row.why;
        sim.engine.destroyImmediate(wheel.node());
        sim.engine.destroyImmediate(body.node());
    }
}

TEST_F(UniversalWheelTest, RollingWithoutSlipMatchesTheGroundSpeed) {
    // A mass of 1e7 kg holds the ground speed at 10 m/s while the tyre spins the wheel up.
    pf::RigidBody& body = remoteBody(1.0e7f);
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    move(body, {0.0f, 0.0f, 10.0f});
    sim.step(100);
    // The rpm field holds degrees per second: 10 m/s over a circumference of 2.199 m is 4.547
    // turns a second, or 1637 degrees. RPM() gives turns per minute, 4.547 * 60 = 272.8.
    EXPECT_NEAR(wheel.rpm, 1637.0f, 1.0f);
    EXPECT_NEAR(wheel.RPM(), 272.8f, 0.2f);
    EXPECT_NEAR(wheel.ForwardSlip(), 0.0f, 0.01f);
    const float angle = wheel.rotationAngle;
    sim.step(10);
    // A plain difference needs an angle that does not wrap at a full turn during these ten steps,
    // about 164 degrees at a step of 0.01 s.
    EXPECT_NEAR(wheel.rotationAngle - angle, 10.0f * wheel.rpm * sim.dt(), 0.01f);
}

// --- spin ----------------------------------------------------------------------------------------

TEST_F(UniversalWheelTest, DriveAndBrakeInTheAir) {
    struct Row {
        float spin, torque, brake, expected;  // deg/s, N·m, N·m, deg/s
        const char* why;
    };
    // radius 0.35, mass 15, step 0.01: 52.5 N·m changes the spin by 0.1 deg/s in one step
    const Row rows[] = {
        {100.0f, 0.0f, 1.0e6f, 0.0f, "a brake larger than the spin stops it at exactly 0"},
        {-100.0f, 0.0f, 1.0e6f, 0.0f, "backwards too, without turning it forwards"},
        {100.0f, 0.0f, 5250.0f, 90.0f, "a smaller brake slows it"},
        {0.0f, 52.5f, 0.0f, 0.1f, "drive spins it up"},
        {0.0f, 52.5f, 52.5f, 0.0f, "brake equal to the drive holds it"},
        {0.0f, -52.5f, 0.0f, -0.1f, "negative drive spins it backwards"},
    };
    pf::RigidBody& body = remoteBody();
    for (const Row& row : rows) {
        // At 20 m the ray finds no ground, which leaves the spin to drive and brake alone.
        UniversalWheel& wheel = freeWheel(body, 20.0f);
        wheel.rpm = row.spin;
        wheel.axisTorque = row.torque;
        wheel.axisBrake = row.brake;
        sim.step();
        EXPECT_FALSE(wheel.contact) << row.why;
        // The spin changes by torque / (radius * mass) * step: 5250 / 5.25 * 0.01 = 10, so 100
        // drops to 90. The brake of 1e6 could take off about 1905 and is held to the 100 there is.
        EXPECT_NEAR(wheel.rpm, row.expected, 1e-4f) << row.why;
        sim.engine.destroyImmediate(wheel.node());
    }
}

TEST_F(UniversalWheelTest, SpinningUpInTheAirTurnsTheBodyTheOtherWay) {
    pf::RigidBody& body = remoteBody(10.0f);
    // remoteBody gives 10 kg an inertia of 100; with 2 instead, the reaction turns the body fifty
    // times faster and can be measured.
    body.setInertiaTensor({2.0f, 2.0f, 2.0f});
    body.setPosition({0.0f, 20.0f, 0.0f});
    pf::Node& node = sim.engine.createNode("Wheel");
    node.setParent(&body.node(), false);
    node.setLocalPosition({0.5f, -0.5f, 0.5f});
    auto& wheel = node.addComponent<UniversalWheel>();
    wheel.rigidBody = body.handle<pf::RigidBody>();
    wheel.axisTorque = 30.0f;
    const int steps = 50;
    sim.step(steps);
    // RPMacc = torque / (6·radius·mass), so the reaction is dt·torque/3 about −right, from the second step.
    const float reaction = sim.dt() * wheel.axisTorque / 3.0f;
    // The first step brings no reaction, hence steps - 1, and the 2 is the inertia. At a step of
    // 0.01 s this is 49 * 0.1 * 0.01 / 2 = 0.0245 rad/s.
    const float expected = static_cast<float>(steps - 1) * reaction * sim.dt() / 2.0f;
    // RPMacc is in turns per minute per second: 30 / 5.25 = 5.71 degrees per second squared, and a
    // sixth of that is 0.95.
    EXPECT_NEAR(wheel.RPMacc, wheel.axisTorque / (6.0f * wheel.radius * wheel.mass), 1e-2f);
    EXPECT_NEAR(Vec3::dot(body.angularVelocity(), -node.right()), expected, 0.05f * expected);
    wheel.axisTorque = 0.0f;
    sim.step(2);  // the spin has stopped changing: no more reaction
    EXPECT_EQ(wheel.RPMacc, 0.0f);
    const Vec3 turning = body.angularVelocity();
    sim.step(10);
    // remoteBody switched angular drag off, so the turning has to stay as it is; drag would make
    // it fade.
    EXPECT_NEAR(Vec3::distance(body.angularVelocity(), turning), 0.0f, 1e-5f);
}

// --- guards ----------------------------------------------------------------------------------

TEST_F(UniversalWheelTest, ZeroRadiusIsInertAndSaysSoOnce) {
    pf::RigidBody& body = remoteBody(10.0f);
    UniversalWheel& wheel = freeWheel(body, 0.3f);
    wheel.radius = 0.0f;
    wheel.axisTorque = 100.0f;
    pf::LogCapture log;
    sim.step(5);
    EXPECT_FALSE(wheel.contact);
    EXPECT_EQ(wheel.rpm, 0.0f);
    // With gravity off, exact zeros show that neither spring nor drive reached this light body.
    EXPECT_EQ(body.velocity(), Vec3::zero());
    EXPECT_EQ(body.angularVelocity(), Vec3::zero());
    EXPECT_EQ(log.count("the wheel is inert"), 1);
}

TEST_F(UniversalWheelTest, StepsOfNoLengthAreSkipped) {
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    wheel.axisTorque = 100.0f;
    // NaN compares false with any number, so a guard written as dt <= 0 would let it through;
    // asking whether dt is above 0 catches all three values.
    for (float dt : {0.0f, -0.01f, std::nanf("")}) {
        wheel.physicsStep(dt);
        EXPECT_FALSE(wheel.contact) << dt;
        EXPECT_EQ(wheel.rpm, 0.0f) << dt;
        EXPECT_EQ(wheel.deltaTime, 0.0f) << dt;
    }
    wheel.physicsStep(0.01f);
    EXPECT_TRUE(wheel.contact);
    EXPECT_GT(wheel.rpm, 0.0f);
}

TEST_F(UniversalWheelTest, MassBelowATenthIsRaisedToIt) {
    pf::RigidBody& body = remoteBody();
    for (float mass : {0.05f, 0.0f, -3.0f}) {
        UniversalWheel& wheel = freeWheel(body, 20.0f);
        wheel.mass = mass;
        wheel.axisTorque = 1.0f;
        sim.step(3);
        EXPECT_EQ(wheel.mass, UniversalWheel::kMinMass) << mass;
        EXPECT_TRUE(std::isfinite(wheel.rpm)) << mass;
        // The raised mass enters the spin: three steps of 1 / 0.35 / 0.1 * 0.01 give 0.857 degrees
        // per second. Dividing by the mass as set would give infinity for 0 and a backward spin
        // for -3.
        EXPECT_NEAR(wheel.rpm, 3.0f * 1.0f / wheel.radius / 0.1f * sim.dt(), 1e-3f) << mass;
        sim.engine.destroyImmediate(wheel.node());
    }
}

TEST_F(UniversalWheelTest, WithoutABodyNothingHappens) {
    pf::Node& node = sim.engine.createNode("Wheel");
    node.setPosition({0.0f, 0.45f, 0.0f});
    auto& wheel = node.addComponent<UniversalWheel>();
    // The ground is within reach at 0.45 m, so it is the empty rigidBody that keeps contact false
    // and the drive without effect.
    wheel.axisTorque = 100.0f;
    sim.step(3);
    EXPECT_FALSE(wheel.contact);
    EXPECT_EQ(wheel.rpm, 0.0f);
}

TEST_F(UniversalWheelTest, NonFiniteDriveIsIgnored) {
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    // On the ground an infinite drive would pass from the spin into the slip and on into the
    // body's velocity, which is why both are checked.
    wheel.axisTorque = std::numeric_limits<float>::infinity();
    pf::LogCapture log;
    sim.step(3);
    EXPECT_TRUE(std::isfinite(wheel.rpm));
    EXPECT_TRUE(std::isfinite(body.velocity().x) && std::isfinite(body.velocity().z));
    EXPECT_EQ(log.count("non-finite drive"), 1);
}

TEST_F(UniversalWheelTest, WaterBelowCountsAsNoGround) {
    pf::Node& water = sim.engine.createNode("Water");
    water.setLayer(kWaterLayer);
    water.setPosition({0.0f, 0.1f, 0.0f});
    auto& volume = water.addComponent<pf::BoxCollider>();
    volume.setSize({10.0f, 0.2f, 10.0f});
    volume.setTrigger(true);
    pf::RigidBody& body = remoteBody();
    UniversalWheel& throughWater = freeWheel(body, 0.45f);
    // Bit 0 is the ground's layer, so this ray can hit either. From 0.45 m it meets the water's
    // top after 0.25 m, before the ground, and the nearer hit decides.
    throughWater.collisionMask = 1u | (1u << kWaterLayer);
    UniversalWheel& groundOnly = freeWheel(body, 0.45f);
    sim.step(2);
    EXPECT_FALSE(throughWater.contact);
    EXPECT_EQ(throughWater.totalForce, Vec3::zero());
    EXPECT_TRUE(groundOnly.contact);  // the default mask sees layer 0 only
}

TEST_F(UniversalWheelTest, CoefficientsSetBeforeTheStartAreReplacedByTheDefaults) {
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    // With a first value of 0 the tyre formula gives 0 whatever the slip, so a wheel that kept
    // these would have no grip.
    wheel.forwardFrictionVars = {0.0f, 1.0f, 5.0f, 0.0f};
    wheel.sidewaysFrictionVars = {0.0f, 1.0f, 5.0f, 0.0f};
    sim.step();
    EXPECT_EQ(wheel.forwardFrictionVars, UniversalWheel::defaultForwardFrictionVars());
    EXPECT_EQ(wheel.sidewaysFrictionVars, UniversalWheel::defaultSidewaysFrictionVars());
    // The tables are compared as well, since matching vectors would not reveal curves built from
    // the earlier values.
    EXPECT_EQ(wheel.forwardFrictionCurve.curve, FrictionCurve(UniversalWheel::defaultForwardFrictionVars()).curve);
    EXPECT_EQ(wheel.sidewayFrictionCurve.curve, FrictionCurve(UniversalWheel::defaultSidewaysFrictionVars()).curve);
}

TEST_F(UniversalWheelTest, GroundHitIsKeptWhenTheWheelLeavesTheGround) {
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    sim.step();
    pf::RaycastHit ground;
    EXPECT_TRUE(wheel.GetGroundHit(ground));
    EXPECT_NEAR(ground.distance, 0.45f, 1e-4f);
    wheel.node().setPosition({0.0f, 3.0f, 0.0f});
    sim.step();
    pf::RaycastHit stale;
    // The return value tells whether there is contact now, while the argument is filled with the
    // last hit even without it. Callers have to check the result before trusting the hit.
    EXPECT_FALSE(wheel.GetGroundHit(stale));
    EXPECT_NEAR(stale.distance, 0.45f, 1e-4f);
    EXPECT_FALSE(wheel.HasContact());
    EXPECT_EQ(wheel.SuspensionTravel(), wheel.suspensionTravel);
}

TEST_F(UniversalWheelTest, SuspensionOffCastsNothingAndKeepsTheState) {
    pf::RigidBody& body = remoteBody(10.0f);
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    wheel.param1 = false;
    sim.step(2);
    ASSERT_TRUE(wheel.contact);
    const float compression = wheel.percentOfSpringCompression;
    // With param2 off the step leaves the fields as they were: contact stays true at 5 m, far out
    // of reach, and the torque does not change the spin.
    wheel.param2 = false;
    wheel.axisTorque = 100.0f;
    wheel.node().setPosition({0.0f, 5.0f, 0.0f});
    // The first two steps pushed this 10 kg body upwards. Clearing its speed lets the exact zeros
    // below show that no further force was applied.
    move(body, Vec3::zero());
    sim.step(3);
    EXPECT_TRUE(wheel.contact);
    EXPECT_EQ(wheel.percentOfSpringCompression, compression);
    EXPECT_EQ(wheel.rpm, 0.0f);
    EXPECT_EQ(body.velocity(), Vec3::zero());
    EXPECT_EQ(body.angularVelocity(), Vec3::zero());
}

TEST_F(UniversalWheelTest, PushesTheBodyItStandsOnOnlyWhenAsked) {
    for (bool affect : {true, false}) {
        pf::RigidBody& plank = sim.createBox("Plank", {0.0f, 1.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, 100.0f);
        plank.setUseGravity(false);
        pf::RigidBody& body = remoteBody();
        UniversalWheel& wheel = freeWheel(body, 1.55f);  // the plank's top is 0.45 m below
        wheel.affectOtherRigidbodies = affect;
        wheel.param1 = false;
        sim.step(2);
        ASSERT_TRUE(wheel.contact);
        // Makes sure the ray met the plank; the ground 1.55 m below is out of reach.
        ASSERT_EQ(wheel.hit.body.get(), &plank);
        if (affect) {
            EXPECT_LT(plank.velocity().y, -0.1f);
        } else {
            EXPECT_EQ(plank.velocity().y, 0.0f);
        }
        // The second pass makes its plank at the same place, so this one has to be gone by then.
        sim.engine.destroyImmediate(wheel.node());
        sim.engine.destroyImmediate(body.node());
        sim.engine.destroyImmediate(plank.node());
    }
}

// --- visible wheel ---------------------------------------------------------------------------

TEST_F(UniversalWheelTest, VisibleWheelFollowsTheTravelAndTheSpin) {
    pf::RigidBody& body = remoteBody(1.0e7f);
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    pf::Node& tyre = sim.engine.createNode("Tyre");
    tyre.setParent(&wheel.node(), false);
    wheel.visualWheel = pf::Handle<pf::Node>(tyre);
    move(body, {0.0f, 0.0f, 2.0f});
    sim.step(5);
    EXPECT_NEAR(tyre.localPosition().y, -0.1f, 1e-4f);
    EXPECT_EQ(tyre.localPosition().x, 0.0f);
    const pf::Quat expected = pf::Quat::euler(0.0f, 90.0f, wheel.rotationAngle);
    // Comparing the turned up vector avoids comparing quaternions, where q and -q stand for the
    // same rotation.
    EXPECT_LT(Vec3::distance(tyre.localRotation() * Vec3::up(), expected * Vec3::up()), 1e-4f);
    EXPECT_GT(wheel.rotationAngle, 0.0f);
}

TEST_F(UniversalWheelTest, FluentVisibleWheelMovesAFractionOfTheWay) {
    pf::RigidBody& body = remoteBody();
    UniversalWheel& wheel = freeWheel(body, 0.45f);
    pf::Node& tyre = sim.engine.createNode("Tyre");
    tyre.setParent(&wheel.node(), false);
    tyre.setLocalPosition({0.02f, 0.0f, 0.03f});
    wheel.visualWheel = pf::Handle<pf::Node>(tyre);
    wheel.fluentWheelMovement = true;
    wheel.visualWheelMoveSpeed = 3.0f;  // clamped to 1: fraction 40·frame time
    sim.step();
    // At a step of 0.01 s the fraction is 0.4, so y goes from 0 to -0.04. An unclamped speed of 3
    // would give 1.2 and overshoot.
    const float fraction = 40.0f * sim.dt();
    EXPECT_NEAR(tyre.localPosition().y, -0.1f * fraction, 1e-4f);
    EXPECT_EQ(tyre.localPosition().x, 0.02f);
    EXPECT_EQ(tyre.localPosition().z, 0.03f);
}

// --- a four-wheeled body on the ground ---------------------------------------------------------

class WheeledBoxTest : public ::testing::Test {
protected:
    static constexpr float kMass = 400.0f;       // kg
    static constexpr float kHalfHeight = 0.15f;  // m, wheel nodes sit at the bottom of the box

    // Members are built in the order of declaration, so sim has to stay declared before body for
    // createBox to run on a finished context. The wheel nodes start at 0.7 - 0.15 = 0.55 m, the
    // full reach of radius plus travel.
    WheeledBoxTest() : body(sim.createBox("Car", {0.0f, 0.7f, 0.0f}, {1.0f, 0.3f, 2.0f}, kMass)) {
        sim.createGround();
        body.node().setLayer(kModelLayer);
        // Front is +z, and steerFront relies on the front pair being at index 0 and 1.
        const std::array<Vec3, 4> corners{{{-0.5f, -kHalfHeight, 0.8f},
                                           {0.5f, -kHalfHeight, 0.8f},
                                           {-0.5f, -kHalfHeight, -0.8f},
                                           {0.5f, -kHalfHeight, -0.8f}}};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            pf::Node& node = sim.engine.createNode("Wheel");
            node.setParent(&body.node(), false);
            node.setLocalPosition(corners[i]);
            auto& wheel = node.addComponent<UniversalWheel>();
            wheel.rigidBody = body.handle<pf::RigidBody>();
            wheels[i] = &wheel;
        }
    }

    float forwardSpeed() const { return Vec3::dot(body.velocity(), body.node().forward()); }
    // Rolling forwards at speed (m/s) with every wheel turning with the ground.
    void roll(float speed) {
        body.setVelocity(body.node().forward() * speed);
        for (UniversalWheel* wheel : wheels) {
            // Dividing turns per minute by a sixth gives the degrees per second that rpm holds: 5
            // m/s is 136.4 turns per minute, or 818.5 degrees per second. A wheel left at 0 would
            // skid and slow the box.
            wheel->rpm = speed * 60.0f / (2.0f * 3.14159265f * wheel->radius) / 0.1666667f;
        }
    }
    void settle() { sim.simulate(4.0f); }
    // The angle is set afresh, not added, so 0 straightens the wheels after an earlier turn.
    void steerFront(float degrees) {
        for (std::size_t i = 0; i < 2; ++i) wheels[i]->node().setLocalRotation(pf::Quat::euler(0.0f, degrees, 0.0f));
    }

    pf::test::SimTestContext sim;
    pf::RigidBody& body;
    std::array<UniversalWheel*, 4> wheels{};  // front left, front right, back left, back right
};

TEST_F(WheeledBoxTest, SettlesWhereTheSpringsCarryTheWeight) {
    settle();
    const UniversalWheel& w = *wheels[0];
    // A spring carries a quarter of the weight. Gravity's y is negative, hence the minus, and the
    // formula holds for a springPreload of 0.
    const float compression = kMass * -sim.world.gravity().y / (4.0f * w.springRate);
    const float height = w.radius + w.suspensionTravel * (1.0f - compression) + kHalfHeight;
    EXPECT_NEAR(body.position().y, height, 5e-3f);
    EXPECT_LT(body.velocity().magnitude(), 0.01f);
    for (const UniversalWheel* wheel : wheels) {
        EXPECT_TRUE(wheel->contact);
        EXPECT_NEAR(wheel->percentOfSpringCompression, compression, 0.02f);
    }
}

TEST_F(WheeledBoxTest, RollsWithMotorTorque) {
    settle();
    // The tyre pulls the spin back to the ground by 50/mass deg/s² per newton, so a drive alone would
    // push with torque / (50·radius) per wheel.
    const float torque = 2000.0f;
    for (UniversalWheel* wheel : wheels) wheel->axisTorque = torque;
    const float seconds = 3.0f;
    sim.simulate(seconds);
    // The wheel's own spin takes a share too: it moves like a mass of m·(360 / 2π) / (50·radius) each.
    const UniversalWheel& w = *wheels[0];
    const float spinMass = w.mass * (180.0f / 3.14159265f) / (50.0f * w.radius);
    // With mass 15 and radius 0.35, spinMass is 49.1 kg. The drives push with 4 * 2000 / 17.5 =
    // 457 N on 400 + 196 = 596 kg, which is 0.77 m/s² and 2.3 m/s after three seconds.
    const float acceleration = 4.0f * torque / (50.0f * w.radius) / (kMass + 4.0f * spinMass);
    const float expected = acceleration * seconds;
    EXPECT_NEAR(forwardSpeed(), expected, 0.1f * expected);
    // Steady acceleration covers half of speed times time, so 0.3 leaves room for a slower start.
    EXPECT_GT(body.position().z, 0.3f * expected * seconds);
    EXPECT_NEAR(body.position().x, 0.0f, 0.05f);
    for (const UniversalWheel* wheel : wheels) {
        // 0.10471976 is 2 * pi / 60, turning RPM() into radians per second; times the radius it is
        // the tread's speed. The upper bound below rules out a wheel that spins up while the box
        // lags behind.
        const float surfaceSpeed = wheel->RPM() * 0.10471976f * wheel->radius;
        EXPECT_GE(surfaceSpeed, forwardSpeed() * 0.99f);  // a driven wheel turns at least with the ground
        EXPECT_LT(surfaceSpeed, forwardSpeed() * 1.5f);
    }
}

TEST_F(WheeledBoxTest, BrakeStopsItWithoutReversing) {
    settle();
    roll(5.0f);
    sim.simulate(1.0f);
    ASSERT_GT(forwardSpeed(), 4.8f);  // it rolls freely first
    for (UniversalWheel* wheel : wheels) wheel->axisBrake = 3000.0f;
    float slowest = forwardSpeed();
    for (int i = 0; i < 600; ++i) {
        sim.step();
        // The lowest speed is kept, because a box that rolled backwards and then stopped would
        // pass a check of the final speed.
        slowest = std::min(slowest, forwardSpeed());
    }
    EXPECT_LT(std::fabs(forwardSpeed()), 0.05f);
    EXPECT_GT(slowest, -0.05f);
    for (const UniversalWheel* wheel : wheels) EXPECT_GE(wheel->rpm, 0.0f);
}

TEST_F(WheeledBoxTest, SteeredFrontWheelsTurnItTheirWay) {
    struct Row {
        float steer;
        float side;
        const char* why;
    };
    const Row rows[] = {{20.0f, 1.0f, "steered right"}, {-20.0f, -1.0f, "steered left"}, {0.0f, 0.0f, "straight"}};
    settle();
    const Vec3 start = body.position();
    const pf::Quat heading = body.rotation();
    for (const Row& row : rows) {
        // Rows share the box, so its settled pose is put back first. The rotation comes before
        // roll, which takes its direction from the box's nose.
        body.setPosition(start);
        body.setRotation(heading);
        body.setAngularVelocity(Vec3::zero());
        roll(5.0f);
        steerFront(row.steer);
        sim.simulate(1.5f);
        // For a forward vector of length 1 this is the sine of the heading angle, so 0.2 is about
        // 11.5 degrees.
        const float headingX = body.node().forward().x;
        if (row.side == 0.0f) {
            EXPECT_NEAR(headingX, 0.0f, 0.01f) << row.why;
            EXPECT_NEAR(body.position().x, start.x, 0.02f) << row.why;
        } else {
            // Multiplying by side mirrors the left turn, so one comparison serves both ways.
            EXPECT_GT(headingX * row.side, 0.2f) << row.why;
            EXPECT_GT((body.position().x - start.x) * row.side, 0.2f) << row.why;
        }
    }
}

}  // namespace
}  // namespace rcsim

#include "aero/PhysicsMainRotor.h"

#include "PropTestRig.h"

#include "aero/Wind.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "radio/GearBoxInterface.h"
#include "radio/SimPart.h"

#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using test::expectVecNear;
using test::FixedDrive;
using test::Lines;
using test::SteadyWind;
using test::ValueSource;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTenDeg = 0.17453292f;

// The rotor tests' body (see PropTestRig.h), gravity off unless a test turns it on; its rotors read the
// aileron, elevator and pitch sources of the fixture.
class PhysicsMainRotorTest : public test::PropBodyTest {
protected:
    static constexpr float kFullRpm = 6000;  // the default full speed

    /// A main rotor at the body's centre, turned by rotation, bound to the fixture's drive and inputs.
    /// Gyroscopic forces are off unless the section sets them.
    PhysicsMainRotor& rotor(Lines lines, const pf::Quat& rotation = pf::Quat::identity()) {
        lines.insert(lines.begin(), {"propPrecessionForce", {"0"}});
        pf::Node& carrier = sim.engine.createNode("Rotor", &body->node());
        carrier.setLocalPosition(Vec3::zero());
        carrier.setLocalRotation(rotation);
        auto& part = carrier.addComponent<PhysicsMainRotor>();
        part.setName("main1");
        part.setType("mainrotor");
        part.setPr(&record(lines, ParamsRecord::T_MAINROTOR));
        part.setMctx(owner);
        part.Init();
        part.controllingPartGearBox0.set(&drive);
        part.controllingPartAile.set(&aile);
        part.controllingPartElev.set(&elev);
        part.controllingPartPitch.set(&pitch);
        return part;
    }

    FixedDrive drive;
    ValueSource aile{"servo", "aile"};
    ValueSource elev{"servo", "elev"};
    ValueSource pitch{"servo", "pitch"};
};

// --- set-up ----------------------------------------------------------------------------------------

TEST_F(PhysicsMainRotorTest, InitReadsTheMainRotorKeysAfterTheTailRotorsAndKeepsTheDamping) {
    struct Row {
        const char* why;
        Lines lines;
        float cyclicForce, cyclicDrag, flex, hiller, paddle, weight, damp;
        const char* pitchName;
    };
    const Row rows[] = {
        {"defaults", {}, 1, 1, 0, 0.5f, 1, 1, 1, "none"},
        {"set",
         {{"cyclicForceCoef", {"2"}},
          {"cyclicDragCoef", {"0.5"}},
          {"rotorFlexCoef", {"0.1"}},
          {"flybarHillerCoef", {"0.7"}},
          {"flybarPaddleCoef", {"1.5"}},
          {"flybarWeightCoef", {"3"}},
          {"propDampCoef", {"4"}},
          {"inputPitchName", {"rx1"}}},
         2,
         0.5f,
         0.1f,
         0.7f,
         1.5f,
         3,
         4,
         "rx1"},
    };
    for (const Row& row : rows) {
        const PhysicsMainRotor& part = rotor(row.lines);
        EXPECT_FLOAT_EQ(part.cyclicForceCoef, row.cyclicForce) << row.why;
        EXPECT_FLOAT_EQ(part.cyclicDragCoef, row.cyclicDrag) << row.why;
        EXPECT_FLOAT_EQ(part.rotorFlexCoef, row.flex) << row.why;
        EXPECT_FLOAT_EQ(part.flybarHillerCoef, row.hiller) << row.why;
        EXPECT_FLOAT_EQ(part.flybarPaddleCoef, row.paddle) << row.why;
        EXPECT_FLOAT_EQ(part.flybarWeightCoef, row.weight) << row.why;
        EXPECT_FLOAT_EQ(part.propDampCoef, row.damp) << row.why << ": a main rotor is damped";
        EXPECT_EQ(part.inputPitchName, row.pitchName) << row.why;
    }
}

TEST_F(PhysicsMainRotorTest, DebugLinesFollowTheLevelAndAMissingFullSpeedIsLoggedAtSetUp) {
    for (const char* level : {"2", "0"}) {
        const pf::LogCapture log;
        PhysicsMainRotor& part = rotor(
            {{"debug", {level}}, {"propMaxRPM", {"0"}}, {"inputAileName", {"aile"}}, {"inputAileType", {"servo"}}});
        part.findControllingPart(ControlSources{{&aile}});
        aile.value = 0.5f;
        sim.step();
        const int expected = level[0] == '2' ? 1 : 0;
        EXPECT_EQ(log.count("PhysicsMainRotor: Init: main1"), expected) << level;
        EXPECT_EQ(log.count("PhysicsMainRotor: findControllingPart:  looks for aile servo and none none"), expected)
            << level;
        EXPECT_EQ(log.count("MainRotor main1 ailControl=-0.5 elevControl=0 Aileron: Found: aile servo Elevator: Found: "
                            "none none"),
                  expected)
            << level;
        EXPECT_EQ(log.count("no cyclic force"), 1) << level;
        sim.engine.destroyImmediate(part.node());
    }
}

// --- cyclic -----------------------------------------------------------------------------------------

// With the flybar's feedback off, each couple is rpm share x 0.3 x cyclicForceCoef x input across 2 m: a
// torque of 2 aelForce about the node's x and 2 elevForce about its z. The cyclic drag factor is
// cyclicDragCoef x min(|s elev| + |s ail|, 1) x 0.5.
TEST_F(PhysicsMainRotorTest, CyclicInputTipsTheDiscThroughCouplesInTheRotorsAxes) {
    struct Row {
        const char* why;
        Lines lines;
        float rpm;
        float aileron;  // channel values
        float elevator;
        pf::Quat rotation;
        Vec3 nodeTorque;  // expected, node axes
        float drag;
    };
    const pf::Quat id = pf::Quat::identity();
    const pf::Quat yawed = pf::Quat::angleAxis(90, Vec3(0, 1, 0));
    const Row rows[] = {
        {"full aileron at full speed", {}, kFullRpm, 1, 0, id, {-0.6f, 0, 0}, 0.5f},
        {"full elevator at full speed", {}, kFullRpm, 0, 1, id, {0, 0, 0.6f}, 0.5f},
        {"half elevator at half speed", {}, kFullRpm / 2, 0, 0.5f, id, {0, 0, 0.15f}, 0.125f},
        {"both full: the drag factor is capped", {}, kFullRpm, -1, 1, id, {0.6f, 0, 0.6f}, 0.5f},
        {"coefficients scale both",
         {{"cyclicForceCoef", {"2"}}, {"cyclicDragCoef", {"0.5"}}},
         kFullRpm,
         0,
         -1,
         id,
         {0, 0, -1.2f},
         0.25f},
        {"turning backwards counts by its size", {}, -kFullRpm, 1, 0, id, {-0.6f, 0, 0}, 0.5f},
        {"a yawed rotor tips about its own axes", {}, kFullRpm, 1, 1, yawed, {-0.6f, 0, 0.6f}, 0.5f},
        {"a stopped rotor gives none", {}, 0, 1, 1, id, {}, 0},
        {"no full speed gives none", {{"propMaxRPM", {"0"}}}, kFullRpm, 1, 1, id, {}, 0},
        {"an input that is not a number counts as 0", {}, kFullRpm, kNaN, 0.5f, id, {0, 0, 0.3f}, 0.25f},
    };
    for (const Row& row : rows) {
        Lines lines = row.lines;
        lines.push_back({"flybarHillerCoef", {"0"}});
        PhysicsMainRotor& part = rotor(lines, row.rotation);
        drive.rpm = row.rpm;
        aile.value = row.aileron;
        elev.value = row.elevator;
        sim.step();  // the first frame chooses the drive
        home();
        const auto [force, torque] = stepLoads();
        const Vec3 expected = part.node().transformDirection(row.nodeTorque);
        expectVecNear(torque, expected, 2e-3f * expected.magnitude() + 1e-4f, row.why);
        EXPECT_NEAR(part.cyclicDragForce, row.drag, 1e-5f) << row.why;
        // Couples only: the net force is the thrust along the rotor axis.
        expectVecNear(force, part.node().up() * part.propThrust, 0.01f * std::fabs(part.propThrust) + 2e-3f,
                      std::string(row.why) + ": net force");
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsMainRotorTest, RotorFlexPushesTheHubSidewaysWithTheCyclic) {
    PhysicsMainRotor& part = rotor({{"flybarHillerCoef", {"0"}}, {"rotorFlexCoef", {"2"}}});
    drive.rpm = kFullRpm;
    aile.value = 1;  // aelForce -0.3
    elev.value = 1;  // elevForce 0.3
    sim.step();
    home();
    const Vec3 force = stepLoads().first;
    // (2 x -0.3, 0, 2 x -0.3) besides the thrust.
    expectVecNear(force, {-0.6f, part.propThrust, -0.6f}, 0.01f * part.propThrust + 2e-3f, "hub force");
}

// The rotor torque of the step after a cyclic input grows by the drag factor that input gave.
TEST_F(PhysicsMainRotorTest, CyclicDragRaisesTheNextStepsRotorTorque) {
    struct Row {
        const char* why;
        const char* dragCoef;
        float rpm;
        float aileron;
        float elevator;
        float factor;
    };
    const Row rows[] = {
        {"full aileron", "1", kFullRpm, 1, 0, 1.5f},
        {"full aileron, twice the drag", "2", kFullRpm, 1, 0, 2},
        {"full aileron and elevator: capped", "1", kFullRpm, 1, -1, 1.5f},
        {"full elevator at half speed", "1", kFullRpm / 2, 0, 1, 1.25f},
        {"no input", "1", kFullRpm, 0, 0, 1},
    };
    for (const Row& row : rows) {
        drive.rpm = row.rpm;
        PhysicsMainRotor& part = rotor({{"cyclicDragCoef", {row.dragCoef}}});
        PhysicsMainRotor& reference = rotor({});
        reference.controllingPartAile.set(nullptr);
        reference.controllingPartElev.set(nullptr);
        aile.value = row.aileron;
        elev.value = row.elevator;
        pitch.value = 0.5f;
        for (int i = 0; i < 3; ++i) {
            home();
            sim.step();
        }
        ASSERT_NE(reference.propTorque, 0.0f) << row.why;
        EXPECT_NEAR(part.propTorque / reference.propTorque, row.factor, 1e-4f) << row.why;
        sim.engine.destroyImmediate(part.node());
        sim.engine.destroyImmediate(reference.node());
    }
}

// --- flybar -----------------------------------------------------------------------------------------

// Held still with a held stick, the flybar closes on the stick by dt / (0.15 s x weight) of the gap a step
// and feeds its angle back: the aileron couple grows from -0.3 to -0.3 x (1 + 2 x Hiller x angle share).
TEST_F(PhysicsMainRotorTest, AHeldStickSettlesTheFlybarWithItsLagAndGrowsTheCyclic) {
    struct Row {
        const char* why;
        Lines lines;
        int steps;
        float lag;     // s, 0 for at once
        float paddle;  // stick to flybar, x 10 degrees
        float hiller;
    };
    const Row rows[] = {
        {"after one step", {}, 1, 0.15f, 1, 0.5f},
        {"at one time constant", {}, 15, 0.15f, 1, 0.5f},
        {"settled: 10 degrees against the stick, 1.349 times the couple", {}, 200, 0.15f, 1, 0.5f},
        {"a heavier bar at the same time", {{"flybarWeightCoef", {"2"}}}, 15, 0.30f, 1, 0.5f},
        {"a weightless bar follows at once", {{"flybarWeightCoef", {"0"}}}, 2, 0, 1, 0.5f},
        {"a negative weight too", {{"flybarWeightCoef", {"-1"}}}, 2, 0, 1, 0.5f},
        {"larger paddles", {{"flybarPaddleCoef", {"2"}}}, 200, 0.15f, 2, 0.5f},
        {"no Hiller share: no feedback", {{"flybarHillerCoef", {"0"}}}, 200, 0.15f, 1, 0},
    };
    const float dt = sim.dt();
    for (const Row& row : rows) {
        PhysicsMainRotor& part = rotor(row.lines);
        drive.rpm = kFullRpm;
        aile.value = 1;  // ailControl -1
        elev.value = 0;
        // The first step runs before the drive is chosen: the flybar moves, the rotor gives nothing.
        std::pair<Vec3, Vec3> loads;
        for (int i = 0; i < row.steps; ++i) {
            home();
            loads = stepLoads();
        }
        const float share = row.lag > 0 ? 1 - std::pow(1 - dt / row.lag, static_cast<float>(row.steps)) : 1.0f;
        const float angle = row.paddle * kTenDeg * share;
        EXPECT_NEAR(part.pFlyBar.xAngle, angle, 1e-4f) << row.why;
        EXPECT_NEAR(part.pFlyBar.zAngle, 0, 1e-6f) << row.why;
        if (row.steps > 1) {
            const float ael = -0.3f * (1 + 2 * row.hiller * angle / 0.5f);
            EXPECT_NEAR(loads.second.x, 2 * ael, 2e-3f) << row.why;
        }
        EXPECT_LE(std::fabs(part.pFlyBar.xAngle), 0.5f) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

// The flybar holds its plane while the head turns: a roll of the body leaves it tilted against the head,
// and its feedback then opposes the turn.
TEST_F(PhysicsMainRotorTest, TheFlybarLagsTheHeadsTurnAndOpposesIt) {
    PhysicsMainRotor& part = rotor({{"propDampCoef", {"0"}}});
    drive.rpm = kFullRpm;
    sim.step();
    home();
    body->setAngularVelocity({1, 0, 0});  // about the node's x
    const Vec3 torque = stepLoads().second;
    EXPECT_NEAR(part.pFlyBar.xAngle, sim.dt() * (1 - sim.dt() / 0.15f), 1e-5f);
    EXPECT_LT(torque.x, 0.0f) << "the feedback couple works against the turn";
}

// --- visual tilt ------------------------------------------------------------------------------------

// The disc shows 0.8 of the body's turn in the step, x 5 x visualRotorDiskTiltCoef, against the turn,
// its direction turned by the blade angle; the tilt's y is the blade angle itself.
TEST_F(PhysicsMainRotorTest, TheVisualDiscTiltsAgainstTheBodysTurn) {
    struct Row {
        const char* why;
        Lines lines;
        Vec3 spin;  // rad/s, world
        float scale;
    };
    const Row rows[] = {
        {"about x", {}, {1, 0, 0}, 1},
        {"about -x", {}, {-1, 0, 0}, 1},
        {"about -z", {}, {0, 0, -2}, 1},
        {"about x and z", {}, {0.5f, 3, 0.5f}, 1},
        {"twice the tilt", {{"visualRotorDiskTiltCoef", {"2"}}}, {0, 0, 1}, 2},
        {"no turn, no tilt", {}, {}, 1},
    };
    const float dt = sim.dt();
    for (const Row& row : rows) {
        PhysicsMainRotor& part = rotor(row.lines);
        home();
        body->setAngularVelocity(row.spin);
        sim.step();
        const float k = -5 * row.scale * 0.8f * dt;
        expectVecNear(part.mainRotorTilt(), {k * row.spin.x, 0, k * row.spin.z}, 1e-5f, row.why);
        EXPECT_FLOAT_EQ(part.rotXOld, row.spin.x * dt) << row.why;
        EXPECT_FLOAT_EQ(part.rotZOld, row.spin.z * dt) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsMainRotorTest, TheRotorPhaseAndTheTiltsBladeAngleFollowTheSpeed) {
    PhysicsMainRotor& part = rotor({});
    drive.rpm = 600;  // 0.1 turn a step
    for (int i = 0; i < 13; ++i) sim.step();
    // 12 steps turned (the first chooses the drive): 1.2 turns.
    EXPECT_NEAR(part.mainRotorStep, 0.2f * 2 * kPi, 1e-3f);
    EXPECT_NEAR(part.mainRotorTilt().y, part.propPosition, 1e-6f);
    EXPECT_NEAR(part.propPosition, 0.8f * 2 * kPi, 1e-3f);  // direction 0 turns backwards
    part.setMainRotorTilt({1, 2, 3});
    EXPECT_EQ(part.mainRotorTilt(), Vec3(1, 2, 3));
}

// --- guards -----------------------------------------------------------------------------------------

// Parameters that a file can set to 0 (or below) and that the rotor divides by: each switches its term off
// and leaves every force finite.
TEST_F(PhysicsMainRotorTest, ParametersThatWouldDivideByZeroSwitchTheirTermOff) {
    struct Row {
        const char* why;
        Lines lines;
    };
    const Row rows[] = {
        {"no translational speed cap", {{"translationalThrustCoef", {"0.5"}}, {"translationalMaxSpeedMs", {"0"}}}},
        {"a negative cap", {{"translationalThrustCoef", {"0.5"}}, {"translationalMaxSpeedMs", {"-3"}}}},
        {"no full speed, gyroscopic forces on", {{"propMaxRPM", {"0"}}, {"propPrecessionForce", {"0.2"}}}},
        {"no flybar weight", {{"flybarWeightCoef", {"0"}}}},
    };
    owner->wind = std::make_shared<SteadyWind>(Vec3(3, 0, 0));  // across the disc
    drive.rpm = kFullRpm;
    aile.value = 0.5f;
    pitch.value = 0.5f;
    for (const Row& row : rows) {
        PhysicsMainRotor& part = rotor(row.lines);
        PhysicsMainRotor& reference = rotor({});
        reference.controllingPartAile.set(nullptr);
        sim.step();
        home();
        body->setAngularVelocity({0, 0, 0.5f});
        const auto [force, torque] = stepLoads();
        EXPECT_TRUE(std::isfinite(force.magnitude()) && std::isfinite(torque.magnitude())) << row.why;
        EXPECT_TRUE(std::isfinite(part.propThrust) && std::isfinite(part.propTorque)) << row.why;
        EXPECT_TRUE(std::isfinite(part.pFlyBar.xAngle) && std::isfinite(part.cyclicDragForce)) << row.why;
        EXPECT_GT(part.propThrust, 0.0f) << row.why;
        EXPECT_FLOAT_EQ(part.propThrust, reference.propThrust) << row.why << ": no translational lift";
        sim.engine.destroyImmediate(part.node());
        sim.engine.destroyImmediate(reference.node());
    }
}

// --- on a body ----------------------------------------------------------------------------------------

// Full collective lifts the model; at the middle of the range the blades give no thrust until the fall
// blows up through the disc and brakes it; the lowest collective drives it down faster than it falls.
TEST_F(PhysicsMainRotorTest, OnABodyCollectiveLiftsAndLowers) {
    struct Row {
        const char* why;
        float collective;
        float minY, maxY;  // m, after 1 s from 50 m
    };
    const Row rows[] = {
        {"full collective climbs", 1, 50.5f, 1000},
        {"middle collective falls, braked by the air through the disc", 0, 45.2f, 49.5f},
        {"lowest collective falls faster", -1, -1000, 44},
    };
    body->setUseGravity(true);
    for (const Row& row : rows) {
        PhysicsMainRotor& part = rotor({{"propDiamInch", {"60"}}, {"propMaxRPM", {"1500"}}});
        drive.rpm = 1500;
        pitch.value = row.collective;
        home();
        sim.simulate(1);
        EXPECT_GT(body->position().y, row.minY) << row.why;
        EXPECT_LT(body->position().y, row.maxY) << row.why;
        EXPECT_LT(body->angularVelocity().magnitude(), 1e-3f) << row.why << ": no cyclic, no turn";
        sim.engine.destroyImmediate(part.node());
    }
}

// A positive aileron channel rolls the disc down on the node's -z side; a positive elevator channel
// lifts its +x side. A yawed rotor tips the body about the rotor's axes.
TEST_F(PhysicsMainRotorTest, OnABodyCyclicTiltsTheModelInItsSense) {
    struct Row {
        const char* why;
        float aileron;
        float elevator;
        pf::Quat rotation;
        Vec3 rising;  // node point that rises; its opposite falls
    };
    const pf::Quat yawed = pf::Quat::angleAxis(90, Vec3(0, 1, 0));
    const Row rows[] = {
        {"aileron right", 1, 0, pf::Quat::identity(), {0, 0, 1}},
        {"aileron left", -1, 0, pf::Quat::identity(), {0, 0, -1}},
        {"elevator up", 0, 1, pf::Quat::identity(), {1, 0, 0}},
        {"elevator down", 0, -1, pf::Quat::identity(), {-1, 0, 0}},
        {"aileron right on a yawed rotor", 1, 0, yawed, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        PhysicsMainRotor& part = rotor({{"propDampCoef", {"0"}}}, row.rotation);
        drive.rpm = kFullRpm;
        aile.value = row.aileron;
        elev.value = row.elevator;
        home();
        sim.simulate(0.1f);
        const pf::Node& hub = part.node();
        const float rise = hub.transformPoint(row.rising).y - hub.transformPoint(-row.rising).y;
        EXPECT_GT(rise, 0.1f) << row.why;
        const Vec3 across = Vec3::cross(row.rising, Vec3::up());  // the axis the disc does not tip about
        EXPECT_NEAR(hub.transformPoint(across).y - hub.transformPoint(-across).y, 0, 0.02f) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

}  // namespace
}  // namespace rcsim

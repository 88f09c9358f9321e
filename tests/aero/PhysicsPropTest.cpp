/*
 * Measures what a propeller does to a rigid body: thrust, torque reaction, damping and gyroscopic
 * couples, and how wind, water, ground and breakage change them. Most tests walk a table whose
 * rows each build a propeller through prop(), step the simulation and compare the loads from
 * stepLoads() with worked values. A first step usually comes before the measured one, because the
 * drive in use is chosen during a frame and the very first step has no earlier position to take a
 * speed from. Rows share one body and one owner, so they set the owner's fields anew and destroy
 * their propeller's node before the next row measures.
 */
#include "aero/PhysicsProp.h"

#include "PropTestRig.h"

#include "aero/PropCalc.h"
#include "aero/Wind.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "radio/GearBoxInterface.h"
#include "radio/SimMotor.h"

#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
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
constexpr float kInf = std::numeric_limits<float>::infinity();
// About 57.3; turns the rad/s of the bodies into the degrees per second in which the gyroscopic
// limit is given.
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

/// The propeller with its step open to the test.
class TestProp : public pf::Cloneable<TestProp, PhysicsProp> {
public:
    using PhysicsProp::physicsStep;
};

// The propeller tests' body (see PropTestRig.h) with propellers of their own sections on it.
class PhysicsPropTest : public test::PropBodyTest {
protected:
    /// A propeller of the given section on a child node of the body, bound to drive (may be null).
    TestProp& prop(const Lines& lines, GearBoxInterface* drive = nullptr,
                   const pf::Quat& rotation = pf::Quat::identity(), const char* type = "propeller",
                   float pType = ParamsRecord::T_PROPELLER) {
        pf::Node& carrier = sim.engine.createNode("Prop", &body->node());
        // At the body's origin the thrust has no lever arm, so a measured torque comes from the
        // propeller's couples and not from where it is mounted.
        carrier.setLocalPosition(Vec3::zero());
        carrier.setLocalRotation(rotation);
        auto& part = carrier.addComponent<TestProp>();
        part.setName("prop1");
        part.setType(type);
        part.setPr(&record(lines, pType));
        part.setMctx(owner);
        // Init() has to follow the setters, since it works from what they stored: the type decides
        // whether damping keys count, and a dummy takes its render group from its name.
        part.Init();
        // This binds the main drive only. The drive in use, controllingPartGearBox, is still null
        // here and is chosen in the first frame, so a test has to step once before the propeller
        // turns.
        part.controllingPartGearBox0.set(drive);
        return part;
    }
};

// --- set-up ----------------------------------------------------------------------------------------

TEST_F(PhysicsPropTest, ConstructedWithoutArgumentsItIsAnUnnamedPropeller) {
    pf::Node& node = sim.engine.createNode("Loose");
    const PhysicsProp& part = node.addComponent<PhysicsProp>();
    EXPECT_EQ(part.name(), "noname");
    EXPECT_EQ(part.type(), "propeller");
    // This position marks a propeller that has not stepped yet. While it stands, the next step
    // takes no speed from the distance moved, as the first-step test below shows.
    EXPECT_EQ(part.ptOld, Vec3(999, 0, 0));
    EXPECT_EQ(part.propDampAdjustmentCoef, 1.0f);
}

TEST_F(PhysicsPropTest, InitReadsTheDampingKeysOnlyForPropellersAndMainRotors) {
    // The six numbers are what Init() should leave in the part. The limit coefficient is held
    // between 0 and the main one: with a main value of 1, a 2 becomes 1 and a -1 becomes 0. An x
    // factor of 3 also becomes y's, while z keeps its own 2. The rate limit stays at -1 when its
    // key is absent.
    struct Row {
        const char* why;
        const char* type;
        Lines lines;
        float coef, coef1, x, y, z, rotRS;
    };
    const float pi = std::numbers::pi_v<float>;
    const Row rows[] = {
        {"defaults", "propeller", {}, 1, 1, 1, 1, 1, -1},
        {"a coefficient at the limit above the main one is cut to it",
         "propeller",
         {{"propDampCoef1", {"2"}}},
         1,
         1,
         1,
         1,
         1,
         -1},
        {"a negative limit coefficient becomes 0", "propeller", {{"propDampCoef1", {"-1"}}}, 1, 0, 1, 1, 1, -1},
        {"y and z follow x unless set",
         "mainrotor",
         {{"xRotDampCoef", {"3"}}, {"zRotDampCoef", {"2"}}},
         1,
         1,
         3,
         3,
         2,
         -1},
        {"the rate limit is kept as degrees times pi over 360",
         "propeller",
         {{"dampRotDegSec", {"360"}}},
         1,
         1,
         1,
         1,
         1,
         pi},
        {"a tail rotor gets no damping whatever its section says",
         "tailrotor",
         {{"propDampCoef", {"5"}}, {"propDampCoef1", {"4"}}},
         0,
         0,
         1,
         1,
         1,
         -1},
        {"a dummy (typed as a surface) gets none either", "liftsurface", {{"propDampCoef", {"5"}}}, 0, 0, 1, 1, 1, -1},
    };
    for (const Row& row : rows) {
        // No step is run in this test, so the propellers of earlier rows may stay on the body.
        const TestProp& part = prop(row.lines, nullptr, pf::Quat::identity(), row.type);
        EXPECT_FLOAT_EQ(part.propDampCoef, row.coef) << row.why;
        EXPECT_FLOAT_EQ(part.propDampCoef1, row.coef1) << row.why;
        EXPECT_FLOAT_EQ(part.xRotDampCoef, row.x) << row.why;
        EXPECT_FLOAT_EQ(part.yRotDampCoef, row.y) << row.why;
        EXPECT_FLOAT_EQ(part.zRotDampCoef, row.z) << row.why;
        EXPECT_FLOAT_EQ(part.dampRotRS, row.rotRS) << row.why;
    }
}

TEST_F(PhysicsPropTest, ADummyTakesItsNameAsRenderGroupAndAppliesNothing) {
    // The dummy gets a turning drive with torque, so that zero loads come from its being a dummy
    // and not from want of a drive.
    FixedDrive drive;
    drive.rpm = 5000;
    drive.torque = 2;
    TestProp& dummy = prop({}, &drive, pf::Quat::identity(), "liftsurface", ParamsRecord::T_DUMMYPROP);
    EXPECT_TRUE(dummy.isDummy);
    EXPECT_EQ(dummy.renderGroupName, "prop1");
    sim.step();
    const auto [force, torque] = stepLoads();
    EXPECT_EQ(dummy.propThrust, 0.0f);
    expectVecNear(force, Vec3::zero(), 1e-4f, "no force");
    expectVecNear(torque, Vec3::zero(), 1e-6f, "no torque");
}

TEST_F(PhysicsPropTest, BindsItsMotorsAndInputsByNameAndType) {
    // The motors overlap on purpose: two share the name "engine" and two share the type "motor". A
    // match on the name alone or the type alone could therefore pick the wrong one.
    SimMotor main{"motor", "engine"};
    SimMotor plane{"motor", "planeEngine"};
    SimMotor otherType{"gyro", "engine"};
    ValueSource aile{"receiver", "rx1"};
    ValueSource elev{"servo", "elev"};
    ValueSource wrongType{"servo", "rx1"};
    TestProp& part = prop({{"inputMotorName", {"engine", "planeEngine"}},
                           {"inputMotorType", {"motor"}},
                           {"inputAileName", {"rx1"}},
                           {"inputAileType", {"receiver"}},
                           {"inputElevName", {"elev"}},
                           {"inputElevType", {"servo"}}});
    // The first motor name fills the main slot and the second the plane slot. The section gives a
    // single type, which has to serve for both names.
    part.findGearBoxPart(ControlSources{{&main, &plane, &otherType}});
    part.findControllingPart(ControlSources{{&aile, &wrongType}});
    // Inputs arrive in two calls, and this one holds no aileron source. The aileron found by the
    // call before has to survive it.
    part.findControllingPart(ControlSources{{&elev}});
    EXPECT_EQ(part.controllingPartGearBox0.get(), static_cast<GearBoxInterface*>(&main));
    EXPECT_EQ(part.controllingPartGearBox1.get(), static_cast<GearBoxInterface*>(&plane));
    EXPECT_EQ(part.controllingPartAile.get(), &aile);
    EXPECT_EQ(part.controllingPartElev.get(), &elev);
    // No drive before the first frame; a model that cannot change shape then uses the main drive.
    EXPECT_EQ(part.controllingPartGearBox.get(), nullptr);
    sim.step();
    EXPECT_EQ(part.controllingPartGearBox.get(), static_cast<GearBoxInterface*>(&main));
}

TEST_F(PhysicsPropTest, DebugLevelOneLogsTheSetUpAndThrustLinesAndLevelZeroNothing) {
    SimMotor motor{"motor", "engine"};
    for (const char* level : {"1", "0"}) {
        // A capture per pass starts the counts at zero, so the quiet pass does not see the lines
        // of the first one.
        const pf::LogCapture log;
        TestProp& part = prop({{"debug", {level}}, {"inputMotorName", {"engine"}}, {"inputMotorType", {"motor"}}});
        part.findGearBoxPart(ControlSources{{&motor}});
        sim.step();
        const int expected = level[0] == '1' ? 1 : 0;
        EXPECT_EQ(log.count("PhysicsProp: Init prop1"), expected) << level;
        EXPECT_EQ(log.count("PhysicsProp: findGearBoxPart: FOUND! name=prop1 propeller cpart name,type=engine motor"),
                  expected)
            << level;
        EXPECT_EQ(log.count("prop1 pitch="), expected) << level;
        // Left in place, the level 1 propeller would go on writing its thrust line during the
        // level 0 pass.
        sim.engine.destroyImmediate(part.node());
    }
}

// --- thrust and torque --------------------------------------------------------------------------------

TEST_F(PhysicsPropTest, ThrustAlongTheNodesUpGrowsWithTheMotorsSpeed) {
    ParamsRecord motorRecord;
    SimMotor motor{"motor", "engine"};
    motor.setPr(&motorRecord);
    motor.Start();
    ValueSource throttle{"receiver", "rx1"};
    motor.setControllingPart(&throttle);
    // Turned so the thrust axis points along world -x.
    const pf::Quat sideways = pf::Quat::angleAxis(90, Vec3(0, 0, 1));
    TestProp& part = prop({{"inputMotorName", {"engine"}}, {"inputMotorType", {"motor"}}}, nullptr, sideways);
    part.findGearBoxPart(ControlSources{{&motor}});
    const Vec3 axis = part.node().up();
    // Starting from 0 makes the first throttle setting prove that speed and thrust are positive,
    // and each later one that they grew.
    float lastRpm = 0;
    float lastThrust = 0;
    for (float stick : {-0.4f, 0.2f, 1.0f}) {
        throttle.value = stick;
        // The speed builds up over time, so many steps are run at each setting before the loads
        // are read.
        for (int i = 0; i < 300; ++i) {
            // The motor is a local object that the engine does not know, so the test steps it by
            // hand. It goes before the simulation so that the propeller reads this step's motor
            // speed.
            motor.physicsStep(sim.dt());
            sim.step();
        }
        still();
        motor.physicsStep(sim.dt());
        const auto [force, torque] = stepLoads();
        const std::string why = "throttle " + std::to_string(stick);
        EXPECT_GT(part.propRPM, lastRpm) << why;
        EXPECT_GT(part.propThrust, lastThrust) << why;
        // The expected thrust comes from the part's own speed, airspeed and blade data. This
        // checks that the part hands the right values to the calculator, not the calculator's
        // formula.
        const float expected = PropCalc::getPropThrustNt(part.propDiamInch, part.propPitchDegree, part.propRPM, 1,
                                                         part.frontalSpeedMs, part.af);
        EXPECT_NEAR(part.propThrust, expected, 1e-4f * std::fabs(expected) + 1e-6f) << why;
        expectVecNear(force, axis * part.propThrust, 0.02f * part.propThrust + 1e-3f, why + ": along the axis");
        lastRpm = part.propRPM;
        lastThrust = part.propThrust;
    }
}

TEST_F(PhysicsPropTest, TheTorqueReactionIsACoupleAboutTheThrustAxis) {
    // The last field holds the factor as well as the sign. With a motor torque of 0.5 the first
    // row expects -0.3 x 0.5 = -0.15 about y, the second +0.15 and the third -0.3.
    struct Row {
        const char* why;
        float direction;
        float torqCoef;
        float sign;
    };
    const Row rows[] = {
        {"direction 1", 1, 1, 1},
        {"direction 0 turns the other way", 0, 1, -1},
        {"the torque factor scales it", 1, 2, 2},
    };
    FixedDrive drive;
    drive.rpm = 3000;
    drive.torque = 0.5f;
    for (const Row& row : rows) {
        // Precession is switched off so that the torque reaction is the only couple on the body.
        TestProp& part = prop({{"propDirection", {std::to_string(row.direction)}},
                               {"propTorqCoef", {std::to_string(row.torqCoef)}},
                               {"propPrecessionForce", {"0"}}},
                              &drive);
        sim.step();  // the first frame chooses the drive
        still();
        const auto [force, torque] = stepLoads();
        // Forces of -/+0.5 coef t across 0.6 m about +y: a torque of 0.3 coef t about -y.
        expectVecNear(torque, {0, -0.3f * row.sign * drive.torque, 0}, 2e-3f, row.why);
        EXPECT_GT(part.propThrust, 0.0f) << row.why;
        // The two reaction forces are equal and opposite, so they cancel in the sum and leave the
        // thrust as the net force.
        expectVecNear(force, {0, part.propThrust, 0}, 0.01f * part.propThrust, std::string(row.why) + ": net force");
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropTest, WithPropVer1TheReactionIsATenthOfTheThrustWhileTheMotorGivesTorque) {
    FixedDrive drive;
    drive.rpm = 4000;
    // In this mode the motor's torque is tested as a switch. With 0.5 the reaction is worked out
    // from the thrust, and with 0 there is none although the propeller still pulls.
    for (float motorTorque : {0.5f, 0.0f}) {
        drive.torque = motorTorque;
        TestProp& part = prop({{"propVer", {"1"}}, {"propPrecessionForce", {"0"}}}, &drive);
        sim.step();
        still();
        const auto [force, torque] = stepLoads();
        ASSERT_GT(part.propThrust, 0.0f);
        // Direction 0: t = -0.1 thrust, a torque of -0.3 t about y.
        const float expected = motorTorque != 0 ? 0.03f * part.propThrust : 0.0f;
        EXPECT_NEAR(torque.y, expected, 0.02f * std::fabs(expected) + 1e-5f) << "motor torque " << motorTorque;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropTest, TranslationalLiftAndBrokenPartsChangeTheThrust) {
    // The gain is the squared speed across the disc over 10, times the coefficient 0.5. At 2 m/s
    // that is 4 / 10 x 0.5 = 0.2, a factor of 1.2. At 4 m/s it would be 1.6 x 0.5 = 0.8, which is
    // over the cap and gives 1.5.
    struct Row {
        const char* why;
        Vec3 wind;  // across the disc: no change of the axial speed
        float mainRotorCrash;
        float propCrash;
        float rpm;     // the speed the propeller is left with
        float factor;  // thrust against the same propeller without translational lift
    };
    const Row rows[] = {
        {"2 m/s across: the squared speed 4 of 10 gives 20 %", {2, 0, 0}, 0, 0, 5000, 1.2f},
        {"4 m/s across: capped at 50 %", {0, 0, 4}, 0, 0, 5000, 1.5f},
        {"main rotor broken: every propeller idles at 30 rpm without thrust", {}, 1, 0, 30, 0},
        {"propeller broken: stopped", {}, 0, 1, 0, 0},
    };
    FixedDrive drive;
    drive.rpm = 5000;
    for (const Row& row : rows) {
        owner->wind = std::make_shared<SteadyWind>(row.wind);
        // The general crash value is non-zero as soon as either part is broken, and 0 in the wind
        // rows, where the model is whole.
        owner->modelCrash = row.mainRotorCrash + row.propCrash;
        owner->mainRotorCrash = row.mainRotorCrash;
        owner->propCrash = row.propCrash;
        const Lines common = {{"propPrecessionForce", {"0"}}};
        Lines lifted = common;
        lifted.push_back({"translationalThrustCoef", {"0.5"}});
        TestProp& part = prop(lifted, &drive);
        // The reference shares the body, drive, wind and crash state and differs in the lift key
        // alone, so the ratio of the two thrusts is the translational gain by itself.
        TestProp& reference = prop(common, &drive);
        // The first step chooses the drive and gives the propeller a position to measure from.
        // Stopping the body again before the second keeps the motion won in the first out of the
        // airspeed.
        still();
        sim.step();
        still();
        sim.step();
        EXPECT_EQ(part.propRPM, row.rpm) << row.why;
        // Breakage takes the reference's thrust away too, so these rows have no ratio to form and
        // are checked against 0 directly.
        if (row.factor == 0) {
            EXPECT_EQ(part.propThrust, 0.0f) << row.why;
        } else {
            ASSERT_GT(reference.propThrust, 0.0f) << row.why;
            EXPECT_NEAR(part.propThrust / reference.propThrust, row.factor, 1e-3f) << row.why;
        }
        sim.engine.destroyImmediate(part.node());
        sim.engine.destroyImmediate(reference.node());
    }
}

TEST_F(PhysicsPropTest, AirspeedAlongTheAxisReducesThrustAsTheCalculatorSays) {
    FixedDrive drive;
    drive.rpm = 6000;
    // Infinity lets the first airspeed pass the check that thrust falls from row to row.
    float lastThrust = std::numeric_limits<float>::infinity();
    for (float airspeed : {0.0f, 5.0f, 10.0f}) {
        // Wind is added to the node's own motion, so on a body held still a wind along +y reads as
        // the same airspeed along the thrust axis.
        owner->wind = std::make_shared<SteadyWind>(Vec3(0, airspeed, 0));
        TestProp& part = prop({}, &drive);
        still();
        sim.step();
        still();
        sim.step();
        const std::string why = "airspeed " + std::to_string(airspeed);
        EXPECT_NEAR(part.frontalSpeedMs, airspeed, 0.01f) << why;
        const float expected =
            PropCalc::getPropThrustNt(part.propDiamInch, part.propPitchDegree, 6000, 1, part.frontalSpeedMs, part.af);
        EXPECT_NEAR(part.propThrust, expected, 1e-4f * std::fabs(expected)) << why;
        EXPECT_LT(part.propThrust, lastThrust) << why;
        lastThrust = part.propThrust;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropTest, TheFirstStepHasNoSpeedWhereverTheNodeIs) {
    owner->wind = std::make_shared<SteadyWind>(Vec3(3, 4, 0));
    body->setPosition({300, 50, -200});
    TestProp& part = prop({});
    // The step is called directly, so nothing but the test moves the body between the two calls.
    // Even the 5 m/s wind must not show in this first one.
    part.physicsStep(0.01f);
    EXPECT_EQ(part.worldSpeedVect, Vec3::zero());
    EXPECT_EQ(part.frontalSpeedMs, 0.0f);
    EXPECT_EQ(part.ptOld, part.node().position());
    // The next step takes the move over the step plus the wind.
    body->setPosition({300.1f, 50, -200});
    // The move of 0.1 m in 0.01 s is 10 m/s along x, and the wind adds 3 to it. Floats near 300
    // lie about 0.00003 m apart, which makes an error of some 0.003 m/s, well inside the
    // tolerance.
    part.physicsStep(0.01f);
    expectVecNear(part.worldSpeedVect, {13, 4, 0}, 0.05f, "moved 0.1 m in 0.01 s, wind (3, 4, 0)");
}

TEST_F(PhysicsPropTest, ABoatScrewWorksByItsDepthInTheWater) {
    pf::Node& water = sim.engine.createNode("Water");
    water.setPosition({0, 45, 0});  // top surface at y = 50
    water.setLayer(ModelControl::LAYER_WATER_COLLIDER);
    auto& volume = water.addComponent<pf::BoxCollider>();
    volume.setSize({100, 10, 100});
    // As a trigger the volume marks where the water is without pushing the body, so the screw
    // alone moves it.
    volume.setTrigger(true);
    // The factor is the depth over the working depth, at most 1, times waterCoef 100. At y = 49.95
    // the screw is 0.05 m deep, and 0.05 / 0.1 x 100 = 50. At 0.2 m the share would be 2 and stops
    // at 1, giving 100. A working depth of 0 gives 0 instead of a division by zero.
    struct Row {
        const char* why;
        float y;
        float waterDist;
        float factor;
    };
    const Row rows[] = {
        {"half the working depth", 49.95f, 0.1f, 50},
        {"deeper than the working depth", 49.8f, 0.1f, 100},
        {"above the surface", 50.3f, 0.1f, 0},
        {"no working depth", 49.8f, 0.0f, 0},
    };
    FixedDrive drive;
    drive.rpm = 4000;
    // Without motor torque there is no reaction couple to tip the body, so the thrust stays along
    // y and can be compared with force.y.
    drive.torque = 0;
    // The same screw in air, for the reference thrust and torque.
    TestProp& air = prop({{"propPrecessionForce", {"0"}}}, &drive);
    sim.step();
    sim.step();
    const float airThrust = air.propThrust;
    const float airTorque = air.propTorque;
    ASSERT_GT(airThrust, 0.0f);
    // The air propeller has to go before the rows start, or its thrust would be counted in the
    // force measured for the screw.
    sim.engine.destroyImmediate(air.node());
    for (const Row& row : rows) {
        body->setPosition({0, row.y, 0});
        still();
        TestProp& screw = prop({{"transformType", {"3"}},
                                {"waterDist", {std::to_string(row.waterDist)}},
                                {"waterCoef", {"100"}},
                                {"propPrecessionForce", {"0"}}},
                               &drive);
        sim.step();
        // With up to 100 times the air thrust, a single step is enough to shift the body.
        body->setPosition({0, row.y, 0});  // back to the depth the row names
        still();
        const auto [force, torque] = stepLoads();
        EXPECT_NEAR(screw.waterCoef1, row.factor, 0.02f * row.factor + 1e-4f) << row.why;
        EXPECT_NEAR(screw.propThrust, row.factor * airThrust, 0.02f * row.factor * airThrust + 1e-5f) << row.why;
        EXPECT_NEAR(screw.propTorque, row.factor * airTorque, 0.02f * std::fabs(row.factor * airTorque) + 1e-6f)
            << row.why;
        EXPECT_NEAR(force.y, screw.propThrust, 0.02f * screw.propThrust + 1e-3f) << row.why;
        sim.engine.destroyImmediate(screw.node());
    }
}

TEST_F(PhysicsPropTest, GroundEffectGrowsThrustNearTheGroundWhileUpright) {
    FixedDrive drive;
    drive.rpm = 5000;
    // The gain is 30 % up to 0.15 m and falls in a straight line to nothing at 0.45 m, so 0.30 m,
    // half way, gives 15 %. Upside down counts like upright, while a tilt of 45 degrees loses the
    // whole gain.
    struct Row {
        const char* why;
        float height;  // m over the ground level
        float tiltDeg;
        float factor;
    };
    const Row rows[] = {
        {"at the reach", 0.15f, 0, 1.3f},          {"below the reach", 0.05f, 0, 1.3f},   {"half way", 0.30f, 0, 1.15f},
        {"three times the reach", 0.45f, 0, 1.0f}, {"tilted 45 degrees", 0.1f, 45, 1.0f}, {"inverted", 0.1f, 180, 1.3f},
    };
    for (const Row& row : rows) {
        owner->groundLevel = 50 - row.height;
        body->setPosition({0, 50, 0});
        still();
        const pf::Quat tilt = pf::Quat::angleAxis(row.tiltDeg, Vec3(1, 0, 0));
        TestProp& part = prop({{"propPrecessionForce", {"0"}}}, &drive, tilt);
        // Setting groundDistanceCoef to 0 turns the ground effect off. Drive, height and tilt are
        // the same as for the tested propeller, so the ratio shows the gain alone.
        TestProp& reference = prop({{"propPrecessionForce", {"0"}}, {"groundDistanceCoef", {"0"}}}, &drive, tilt);
        sim.step();
        body->setPosition({0, 50, 0});
        still();
        sim.step();
        ASSERT_GT(std::fabs(reference.propThrust), 0.0f) << row.why;
        EXPECT_NEAR(part.propThrust / reference.propThrust, row.factor, 1e-3f) << row.why;
        sim.engine.destroyImmediate(part.node());
        sim.engine.destroyImmediate(reference.node());
    }
}

// --- damping ------------------------------------------------------------------------------------------

TEST_F(PhysicsPropTest, DampingOpposesRotationAndFadesByItsRamps) {
    // The damping factor slides from the main coefficient to the limit one as the ramp fills. With
    // 1 and 0.2 over 10 m/s, a speed of 5 gives 1 - 0.8 x 0.5 = 0.6, and 12 is past the end and
    // gives 0.2. At 0.6, a spin of 0.5 rad/s about x meets a torque of -0.3.
    struct Row {
        const char* why;
        Lines lines;
        Vec3 velocity;
        float adjustment;
        float engine;  // the model's engine speed fraction
        float elev;    // elevator channel
        float d;       // the damping factor the ramps give
        bool zDamped;
    };
    const Lines ramp10 = {{"propDampCoef", {"1"}}, {"propDampCoef1", {"0.2"}}, {"dampSpeedMS", {"10"}}};
    const Row rows[] = {
        {"defaults", {}, {}, 1, 1, 0, 1, true},
        {"half the speed ramp: half way", ramp10, {5, 0, 0}, 1, 1, 0, 0.6f, true},
        {"at the speed ramp's end: the limit coefficient", ramp10, {12, 0, 0}, 1, 1, 0, 0.2f, true},
        {"a ramp limit of 0", {{"propDampCoef1", {"0.3"}}, {"dampVertDeg", {"0"}}}, {}, 1, 1, 0, 0.3f, true},
        {"the panels' factor scales it", {}, {}, 0.5f, 1, 0, 0.5f, true},
        {"a negative factor switches it off", {}, {}, -1, 1, 0, 0, true},
        {"engines at rest give none", {}, {}, 1, 0, 0, 0, true},
        {"half engine speed, half the forces", {}, {}, 1, 0.5f, 0, 1, true},
        {"full elevator removes the z damping", {}, {}, 1, 1, -1, 1, false},
    };
    ValueSource elevator{"servo", "elev"};
    const Vec3 spin{0.5f, -0.3f, 0.2f};
    for (const Row& row : rows) {
        Lines lines = row.lines;
        lines.push_back({"propPrecessionForce", {"0"}});
        // No drive is given, so the propeller stays at rest and makes no thrust. Damping still
        // works, because it goes by the model's engine speed and not by the propeller's own.
        TestProp& part = prop(lines);
        part.setPropDampingAdjustment(row.adjustment);
        part.controllingPartElev.set(&elevator);
        elevator.value = row.elev;
        // Set in each row right before the measured step, since a propeller that sounds writes its
        // own speed, here 0, over this value in the frame step.
        owner->rpm = row.engine;
        // This has to come before the velocities are set, as it would wipe them out afterwards.
        still();
        body->setVelocity(row.velocity);
        body->setAngularVelocity(spin);
        const auto [force, torque] = stepLoads();
        // Each couple of forces f across 2 m: a torque of -D w E on every axis.
        const float k = row.d * row.engine;
        const Vec3 expected{-k * spin.x, -k * spin.y, row.zDamped ? -k * spin.z : 0.0f};
        expectVecNear(torque, expected, 2e-3f * spin.magnitude() + 1e-5f, row.why);
        expectVecNear(force, Vec3::zero(), 1e-3f, std::string(row.why) + ": couples only");
        sim.engine.destroyImmediate(part.node());
    }
}

// --- gyroscopic forces --------------------------------------------------------------------------------

TEST_F(PhysicsPropTest, GyroscopicForcesPrecessOrStabiliseInTheirSense) {
    // The sign of the strength picks the mode: above 0 precesses, below 0 stabilises and 0 does
    // nothing. Precession takes the z turn from the body in world axes and the y turn from the
    // model's local rate; stabilising takes both from the local rate.
    struct Row {
        const char* why;
        float strength;   // propPrecessionForce
        Vec3 bodySpin;    // rad/s, world
        Vec3 modelLocal;  // rad/s, the model's local angular velocity
        Vec3 torqueDir;   // expected torque per unit 2 g rate / limit (rate in degrees per second)
    };
    const float limit = PhysicsProp::kGyroDegSecLimit;
    const Row rows[] = {
        {"precession: a turn about world z tips about the node's x", 0.2f, {0, 0, 1}, {}, {1, 0, 0}},
        {"precession: a turn about the model's y tips about the node's -z", 0.2f, {}, {0, 1, 0}, {0, 0, -1}},
        {"precession: a world z rate past the limit counts as 0", 0.2f, {0, 0, 200}, {}, {0, 0, 0}},
        {"stabilising: a turn about the model's z is opposed", -0.2f, {}, {0, 0, 1}, {0, 0, -1}},
        {"stabilising: a turn about the model's y tips about the node's -x", -0.2f, {}, {0, 1, 0}, {-1, 0, 0}},
        {"none at 0", 0.0f, {}, {0, 1, 1}, {0, 0, 0}},
    };
    FixedDrive drive;
    drive.rpm = 3000;  // half of the default full speed
    for (const Row& row : rows) {
        // Damping is set to 0 because it would oppose the same body spin and mix with the
        // gyroscopic couple.
        TestProp& part =
            prop({{"propPrecessionForce", {std::to_string(row.strength)}}, {"propDampCoef", {"0"}}}, &drive);
        sim.step();  // the first frame chooses the drive
        // The model's local rate is a field apart from the body's spin, so a row can feed one and
        // leave the other at 0.
        owner->localAngularVelocity = row.modelLocal;
        still();
        body->setAngularVelocity(row.bodySpin);
        const auto [force, torque] = stepLoads();
        // The strength is scaled by the speed fraction, 3000 / 6000 = 0.5, so 0.2 counts as 0.1.
        const float g = 0.5f * std::fabs(row.strength);
        // A row sets only one of the two vectors, so the sum is the size of that one: 1 rad/s
        // becomes 57.3 degrees per second.
        const float rate = (row.bodySpin.magnitude() + row.modelLocal.magnitude()) * kDegPerRad;
        const Vec3 expected = row.torqueDir * (2 * g * rate / limit);
        // The body's own spin stays; only the change by the forces is measured.
        expectVecNear(torque, expected, 0.02f * expected.magnitude() + 1e-5f, row.why);
        sim.engine.destroyImmediate(part.node());
    }
}

// --- guards -------------------------------------------------------------------------------------------

TEST_F(PhysicsPropTest, AStepWithoutLengthIsSkippedAndLoggedOnce) {
    FixedDrive drive;
    drive.rpm = 3000;
    TestProp& part = prop({}, &drive);
    // No frame has run to choose the drive, so it is put in place by hand. A speed of 0 afterwards
    // then means that the step was skipped, not that there was nothing to turn it.
    part.controllingPartGearBox.set(&drive);
    const pf::LogCapture log;
    for (float dt : {0.0f, -0.01f, kNaN}) part.physicsStep(dt);
    EXPECT_EQ(part.propRPM, 0.0f);
    // The start marker has to survive skipped steps, so that the first step with a proper length
    // still counts as the first.
    EXPECT_EQ(part.ptOld, Vec3(999, 0, 0));
    EXPECT_EQ(log.count("without a finite length"), 1);
}

TEST_F(PhysicsPropTest, NonFiniteDriveSpeedsAndForcesNeverReachTheBody) {
    // Each row spoils one input and leaves the others usable, so a failure points to the guard for
    // that input. The message column is checked only where a message is expected.
    struct Row {
        const char* why;
        Lines lines;
        float rpm;
        float engine;
        float turning;       // the speed the propeller is left with
        const char* logged;  // null: nothing logged
    };
    const Row rows[] = {
        {"a drive speed that is not a number", {}, kNaN, 0, 0, "not a number"},
        {"an infinite drive speed becomes 0", {}, kInf, 0, 0, nullptr},
        {"a propeller without a diameter near the ground",
         {{"propDiamInch", {"0"}}, {"propPrecessionForce", {"0"}}},
         5000,
         0,
         5000,
         nullptr},
        {"an infinite engine speed makes the damping not finite", {}, 0, kInf, 0, "not finite"},
    };
    for (const Row& row : rows) {
        FixedDrive drive;
        drive.rpm = row.rpm;
        owner->rpm = row.engine;
        // Ground just below the body brings the ground effect into the calculation, which the row
        // without a diameter depends on.
        owner->groundLevel = 49.9f;
        TestProp& part = prop(row.lines, &drive);
        const pf::LogCapture log;
        sim.step();
        still();
        // The spin gives the damping something to act on, so that the row with an infinite engine
        // speed reaches the damping forces.
        body->setAngularVelocity({0.1f, 0.1f, 0.1f});
        const auto [force, torque] = stepLoads();
        // One more step after the measurement would carry a bad force into the position and spin
        // that are checked below.
        sim.step();
        expectVecNear(force, Vec3::zero(), 1e-4f, row.why);
        expectVecNear(torque, Vec3::zero(), 1e-6f, row.why);
        EXPECT_TRUE(std::isfinite(body->position().x) && std::isfinite(body->angularVelocity().y)) << row.why;
        EXPECT_EQ(part.propRPM, row.turning) << row.why;
        EXPECT_TRUE(std::isfinite(part.propTorque) && std::isfinite(part.propHP)) << row.why;
        if (row.logged != nullptr) {
            // The drive that is not a number is read again in later steps, so a count of 1 also
            // shows that the message is not repeated.
            EXPECT_EQ(log.count(row.logged), 1) << row.why;
        }
        sim.engine.destroyImmediate(part.node());
    }
}

}  // namespace
}  // namespace rcsim

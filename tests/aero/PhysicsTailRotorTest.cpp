#include "aero/PhysicsTailRotor.h"

#include "PropTestRig.h"

#include "aero/PropCalc.h"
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
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using test::FixedDrive;
using test::Lines;
using test::ValueSource;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rotor tests' body (see PropTestRig.h) with tail rotors of their own sections on it.
class PhysicsTailRotorTest : public test::PropBodyTest {
protected:
    /// A rotor of the given section on a child node of the body at a local pose, driven by drive (may be
    /// null) and fed by its pitch input (may be null). Gyroscopic forces are off unless the section sets them.
    PhysicsTailRotor& rotor(Lines lines, GearBoxInterface* drive, ControlDataInterface* pitch = nullptr,
                            const Vec3& position = Vec3::zero(), const pf::Quat& rotation = pf::Quat::identity(),
                            const char* type = "tailrotor") {
        lines.insert(lines.begin(), {"propPrecessionForce", {"0"}});
        pf::Node& carrier = sim.engine.createNode("Rotor", &body->node());
        carrier.setLocalPosition(position);
        carrier.setLocalRotation(rotation);
        auto& part = carrier.addComponent<PhysicsTailRotor>();
        part.setName("tail1");
        part.setType(type);
        part.setPr(&record(lines, ParamsRecord::T_TAILROTOR));
        part.setMctx(owner);
        part.Init();
        part.controllingPartGearBox0.set(drive);
        if (pitch != nullptr) part.controllingPartPitch.set(pitch);
        return part;
    }
};

TEST_F(PhysicsTailRotorTest, InitReadsThePitchInputAfterThePropellersKeys) {
    struct Row {
        const char* why;
        Lines lines;
        float channel;
        const char* name;
        const char* type;
        float diam;
    };
    const Row rows[] = {
        {"defaults", {}, 1, "none", "none", 12},
        {"set",
         {{"inputPitchChanel", {"6"}},
          {"inputPitchName", {"gyro1", "other"}},
          {"inputPitchType", {"gyro"}},
          {"propDiamInch", {"5"}}},
         6,
         "gyro1",
         "gyro",
         5},
    };
    for (const Row& row : rows) {
        const PhysicsTailRotor& part = rotor(row.lines, nullptr);
        EXPECT_EQ(part.inputPitchChanel, row.channel) << row.why;
        EXPECT_EQ(part.inputPitchName, row.name) << row.why;
        EXPECT_EQ(part.inputPitchType, row.type) << row.why;
        EXPECT_EQ(part.propDiamInch, row.diam) << row.why;
        EXPECT_EQ(part.propDampCoef, 0.0f) << row.why << ": a tail rotor gets no damping";
    }
}

TEST_F(PhysicsTailRotorTest, ThePitchInputIsTheFirstPartOfAListWithItsNameAndType) {
    ValueSource wrongType{"servo", "pitch"};
    ValueSource first{"gyro", "pitch"};
    ValueSource second{"gyro", "pitch"};
    ValueSource aile{"receiver", "rx1"};
    PhysicsTailRotor& part = rotor({{"inputPitchName", {"pitch"}},
                                    {"inputPitchType", {"gyro"}},
                                    {"inputAileName", {"rx1"}},
                                    {"inputAileType", {"receiver"}}},
                                   nullptr);
    part.findControllingPart(std::nullopt);
    EXPECT_FALSE(part.controllingPartPitch);
    part.findControllingPart(ControlSources{{&wrongType, &aile}});
    EXPECT_FALSE(part.controllingPartPitch);
    EXPECT_EQ(part.controllingPartAile.get(), &aile);  // the propeller's binding still runs
    part.findControllingPart(ControlSources{{&first, &second}});
    EXPECT_EQ(part.controllingPartPitch.get(), &first);
}

// The blade angle runs from the minimum at channel -1 to the maximum at +1, read from the pitch channel.
TEST_F(PhysicsTailRotorTest, ThePitchChannelSetsTheBladeAngleBetweenItsLimits) {
    struct Row {
        const char* why;
        Lines lines;
        float value;
        float degree;
    };
    const Lines range = {{"propPitchDegreeMin", {"-4"}}, {"propPitchDegreeMax", {"20"}}};
    const Row rows[] = {
        {"-1 gives the minimum", {}, -1, -16},  {"0 gives the middle", {}, 0, 0},
        {"+1 gives the maximum", {}, 1, 16},    {"half way up", {}, 0.5f, 8},
        {"an uneven range, -1", range, -1, -4}, {"an uneven range, 0", range, 0, 8},
        {"an uneven range, +1", range, 1, 20},  {"a value that is not a number counts as 0", range, kNaN, 8},
    };
    for (const Row& row : rows) {
        ValueSource pitch{"servo", "pitch"};
        pitch.value = row.value;
        Lines lines = row.lines;
        lines.push_back({"inputPitchChanel", {"6"}});
        PhysicsTailRotor& part = rotor(lines, nullptr, &pitch);
        sim.step();
        EXPECT_FLOAT_EQ(part.propPitchDegree, row.degree) << row.why;
        EXPECT_EQ(pitch.asked, 6.0f) << row.why;
        EXPECT_TRUE(std::isfinite(part.pitchControl)) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsTailRotorTest, WithoutAPitchInputTheBladeAngleIsTheMiddleOfItsRange) {
    PhysicsTailRotor& part = rotor({{"propPitchDegreeMin", {"-2"}}, {"propPitchDegreeMax", {"10"}}}, nullptr);
    EXPECT_EQ(part.propPitchDegree, 6.0f);  // the propeller's default until the first step
    sim.step();
    EXPECT_EQ(part.pitchControl, 0.0f);
    EXPECT_FLOAT_EQ(part.propPitchDegree, 4);
}

// The thrust of a step comes from the blade angle the last step set: the angle lags its channel by a step.
TEST_F(PhysicsTailRotorTest, TheBladeAngleLagsItsChannelByOneStep) {
    FixedDrive drive;
    drive.rpm = 5000;
    ValueSource pitch{"servo", "pitch"};
    PhysicsTailRotor& part = rotor({}, &drive, &pitch);
    sim.step();  // the first frame chooses the drive
    const float channels[] = {1, -0.5f, 0.25f};
    float lastDegree = part.propPitchDegree;
    for (float channel : channels) {
        pitch.value = channel;
        home();
        sim.step();
        const float expected =
            PropCalc::getPropThrustNt(part.propDiamInch, lastDegree, part.propRPM, 1, part.frontalSpeedMs, part.af);
        EXPECT_NEAR(part.propThrust, expected, 1e-4f * std::fabs(expected) + 1e-6f) << "channel " << channel;
        EXPECT_FLOAT_EQ(part.propPitchDegree, 16 * channel) << "channel " << channel;
        lastDegree = part.propPitchDegree;
    }
}

TEST_F(PhysicsTailRotorTest, ADummyRotorKeepsItsBladeAngle) {
    ValueSource pitch{"servo", "pitch"};
    pitch.value = 1;
    PhysicsTailRotor& part = rotor({}, nullptr, &pitch);
    records.back()->pType = ParamsRecord::T_DUMMYPROP;
    sim.step();
    EXPECT_EQ(part.propPitchDegree, 6.0f);
    EXPECT_EQ(part.pitchControl, 0.0f);
}

TEST_F(PhysicsTailRotorTest, DebugLinesFollowTheLevel) {
    ValueSource pitch{"gyro", "g1"};
    for (const char* level : {"2", "0"}) {
        const pf::LogCapture log;
        PhysicsTailRotor& part =
            rotor({{"debug", {level}}, {"inputPitchName", {"g1"}}, {"inputPitchType", {"gyro"}}}, nullptr);
        part.findControllingPart(ControlSources{{&pitch}});
        sim.step();
        const int expected = level[0] == '2' ? 1 : 0;
        EXPECT_EQ(log.count("PhysicsTailRotor: Init tail1"), expected) << level;
        EXPECT_EQ(log.count("PhysicsTailRotor: findControllingPart: tail1 looks for g1 gyro"), expected) << level;
        EXPECT_EQ(log.count("tail rotor control found: tr name=tail1 inputPitchName=g1 inputPitchType=gyro"), expected)
            << level;
        EXPECT_EQ(log.count("tail rotor name=tail1 pitchControl=0"), expected) << level;
        EXPECT_EQ(log.count("tail rotor name=tail1 propPitchDegree=0 inputPitchName=g1 inputPitchType=gyro"), expected)
            << level;
        sim.engine.destroyImmediate(part.node());
    }
}

// A main rotor's torque reaction yaws the body; a tail rotor on a boom behind it, its thrust axis across the
// boom, yaws it back with one sign of its pitch channel and further with the other, and not at all at the
// middle of its range.
TEST_F(PhysicsTailRotorTest, OnABodyTheTailRotorCountersTheMainRotorsTorqueInItsPitchsSense) {
    FixedDrive mainDrive;
    mainDrive.rpm = 1500;
    mainDrive.torque = 2;
    FixedDrive tailDrive;
    tailDrive.rpm = 5000;
    ValueSource pitch{"servo", "pitch"};
    // Boom along -x; the tail rotor's thrust axis along world +z.
    const pf::Quat across = pf::Quat::angleAxis(90, Vec3(1, 0, 0));
    PhysicsTailRotor& tail = rotor({}, &tailDrive, &pitch, {-1, 0, 0}, across);
    ASSERT_NEAR(tail.node().up().z, 1, 1e-5f);
    // A rotor of fixed collective stands in for the main rotor.
    rotor({{"propPitchDegreeMin", {"8"}}, {"propPitchDegreeMax", {"8"}}}, &mainDrive);
    sim.step();  // the first frame chooses the drives

    const auto yawWith = [&](float channel) {
        pitch.value = channel;
        home();
        sim.step();  // the blade angle follows the channel one step late
        home();
        return stepLoads().second.y;
    };
    tailDrive.rpm = 0;
    const float mainOnly = yawWith(0);
    // Direction 0: a reaction torque of 0.3 x the shaft torque about +y.
    EXPECT_NEAR(mainOnly, 0.3f * mainDrive.torque, 0.01f);
    tailDrive.rpm = 5000;
    EXPECT_NEAR(yawWith(0), mainOnly, 0.01f) << "no pitch, no thrust";
    const float countered = yawWith(-0.3f);
    EXPECT_LT(tail.propThrust, 0.0f) << "a negative channel blows along the node's -y";
    const float added = yawWith(0.3f);
    EXPECT_LT(countered, mainOnly);
    EXPECT_GT(added, mainOnly);
    EXPECT_NEAR(countered - mainOnly, mainOnly - added, 0.02f * std::fabs(added - mainOnly)) << "even in its sense";
    // The thrust at a step's blade angle times the 1 m arm.
    EXPECT_NEAR(added - mainOnly, tail.propThrust, 0.02f * std::fabs(tail.propThrust) + 1e-3f);
}

}  // namespace
}  // namespace rcsim

#include "aero/PhysicsTailRotor.h"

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
using Lines = std::vector<std::pair<std::string, std::vector<std::string>>>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A drive turning at a set speed with a set shaft torque.
class FixedDrive : public GearBoxInterface {
public:
    float getNumberOfDriveshafts() const override { return 1; }
    float getDrifeshaftRPM(float /*shaft*/, float /*rMI*/, float /*appliedTorque*/, float /*fdt*/) override {
        return rpm;
    }
    float getDrifeshaftRPM(float /*shaft*/) override { return rpm; }
    float getTorque(float /*shaft*/) const override { return torque; }
    float getThrotPos() const override { return 1; }
    float rpm = 0;
    float torque = 0;
};

/// A radio part answering one value on every channel and keeping the channel it was asked for.
class ValueSource : public SimPart {
public:
    ValueSource(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
    float getControlData(float channel) const override {
        asked = channel;
        return value;
    }
    float value = 0;
    mutable float asked = 0;
};

// A model body without gravity or drag, isotropic, with a model controller that steps nothing itself.
class PhysicsTailRotorTest : public ::testing::Test {
protected:
    static constexpr float kMass = 10;
    static constexpr float kInertia = 0.01f;

    PhysicsTailRotorTest() {
        body = &sim.createBox("Model", {0, 50, 0}, {0.2f, 0.2f, 0.2f}, kMass);
        body->setUseGravity(false);
        body->setDrag(0);
        body->setAngularDrag(0);
        body->setInertiaTensor({kInertia, kInertia, kInertia});
        owner = &body->node().addComponent<ModelControl>();
        owner->body = body->handle<pf::RigidBody>();
        owner->model = body->node().handle();
        owner->groundLevel = -1000;  // far below: no ground effect
    }

    /// A rotor of the given section on a child node of the body at a local pose, driven by drive (may be
    /// null) and fed by its pitch input (may be null). Gyroscopic forces are off unless the section sets them.
    PhysicsTailRotor& rotor(Lines lines, GearBoxInterface* drive, ControlDataInterface* pitch = nullptr,
                            const Vec3& position = Vec3::zero(), const pf::Quat& rotation = pf::Quat::identity(),
                            const char* type = "tailrotor") {
        lines.insert(lines.begin(), {"propPrecessionForce", {"0"}});
        auto record = std::make_unique<ParamsRecord>();
        for (const auto& [key, values] : lines) record->ht[key] = values;
        record->pType = ParamsRecord::T_TAILROTOR;
        pf::Node& carrier = sim.engine.createNode("Rotor", &body->node());
        carrier.setLocalPosition(position);
        carrier.setLocalRotation(rotation);
        auto& part = carrier.addComponent<PhysicsTailRotor>();
        part.setName("tail1");
        part.setType(type);
        part.setPr(record.get());
        part.setMctx(owner);
        part.Init();
        part.controllingPartGearBox0.set(drive);
        if (pitch != nullptr) part.controllingPartPitch.set(pitch);
        records.push_back(std::move(record));
        return part;
    }

    /// Runs one step and gives the force (N) and torque (N·m, world) the body took in it.
    std::pair<Vec3, Vec3> stepLoads() {
        const Vec3 v0 = body->velocity();
        const Vec3 w0 = body->angularVelocity();
        sim.step();
        const float dt = sim.dt();
        return {(body->velocity() - v0) * (kMass / dt), (body->angularVelocity() - w0) * (kInertia / dt)};
    }

    void still() {
        body->setPosition({0, 50, 0});
        body->setRotation(pf::Quat::identity());
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }

    pf::test::SimTestContext sim;
    pf::RigidBody* body = nullptr;
    ModelControl* owner = nullptr;
    std::vector<std::unique_ptr<ParamsRecord>> records;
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
        still();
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
        still();
        sim.step();  // the blade angle follows the channel one step late
        still();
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

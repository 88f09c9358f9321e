/*
 * Checks how a SimMixer turns parameter keys, linked control sources and the motion of a model
 * into channel values. Data runs from a ParamsRecord through Start into the mixer's fields,
 * findControllingPart links the inputs by type and name, physicsStep samples the linked sources,
 * and getControlData mixes the result for a channel. In mode 4 the step also carries the sticks
 * through the assists (the Tmp1 values) and the gyros (the Ctl values) before the motor mix uses
 * them. Simple tests write those fields directly and skip the earlier stages. The two fixtures put
 * a ModelControl and a RigidBody on an engine node, so speed, attitude and height can be set by
 * hand.
 */
#include "radio/SimMixer.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/math/Quat.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "radio/ChannelSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Source = test::ChannelSource;
using test::recordWith;

TEST(SimMixer, StartReadsItsKeysAndKeepsDefaultsOfAbsentOrNonFiniteOnes) {
    // The record is sparse on purpose. Keys left out, such as linkRatio1 and mode1LowSpeedMPH,
    // show the defaults, while "nan" and "inf" parse as numbers but must be treated as if the key
    // were absent.
    ParamsRecord record = recordWith({{"transformType", "5"},
                                      {"input1Chanel", "3"},
                                      {"input1Name", "rx1"},
                                      {"input1Type", "receiver"},
                                      {"input2Chanel", "nan"},
                                      {"linkRatio2", "-0.5"},
                                      {"controlMode", "4"},
                                      {"mode1HighSpeedMPH", "30"},
                                      {"mode1LinkRatio", "inf"},
                                      {"inputTChanel", "13"},
                                      {"inputRName", "gy"},
                                      {"EgyroRateGain", "0.4"},
                                      {"RreverseDirection", "1"},
                                      {"autoHeightControl", "1"},
                                      {"autoDriftCtlZoneCoef", "0.3"}});
    SimMixer mixer("mixer", "quad");
    // The record has to be set before Start, which reads its values from it.
    mixer.setPr(&record);
    mixer.Start();
    EXPECT_EQ(mixer.transformType, 5.0f);
    EXPECT_EQ(mixer.input1.chanel, 3.0f);
    EXPECT_EQ(mixer.input1.name, "rx1");
    EXPECT_EQ(mixer.input1.type, "receiver");
    EXPECT_EQ(mixer.input2.chanel, 1.0f);  // not a number: default
    EXPECT_EQ(mixer.input2.name, "none");
    EXPECT_EQ(mixer.linkRatio1, 1.0f);
    EXPECT_EQ(mixer.linkRatio2, -0.5f);
    EXPECT_EQ(mixer.controlMode, 4.0f);
    EXPECT_EQ(mixer.mode1LowSpeedMPH, 0.0f);
    EXPECT_EQ(mixer.mode1HighSpeedMPH, 30.0f);
    EXPECT_EQ(mixer.mode1LinkRatio, 0.0f);  // infinite: default
    EXPECT_EQ(mixer.inputT.chanel, 13.0f);
    EXPECT_EQ(mixer.inputR.name, "gy");
    EXPECT_EQ(mixer.inputA.type, "none");
    EXPECT_EQ(mixer.gyroE.gyroRateGain, 0.4f);
    // The record holds EgyroRateGain but no AgyroRateGain, so 0.4 must land in gyroE alone while
    // gyroA keeps its default 0.9.
    EXPECT_EQ(mixer.gyroA.gyroRateGain, 0.9f);  // the prefix picks the set
    EXPECT_EQ(mixer.gyroR.reverseDirection, 1.0f);
    EXPECT_EQ(mixer.gyroR.resolutionMinRotationsPerSec, 1e-7f);
    EXPECT_EQ(mixer.autoHeightControl, 1.0f);
    EXPECT_EQ(mixer.autoDriftCtlZoneCoef, 0.3f);
    EXPECT_EQ(mixer.autoLevelCoef, 0.0f);
}

TEST(SimMixer, EachInputLinksToTheLastMatchAndALaterListReplacesIt) {
    // Owns the sources for the whole test, because the lists below and the links inside the mixer
    // are raw pointers. The first two sources have the same type and name, which makes the choice
    // between duplicates visible.
    std::vector<std::unique_ptr<Source>> owned;
    for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{
             {"receiver", "rx"}, {"receiver", "rx"}, {"servo", "rx"}, {"mixer", "quad"}})
        owned.push_back(std::make_unique<Source>(type, name));
    SimMixer mixer("mixer", "quad");
    mixer.input1.name = mixer.inputA.name = "rx";
    mixer.input1.type = mixer.inputA.type = "receiver";
    mixer.input2.name = "rx";
    mixer.input2.type = "servo";
    mixer.inputE.name = "RX";  // names compare case-sensitively
    mixer.inputE.type = "receiver";
    mixer.inputT.name = "quad";  // a mixer may name itself
    mixer.inputT.type = "mixer";

    const ControlSources receivers = std::vector<ControlDataInterface*>{owned[0].get(), owned[1].get()};
    const ControlSources servos = std::vector<ControlDataInterface*>{owned[2].get()};
    const ControlSources mixers = std::vector<ControlDataInterface*>{&mixer};
    mixer.findControllingPart(receivers);
    mixer.findControllingPart(servos);
    mixer.findControllingPart(mixers);
    // An empty optional must leave existing links alone: the expectations that follow run after
    // this call and still find the links made by the three lists before it.
    mixer.findControllingPart(std::nullopt);
    EXPECT_EQ(mixer.input1.controllingPart, owned[1].get());
    EXPECT_EQ(mixer.inputA.controllingPart, owned[1].get());
    EXPECT_EQ(mixer.input2.controllingPart, owned[2].get());
    EXPECT_EQ(mixer.inputE.controllingPart, nullptr);
    EXPECT_EQ(mixer.inputT.controllingPart, &mixer);
    EXPECT_EQ(mixer.inputR.controllingPart, nullptr);

    // Input 2 was linked to the servo. Once its type says receiver, the next receiver list must
    // replace that link with the second of the two equal receivers, not keep the old one.
    mixer.input2.type = "receiver";
    mixer.findControllingPart(receivers);
    EXPECT_EQ(mixer.input2.controllingPart, owned[1].get());
}

TEST(SimMixer, StepSamplesEachInputsChannelAndKeepsTheLastGoodValue) {
    Source rx("receiver", "rx");
    SimMixer mixer("mixer", "mix");
    mixer.input1.controllingPart = &rx;
    mixer.input1.chanel = 2;
    mixer.inputR.controllingPart = &rx;
    mixer.inputR.chanel = 4;
    struct Row {
        const char* what;
        float ch2, ch4;
        float c1, cR;
    };
    // The rows share one mixer and depend on their order. The second row feeds NaN and infinity
    // and expects the 0.25 and -0.5 that the first row left behind.
    const std::vector<Row> rows = {
        {"reads its own channel", 0.25f, -0.5f, 0.25f, -0.5f},
        {"not a number: the last value stays", kNaN, kInf, 0.25f, -0.5f},
        {"a finite value again", -1, 1, -1, 1},
    };
    for (const Row& row : rows) {
        // Channel 1 carries 0.9 as a decoy: an input that ignored its own channel number would
        // pick it up and fail the comparison.
        rx.channels = {{2.0f, row.ch2}, {4.0f, row.ch4}, {1.0f, 0.9f}};
        mixer.physicsStep(0.01f);
        EXPECT_EQ(mixer.input1.controlData, row.c1) << row.what;
        EXPECT_EQ(mixer.inputR.controlData, row.cR) << row.what;
        EXPECT_EQ(mixer.input2.controlData, 0.0f) << row.what;  // no source: 0 from the start
        // Input 2 has no source and stays 0, and linkRatio1 has its default of 1, so the mix comes
        // down to c1.
        EXPECT_EQ(mixer.getControlData(1), row.c1) << row.what;
    }
}

TEST(SimMixer, TwoInputLawsGiveTheSameClampedValueOnEveryChannel) {
    struct Row {
        const char* what;
        float mode, c1, c2, l1, l2, expected;
    };
    // The linear rows are L1 c1 + L2 c2, clamped to -1..1. The 0.625 row fits |L2| + (1 - |L2|) ×
    // (1 - c2)/2, that is 0.5 + 0.5 × 0.25. Blend 5 weighs L1 against L2 by (c1 + 1)/2, so c1 = 0
    // gives 0.2 + 0.15 - 0.3 = 0.05. In the last row 0 × infinity makes the NaN that must come out
    // as 0.
    const std::vector<Row> rows = {
        {"linear: c1 - c2", 0, 0.5f, 0.25f, 1, -1, 0.25f},
        {"linear, clamped high", 0, 0.8f, -0.6f, 1, -1, 1},
        {"linear, clamped low", 0, -0.8f, 0.6f, 1, -1, -1},
        {"mode 2 is linear", 2, 0.2f, 0.3f, 2, 1, 0.7f},
        {"an unknown mode is linear", 7, 0.2f, 0.3f, 0.5f, 0.5f, 0.25f},
        {"scaled, L2 0: L1 c1 (c2+1)/2", 3, 0.8f, 0.5f, 1, 0, 0.6f},
        {"scaled, L2 0, c2 -1 gives 0", 3, 0.8f, -1, 1, 0, 0},
        {"scaled, |L2| 1: L1 c1", 3, 0.8f, -1, 0.5f, 1, 0.4f},
        {"scaled, L2 -2: L1 c1", 3, 0.8f, 0.3f, 1, -2, 0.8f},
        {"scaled, L2 -0.5 flips c2", 3, 1, 0.5f, 1, -0.5f, 0.625f},
        {"blend 5, c1 idle: c2 + L1", 5, -1, 0.2f, 0.3f, -0.6f, 0.5f},
        {"blend 5, c1 full: c2 + L2", 5, 1, 0.2f, 0.3f, -0.6f, -0.4f},
        {"blend 5, c1 half", 5, 0, 0.2f, 0.3f, -0.6f, 0.05f},
        {"blend 6: L2 c2 + L1 (1 - (c1+1)/2)", 6, 0, 0.5f, 0.4f, 1, 0.7f},
        {"blend 6, c1 full", 6, 1, -0.5f, 0.4f, 1, -0.5f},
        {"not a number gives 0", 0, 0, 0.5f, kInf, 0, 0},
    };
    for (const Row& row : rows) {
        SimMixer mixer("mixer", "mix");
        mixer.controlMode = row.mode;
        // The sampled values are written straight into the inputs. No step runs, so getControlData
        // works on exactly these numbers.
        mixer.input1.controlData = row.c1;
        mixer.input2.controlData = row.c2;
        mixer.linkRatio1 = row.l1;
        mixer.linkRatio2 = row.l2;
        // These laws ignore the channel number, so a negative one and even NaN must give the same
        // value as channel 1.
        for (float channel : {1.0f, 3.0f, 56.0f, -2.0f, kNaN}) {
            EXPECT_NEAR(mixer.getControlData(channel), row.expected, 1e-6f) << row.what << " ch " << channel;
            EXPECT_EQ(mixer.cval, mixer.getControlData(channel)) << row.what;
        }
    }
}

/// A model with a rigid body whose speed the test sets.
class SpeedSchedule : public ::testing::Test {
protected:
    SpeedSchedule() {
        engine.addModule<pf::PhysicsWorld>();
        root = &engine.createNode("Model");
        controller = &root->addComponent<ModelControl>();
        rigid = &root->addComponent<pf::RigidBody>();
        mixer.setMctx(controller);
        // The base case for both speed tests is a band from 10 to 30 with ratio 0.8. The inputs
        // add up to 0.4, a value the schedule rows do not expect, so a fall back to the linear mix
        // can be told apart from the schedule.
        mixer.controlMode = 1;
        mixer.mode1LowSpeedMPH = 10;
        mixer.mode1HighSpeedMPH = 30;
        mixer.mode1LinkRatio = 0.8f;
        mixer.input1.controlData = 0.3f;
        mixer.input2.controlData = 0.1f;
    }

    // The order of members matters: C++ destroys them in reverse, so the mixer goes before the
    // engine that holds the controller it points to.
    pf::Engine engine;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
    pf::RigidBody* rigid = nullptr;
    SimMixer mixer{"mixer", "flap"};
};

TEST_F(SpeedSchedule, RunsFromMinusToPlusRatioOverTheSpeedBand) {
    struct Row {
        const char* what;
        bool linkBody;
        float speedMph;
        int demo;
        float expected;
    };
    // The output is -ratio + 2 × ratio × the share of the band covered, with the share held to
    // 0..1. At 20 that is (20 - 10)/(30 - 10) = 0.5, hence -0.8 + 0.8 = 0. Demo mode gives the top
    // of the band even though the body stands still.
    const std::vector<Row> rows = {
        {"no body: at rest", false, 0, 0, -0.8f},        {"at rest", true, 0, 0, -0.8f},
        {"below the band", true, 5, 0, -0.8f},           {"middle of the band", true, 20, 0, 0},
        {"top of the band", true, 30, 0, 0.8f},          {"above the band", true, 90, 0, 0.8f},
        {"demo mode sits at the top", true, 0, 1, 0.8f},
    };
    for (const Row& row : rows) {
        // A default-made handle stands for a missing body, which must act like a body at rest.
        controller->body = row.linkBody ? rigid->handle<pf::RigidBody>() : pf::Handle<pf::RigidBody>();
        controller->demoMode = row.demo;
        rigid->setVelocity({0, 0, row.speedMph * 2.2369f});
        EXPECT_NEAR(mixer.getControlData(1), row.expected, 1e-4f) << row.what;
    }
}

TEST_F(SpeedSchedule, ANarrowBandKeepsTheLinearMix) {
    controller->body = rigid->handle<pf::RigidBody>();
    rigid->setVelocity({0, 0, 25 * 2.2369f});
    // An inverted band is still divided by: the speed ends at its high end.
    for (const auto& [high, expected] :
         std::vector<std::pair<float, float>>{{10.05f, 0.4f}, {10, 0.4f}, {9.95f, 0.4f}, {5, 0.8f}}) {
        // Widths of 0.05, 0 and -0.05 count as too narrow to divide by, so the result is the
        // linear mix 0.3 + 0.1 = 0.4. With a high end of 5 the speed of 25 is held to 5, and (5 -
        // 10)/(5 - 10) = 1 gives the full ratio 0.8.
        mixer.mode1HighSpeedMPH = high;
        EXPECT_NEAR(mixer.getControlData(2), expected, 1e-6f) << high;
    }
}

TEST(SimMixer, MulticopterMixGivesTheFourMotorCommands) {
    struct Row {
        const char* what;
        float a, e, t, r;
        float fl, fr, bl, br;
    };
    // With h = (t + 1)/2 the rows follow: channel 1 is t + h(-a - e + r), channel 2 is t + h(a - e
    // - r), channel 3 is t + h(-a + e - r) and channel 4 is t + h(a + e + r). At idle h is 0, so
    // the sticks drop out and -1 remains. At half throttle an aileron of -0.5 gives 0.5 × 0.5 =
    // 0.25 on channels 1 and 3. The sum is not clamped, so 2 is a valid result.
    const std::vector<Row> rows = {
        {"idle whatever the sticks", 1, -1, -1, 0.5f, -1, -1, -1, -1},
        {"full, aileron right: not clamped", 1, 0, 1, 0, 0, 2, 0, 2},
        {"full, elevator", 0, 1, 1, 0, 0, 0, 2, 2},
        {"full, rudder", 0, 0, 1, 1, 2, 0, 0, 2},
        {"half throttle, level", 0, 0, 0, 0, 0, 0, 0, 0},
        {"half throttle, aileron left", -0.5f, 0, 0, 0, 0.25f, -0.25f, 0.25f, -0.25f},
        {"not a number idles the motors", kNaN, 0, 0, 0, -1, -1, -1, -1},
    };
    for (const Row& row : rows) {
        SimMixer mixer("mixer", "quad");
        mixer.controlMode = 4;
        mixer.aCtl = row.a;
        mixer.eCtl = row.e;
        mixer.tCtl = row.t;
        mixer.rCtl = row.r;
        EXPECT_NEAR(mixer.getControlData(1), row.fl, 1e-6f) << row.what;
        EXPECT_NEAR(mixer.getControlData(2), row.fr, 1e-6f) << row.what;
        EXPECT_NEAR(mixer.getControlData(3), row.bl, 1e-6f) << row.what;
        EXPECT_NEAR(mixer.getControlData(4), row.br, 1e-6f) << row.what;
        // Channels outside 1 to 4 are not motors and must return exactly 0, not the idle value -1,
        // including in the NaN row.
        for (float other : {0.0f, 5.0f, 12.0f, kNaN}) EXPECT_EQ(mixer.getControlData(other), 0.0f) << row.what;
    }
}

TEST(SimMixer, MulticopterMixFollowsTheDroneEngineOfAConvertible) {
    struct Row {
        const char* what;
        float transformType, droneEngine, expected;
    };
    // At full throttle the engine share scales the way up from idle: 2 × 0.5 - 1 = 0 for half. The
    // last row keeps the engine at 0 but drops the drone form, and expects full output to prove
    // that the share is then ignored.
    const std::vector<Row> rows = {
        {"drone form, engine off", ModelControl::TRANSFORM_DRONE_ENG, 0, -1},
        {"drone form, engine half", ModelControl::TRANSFORM_DRONE_ENG, 0.5f, 0},
        {"drone form, engine on", ModelControl::TRANSFORM_DRONE_ENG, 1, 1},
        {"not a convertible drone: the engine does not count", 0, 0, 1},
    };
    for (const Row& row : rows) {
        ModelControl controller;
        controller.transDroneEngine = row.droneEngine;
        SimMixer mixer("mixer", "quad");
        mixer.setMctx(&controller);
        mixer.controlMode = 4;
        mixer.transformType = row.transformType;
        mixer.tCtl = 1;
        for (float channel : {1.0f, 2.0f, 3.0f, 4.0f})
            EXPECT_NEAR(mixer.getControlData(channel), row.expected, 1e-6f) << row.what << " ch " << channel;
    }
}

TEST(SimMixer, MulticopterStepTakesTheThrottleInput) {
    Source rx("receiver", "rx");
    rx.channels = {{3.0f, 0.5f}, {1.0f, 0.7f}};
    SimMixer mixer("mixer", "quad");
    mixer.controlMode = 4;
    mixer.inputT.controllingPart = &rx;
    mixer.inputT.chanel = 3;
    // The channel of this input is not set. The 0.7 expected below sits on channel 1, so that must
    // be its default.
    mixer.inputA.controllingPart = &rx;
    mixer.physicsStep(0.01f);
    EXPECT_EQ(mixer.tCtl, 0.5f);
    EXPECT_EQ(mixer.tTmp1, 0.5f);
    EXPECT_EQ(mixer.aTmp1, 0.7f);
    // The aileron reaches the mix through its gyro; the others are centred.
    const float a = mixer.aCtl;
    EXPECT_GT(a, 0.0f);
    EXPECT_EQ(mixer.eCtl, 0.0f);
    EXPECT_EQ(mixer.rCtl, 0.0f);
    // The throttle share for a stick of 0.5 is 0.75. The expected motor values are built from the
    // measured aCtl, so this test pins the mix without fixing the gyro's own output.
    const float h = (0.5f + 1) * 0.5f;
    EXPECT_NEAR(mixer.getControlData(1), 0.5f - h * a, 1e-6f);
    EXPECT_NEAR(mixer.getControlData(2), 0.5f + h * a, 1e-6f);
    EXPECT_NEAR(mixer.getControlData(3), 0.5f - h * a, 1e-6f);
    EXPECT_NEAR(mixer.getControlData(4), 0.5f + h * a, 1e-6f);
}

TEST(SimMixer, ClimbRateCurveIsFlatInTheMiddleAndHeldAtTheEnds) {
    struct Row {
        float stick, climb;
    };
    // The curve is flat from -0.2 to 0.2 and then rises to 6 at full stick, a slope of 6/0.8 =
    // 7.5. A stick of 0.3 therefore gives 0.1 × 7.5 = 0.75 and 0.6 gives 3. Infinite sticks are
    // held at the ends, and NaN gives 0, so a broken input asks for no climb.
    const std::vector<Row> rows = {{-5, -6}, {-1, -6},  {-0.6f, -3},   {-0.2f, 0}, {-0.1f, 0},
                                   {0, 0},   {0.2f, 0}, {0.3f, 0.75f}, {0.6f, 3},  {1, 6},
                                   {2, 6},   {kInf, 6}, {-kInf, -6},   {kNaN, 0}};
    for (const Row& row : rows)
        EXPECT_NEAR(SimMixer::getCurveValue(row.stick, SimMixer::msVal, SimMixer::msPts), row.climb, 1e-6f)
            << row.stick;
    // Points that do not rise give the lower value instead of dividing by zero.
    EXPECT_EQ(SimMixer::getCurveValue(0.5f, {0, 1, 2, 3}, {-1, 0.5f, 0.5f, 1}), 2.0f);
    // A point inside a good interval must still interpolate beside the doubled one: 0.2 lies 1.2
    // into an interval 1.5 wide, so the value goes 0.8 of the way from 0 to 1.
    EXPECT_NEAR(SimMixer::getCurveValue(0.2f, {0, 1, 2, 3}, {-1, 0.5f, 0.5f, 1}), 0.8f, 1e-6f);
}

/// A quadcopter mixer on a real model and rigid body whose pose and motion the test sets; its sticks come
/// from a receiver stand-in on channels 1 to 4.
class Multicopter : public ::testing::Test {
protected:
    Multicopter() {
        engine.addModule<pf::PhysicsWorld>();
        root = &engine.createNode("Model");
        controller = &root->addComponent<ModelControl>();
        rigid = &root->addComponent<pf::RigidBody>();
        // Both handles are needed: pose() puts rotation and height on the node and velocity on the
        // rigid body, and the assists are tested on all of these.
        controller->model = root->handle();
        controller->body = rigid->handle<pf::RigidBody>();
    }

    /// A new mixer started from mode 4 plus the given keys, its four sticks linked and centred.
    void start(std::vector<std::pair<std::string, std::string>> keys) {
        // A new mixer drops the integrators, gyro memory and held height of the row before. The
        // pose and the controller's localAngularVelocity belong to the fixture and are not reset
        // here, so a test that depends on them has to set them itself.
        mixer = std::make_unique<SimMixer>("mixer", "quad");
        keys.emplace_back("controlMode", "4");
        for (const char* axis : {"A", "E", "T", "R"}) {
            keys.emplace_back(std::string("input") + axis + "Name", "rx");
            keys.emplace_back(std::string("input") + axis + "Type", "receiver");
        }
        // The aileron gets no channel key because its default is channel 1 already.
        keys.emplace_back("inputEChanel", "2");
        keys.emplace_back("inputTChanel", "3");
        keys.emplace_back("inputRChanel", "4");
        // The record is a member because the mixer is handed its address; a local one would be
        // gone once this method returns.
        record = recordWith(std::move(keys));
        mixer->setPr(&record);
        mixer->setMctx(controller);
        mixer->Start();
        const ControlSources receivers = std::vector<ControlDataInterface*>{&rx};
        // Linking has to follow Start, since the names and types it compares come from the keys
        // that Start reads.
        mixer->findControllingPart(receivers);
        // This overwrites the receiver's channels, so a test has to place its sticks after
        // start(), not before.
        sticks(0, 0, 0, 0);
    }

    void sticks(float a, float e, float t, float r) { rx.channels = {{1.0f, a}, {2.0f, e}, {3.0f, t}, {4.0f, r}}; }

    /// Attitude hold with unit gains and no memory: its outputs are the values it was given (at level).
    void unitAttitudeGains() {
        // Call this after start(), whose new mixer comes with the gains from Start. The factors
        // undo the stick scales: a full elevator stick asks for 90 degrees and a full aileron
        // stick for 180. An elevator of 0.5 thus aims at 45 degrees and comes out as 45/90 = 0.5
        // when level.
        mixer->zPID.pGain = 1.0f / 90;
        mixer->xPID.pGain = 1.0f / 180;
        for (PIDController* pid : {&mixer->xPID, &mixer->zPID}) pid->iGain = pid->dGain = 0;
    }

    // Whatever the caller leaves out is reset: giving just a rotation also stops the body and puts
    // it at height 0.
    void pose(const pf::Quat& rotation, const pf::Vec3& velocity = {}, float height = 0) {
        root->setRotation(rotation);
        root->setPosition({0, height, 0});
        rigid->setVelocity(velocity);
    }

    // Steps the mixer and not the physics world, so the model stays exactly where pose() put it
    // and repeated steps see the same motion.
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) mixer->physicsStep(0.01f);
    }

    pf::Engine engine;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
    pf::RigidBody* rigid = nullptr;
    Source rx{"receiver", "rx"};
    ParamsRecord record;
    std::unique_ptr<SimMixer> mixer;
};

TEST_F(Multicopter, StartSetsTheAssistGainsOnce) {
    // Later expectations are worked out with these numbers: 0.1 returns in the height hold sums
    // and 0.002 in the attitude hold sums. The limits of 1 and -1 are what stop the integrators
    // there.
    start({});
    EXPECT_EQ(mixer->vSpeedPID.pGain, 0.1f);
    EXPECT_EQ(mixer->vLevelPID.iGain, 0.1f);
    EXPECT_EQ(mixer->xPID.dGain, 0.002f);
    EXPECT_EQ(mixer->zPID.pGain, 0.002f);
    EXPECT_EQ(mixer->zPID.iMax, 1.0f);
    EXPECT_EQ(mixer->vSpeedPID.iMin, -1.0f);
}

TEST_F(Multicopter, AttitudeAnglesAreSignedDegreesWithTheHeadingTurnedAQuarter) {
    start({});
    struct Row {
        const char* what;
        pf::Vec3 euler, angles;
    };
    // The y angle is the heading minus 90, wrapped into signed degrees: 300 - 90 = 210 becomes
    // -150. Because of this offset, tests that want a y angle of zero pose the model at heading
    // 90.
    const std::vector<Row> rows = {
        {"heading 90 is straight", {0, 90, 0}, {0, 0, 0}},
        {"nose tipped", {30, 90, 0}, {30, 0, 0}},
        {"tipped the other way", {-30, 90, 0}, {-30, 0, 0}},
        {"banked", {0, 90, 40}, {0, 0, 40}},
        {"banked the other way", {0, 90, -40}, {0, 0, -40}},
        {"heading 0", {0, 0, 0}, {0, -90, 0}},
        {"heading 200 stays above 90", {0, 200, 0}, {0, 110, 0}},
        {"heading 300 wraps below", {0, 300, 0}, {0, -150, 0}},
    };
    for (const Row& row : rows) {
        pose(pf::Quat::euler(row.euler));
        step();
        EXPECT_NEAR(mixer->vAng.x, row.angles.x, 1e-3f) << row.what;
        EXPECT_NEAR(mixer->vAng.y, row.angles.y, 1e-3f) << row.what;
        EXPECT_NEAR(mixer->vAng.z, row.angles.z, 1e-3f) << row.what;
    }
}

TEST_F(Multicopter, TiltLevellingPushesAgainstTheTiltUnlessOnItsSide) {
    start({{"autoLevelCoef", "0.5"}});
    struct Row {
        const char* what;
        pf::Quat rotation;
        float a, e;
    };
    const float sin59 = std::sin(59 * 3.14159265f / 180);
    // The correction is the coefficient times the sine of the tilt, 0.5 × sin 30 = 0.25, and is
    // added to the stick. It drops out while the model lies near its side: the rows bracket the
    // lower limit between 59 and 61 degrees. At 150 degrees the sine is 0.5 again, and so is the
    // correction of 0.25.
    const std::vector<Row> rows = {
        {"level: nothing", pf::Quat::identity(), 0.2f, -0.1f},
        {"banked 30 about z: up leans +x, elevator down", pf::Quat::euler(0, 0, 30), 0.2f, -0.1f - 0.25f},
        {"banked -30 about z", pf::Quat::euler(0, 0, -30), 0.2f, -0.1f + 0.25f},
        {"tipped 30 about x: up leans -z, aileron up", pf::Quat::euler(30, 0, 0), 0.2f + 0.25f, -0.1f},
        {"yaw alone: nothing", pf::Quat::euler(0, 70, 0), 0.2f, -0.1f},
        {"59 degrees still levels", pf::Quat::euler(0, 0, 59), 0.2f, -0.1f - 0.5f * sin59},
        {"61 degrees: on its side", pf::Quat::euler(0, 0, 61), 0.2f, -0.1f},
        {"90 degrees: on its side", pf::Quat::euler(0, 0, 90), 0.2f, -0.1f},
        {"119 degrees: on its side", pf::Quat::euler(0, 0, 119), 0.2f, -0.1f},
        {"150 degrees: past it, levels again", pf::Quat::euler(0, 0, 150), 0.2f, -0.1f - 0.25f},
    };
    // The sticks are off centre so the rows show that levelling adds to them and does not replace
    // them.
    sticks(0.2f, -0.1f, 0, 0);
    for (const Row& row : rows) {
        pose(row.rotation);
        step();
        EXPECT_NEAR(mixer->aTmp1, row.a, 1e-4f) << row.what;
        EXPECT_NEAR(mixer->eTmp1, row.e, 1e-4f) << row.what;
    }
}

TEST_F(Multicopter, AttitudeHoldAimsAtTheStickAngleInsteadOfLevelling) {
    // Levelling stays configured to prove that attitude hold takes its place. At a bank of 45
    // degrees it would add about -0.35 to the elevator, yet the row expects exactly -45/90 = -0.5.
    // On the other axis, 36/180 gives the aileron 0.2.
    start({{"autoLevelCoef", "0.5"}, {"autoCyclicControl", "1"}});
    unitAttitudeGains();
    struct Row {
        const char* what;
        pf::Vec3 euler;
        float a, e;          // sticks
        float aHeld, eHeld;  // after the attitude hold
    };
    const std::vector<Row> rows = {
        {"level, sticks centred", {0, 90, 0}, 0, 0, 0, 0},
        {"level: the stick asks for its angle", {0, 90, 0}, 0.5f, -0.5f, 0.5f, -0.5f},
        {"banked 45 about z: elevator against it", {0, 90, 45}, 0, 0, 0, -0.5f},
        {"tipped 36 about x: aileron with it", {36, 90, 0}, 0, 0, 0.2f, 0},
        {"at the asked bank: no correction", {0, 90, 45}, 0, 0.5f, 0, 0},
    };
    for (const Row& row : rows) {
        sticks(row.a, row.e, 0, 0);
        pose(pf::Quat::euler(row.euler));
        step();
        EXPECT_NEAR(mixer->aTmp1, row.aHeld, 1e-4f) << row.what;
        EXPECT_NEAR(mixer->eTmp1, row.eHeld, 1e-4f) << row.what;
    }
}

TEST_F(Multicopter, AttitudeHoldWithTheFileGainsRisesWithTheTilt) {
    start({{"autoCyclicControl", "1"}});
    pose(pf::Quat::euler(20, 90, 0));
    step();
    // p × 20 + i × 1 (the integrator clamps at 1) − d × (−20 − 0): the derivative sees the first angle.
    EXPECT_NEAR(mixer->aTmp1, 0.002f * 20 + 0.002f * 1 + 0.002f * 20, 1e-5f);
    step();
    // The angle has not changed since the first step, so the derivative term is gone and the
    // output falls from 0.082 to 0.042. The integrator stays at its limit of 1.
    EXPECT_NEAR(mixer->aTmp1, 0.002f * 20 + 0.002f * 1, 1e-5f);
    EXPECT_NEAR(mixer->eTmp1, 0, 1e-5f);  // no pitch, no pitch stick
}

TEST_F(Multicopter, TurnCoordinationFeedsTheAileronIntoRudderAndElevator) {
    // Both keys are needed, because turn coordination has no effect without attitude hold. Unit
    // gains let the shares be read directly from the outputs.
    start({{"autoTurnControl", "1"}, {"autoCyclicControl", "1"}});
    unitAttitudeGains();
    struct Row {
        const char* what;
        pf::Vec3 velocity;  // world, the body is not turned
        float a;
        float e, r;
    };
    // The elevator gets -|a|, so left and right sticks push it the same way, while the rudder gets
    // a × (1 - |vz|/3). At 1.5 m/s along z that is 0.4 × 0.5 = 0.2, and from 3 m/s on it is 0.
    // Moving towards +x turns both signs around.
    const std::vector<Row> rows = {
        {"hover: full rudder share", {0, 0, 0}, 0.4f, -0.4f, 0.4f},
        {"moving -x: same sign", {-2, 0, 0}, 0.4f, -0.4f, 0.4f},
        {"moving +x: the signs flip", {2, 0, 0}, 0.4f, 0.4f, -0.4f},
        {"left stick, hover", {0, 0, 0}, -0.4f, -0.4f, -0.4f},
        {"1.5 m/s along z halves the rudder", {0, 0, 1.5f}, 0.4f, -0.4f, 0.2f},
        {"3 m/s or more along z: no rudder", {0, 0, -5}, 0.4f, -0.4f, 0},
        {"no aileron: nothing", {2, 0, 1}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        sticks(row.a, 0, 0, 0);
        pose(pf::Quat::identity(), row.velocity);
        step();
        EXPECT_NEAR(mixer->eTmp1, row.e, 1e-4f) << row.what;
        EXPECT_NEAR(mixer->rTmp1, row.r, 1e-4f) << row.what;
    }
}

TEST_F(Multicopter, DriftStopLeansAgainstTheDriftAndFadesWithTheStick) {
    struct Row {
        const char* what;
        const char* zone;
        pf::Quat rotation;
        pf::Vec3 velocity;  // world
        float a, e;         // sticks
        float aOut, eOut;
    };
    const pf::Quat level = pf::Quat::identity();
    // The push is coefficient × drift/3 × (1 - stick/zone), with the drift held to 3 m/s: 0.6 ×
    // 1.5/3 = 0.3. A stick of 0.05 in a zone of 0.1 halves it to 0.15, and the stick itself is
    // still added on its own axis. Drift is measured in the model's axes, as the turned row shows.
    // In the last row 0.0005 halves the push, so a negative zone acts as 0.001.
    const std::vector<Row> rows = {
        {"hover: nothing", "0.1", level, {0, 0, 0}, 0, 0, 0, 0},
        {"drift +x: elevator", "0.1", level, {1.5f, 0, 0}, 0, 0, 0, 0.3f},
        {"drift -z: aileron", "0.1", level, {0, 0, -1.5f}, 0, 0, -0.3f, 0},
        {"drift beyond 3 m/s counts as 3", "0.1", level, {9, 0, -9}, 0, 0, -0.6f, 0.6f},
        {"climbing is no drift", "0.1", level, {0, 4, 0}, 0, 0, 0, 0},
        {"half the zone on the stick: half", "0.1", level, {1.5f, 0, 0}, 0, 0.05f, 0, 0.05f + 0.15f},
        {"the other stick fades it too", "0.1", level, {1.5f, 0, 0}, -0.05f, 0, -0.05f, 0.15f},
        {"stick at the zone: off", "0.1", level, {1.5f, 0, 1.5f}, 0.1f, 0, 0.1f, 0},
        {"stick past the zone: off", "0.1", level, {1.5f, 0, 0}, 0, -0.8f, 0, -0.8f},
        {"turned a quarter: world x is the model's z",
         "0.1",
         pf::Quat::angleAxis(90, pf::Vec3::up()),
         {1.5f, 0, 0},
         0,
         0,
         0.3f,
         0},
        {"zone 0 from a file: a tiny zone", "0", level, {1.5f, 0, 0}, 0, 0, 0, 0.3f},
        {"negative zone: a tiny zone, a small stick fades it",
         "-1",
         level,
         {1.5f, 0, 0},
         0,
         0.0005f,
         0,
         0.0005f + 0.15f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start({{"autoDriftCoef", "0.6"}, {"autoCyclicControl", "1"}, {"autoDriftCtlZoneCoef", row.zone}});
        unitAttitudeGains();
        sticks(row.a, row.e, 0, 0);
        pose(row.rotation, row.velocity);
        step();
        EXPECT_NEAR(mixer->aTmp1, row.aOut, 1e-4f);
        EXPECT_NEAR(mixer->eTmp1, row.eOut, 1e-4f);
    }
}

TEST_F(Multicopter, DriftStopNeedsAttitudeHold) {
    // Turn coordination is switched on too, so the zero elevator and rudder show that both assists
    // wait for attitude hold. The aileron stick passes through unchanged.
    start({{"autoDriftCoef", "0.6"}, {"autoTurnControl", "1"}});
    sticks(0.3f, 0, 0, 0);
    pose(pf::Quat::identity(), {2, 0, 2});
    step();
    EXPECT_EQ(mixer->aTmp1, 0.3f);
    EXPECT_EQ(mixer->eTmp1, 0.0f);
    EXPECT_EQ(mixer->rTmp1, 0.0f);
}
TEST_F(Multicopter, HeightHoldKeepsTheHeightItEngagesAt) {
    start({{"autoHeightControl", "1"}});
    pose(pf::Quat::identity(), {}, 50);
    // The first step takes the current height as the one to hold; the further steps make sure it
    // neither moves nor builds up throttle.
    step(3);
    // Held where it was switched on, not at world height 0: no pull to the ground.
    EXPECT_EQ(mixer->spdSave, 50.0f);
    EXPECT_NEAR(mixer->tCtl, 0, 1e-5f);
    for (float channel : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_NEAR(mixer->getControlData(channel), 0, 1e-5f);
}

TEST_F(Multicopter, HeightHoldPullsBackToTheHeldHeight) {
    struct Row {
        const char* what;
        float height, verticalSpeed;  // after settling at 50 m
        float throttle;
    };
    // level = p (50 - y) + i · clamp(50 - y) − d (y − 50); speed = 1 · (0 − vy) + i · clamp(−vy) − d · vy.
    const std::vector<Row> rows = {
        {"at the held height", 50, 0, 0},
        {"2 m low: climb", 48, 0, 0.2f + 0.1f + 0.2f},
        {"2 m high: sink", 52, 0, -0.5f},
        {"sinking at the held height: climb", 50, -0.2f, 2 * (0.2f + 0.1f * -(-0.2f) + 0.1f * 0.2f)},
        {"far below: full throttle", 20, 0, 1},
        {"far above: idle", 80, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start({{"autoHeightControl", "1"}});
        pose(pf::Quat::identity(), {}, 50);
        // Settling stores 50 m as the held height and in the derivative memory, so the next step
        // sees the jump to the row's height as its whole change.
        step(2);
        pose(pf::Quat::identity(), {0, row.verticalSpeed, 0}, row.height);
        step();
        EXPECT_EQ(mixer->spdSave, 50.0f);
        EXPECT_NEAR(mixer->tCtl, row.throttle, 1e-5f);
    }
}

TEST_F(Multicopter, HeightHoldFollowsTheClimbStickAndHoldsWhereTheStickReturns) {
    start({{"autoHeightControl", "1"}});
    pose(pf::Quat::identity(), {}, 10);
    step(2);
    EXPECT_EQ(mixer->spdSave, 10.0f);
    // Stick up: asks for 6 m/s from a standstill; the held height is let go.
    sticks(0, 0, 1, 0);
    step();
    EXPECT_EQ(mixer->tCtl, 1.0f);
    // spdOld holds the climb rate read from the stick curve: 6 for full stick here, 3 for a stick
    // of 0.6 further down, and 0 in the flat middle.
    EXPECT_EQ(mixer->spdOld, 6.0f);
    // Climbing faster than the 3 m/s the stick asks for: less throttle.
    sticks(0, 0, 0.6f, 0);
    pose(pf::Quat::identity(), {0, 5, 0}, 30);
    // Asking for 3 m/s while climbing at 5 is an error of -2 per step. It takes the climb-rate
    // integrator from the 1 left by the full stick down to its limit of -1, and that remainder
    // shows up again once the height is held.
    step(2);
    EXPECT_LT(mixer->tCtl, 0.0f);
    EXPECT_EQ(mixer->spdOld, 3.0f);
    // While the stick asks for a climb the stored height is left as it was, although the model is
    // now at 30. It is replaced when the stick returns to the flat band of the curve.
    EXPECT_EQ(mixer->spdSave, 10.0f);
    // Back in the middle band: holds the height it has reached.
    sticks(0, 0, 0.1f, 0);
    pose(pf::Quat::identity(), {}, 30);
    step();
    EXPECT_EQ(mixer->spdSave, 30.0f);
    EXPECT_EQ(mixer->spdOld, 0.0f);
    step(3);
    // At the held height; the climb-rate integrator still holds the -1 of the overshoot: 2 × 0.1 × -1.
    EXPECT_NEAR(mixer->tCtl, -0.2f, 1e-5f);
    // Stick down: descends.
    sticks(0, 0, -1, 0);
    step();
    EXPECT_EQ(mixer->tCtl, -1.0f);
}

TEST_F(Multicopter, WithoutHeightHoldTheThrottlePassesStraight) {
    start({});
    pose(pf::Quat::identity(), {0, -3, 0}, 40);
    sticks(0, 0, 0.35f, 0);
    step(2);
    EXPECT_EQ(mixer->tCtl, 0.35f);
    // The model is at height 40 and sinking, yet no height is stored and the throttle equals the
    // stick, so the hold must leave no trace when its key is absent.
    EXPECT_EQ(mixer->spdSave, 0.0f);
}

TEST_F(Multicopter, EachGyroReadsItsAxisRateWithXAndYNegated) {
    struct Row {
        const char* what;
        pf::Vec3 omega;  // rad/s, model axes
        int aSign, eSign, rSign;
    };
    // The sticks are centred, so the outputs come from the rates alone. Positive rates about x and
    // y give positive aileron and rudder values, while a positive rate about z gives a negative
    // elevator.
    const std::vector<Row> rows = {
        {"still", {0, 0, 0}, 0, 0, 0},           {"rolling about x", {2, 0, 0}, 1, 0, 0},
        {"the other way", {-2, 0, 0}, -1, 0, 0}, {"pitching about z", {0, 0, 2}, 0, -1, 0},
        {"yawing about y", {0, 2, 0}, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start({});
        controller->localAngularVelocity = row.omega;
        step();
        // Reduces an output to -1, 0 or 1; the band of 1e-6 keeps rounding noise on the idle axes
        // from counting as a reaction.
        const auto sign = [](float v) { return v > 1e-6f ? 1 : (v < -1e-6f ? -1 : 0); };
        EXPECT_EQ(sign(mixer->aCtl), row.aSign);
        EXPECT_EQ(sign(mixer->eCtl), row.eSign);
        EXPECT_EQ(sign(mixer->rCtl), row.rSign);
        // The three sets have the same defaults: the same rate gives the same size on each axis.
        const float size = std::fabs(mixer->aCtl) + std::fabs(mixer->eCtl) + std::fabs(mixer->rCtl);
        // One output is non-zero in a moving row, so the sum of sizes is the size of that one. It
        // is compared with a fresh run at 2 rad/s about z, because a used mixer would carry gyro
        // memory into the comparison. The still row has no size to compare.
        if (row.aSign != 0 || row.eSign != 0 || row.rSign != 0) {
            start({});
            controller->localAngularVelocity = {0, 0, 2};
            step();
            EXPECT_NEAR(size, std::fabs(mixer->eCtl), 1e-6f);
        }
    }
}

TEST_F(Multicopter, GyroSetsComeFromTheirPrefixedKeys) {
    // The prefixes send each key to one gyro. The value 1e30 does not fit an int, and converting
    // such a float is undefined in C++, so it must be handled as an unknown law and give 0.
    start({{"EsoftwareVersion", "3"}, {"RsoftwareVersion", "1e30"}, {"AgyroControlGain", "0"}});
    sticks(0.5f, 0.5f, 0, 0.5f);
    step();
    EXPECT_EQ(mixer->eCtl, 0.0f);  // an unknown law gives 0
    EXPECT_EQ(mixer->rCtl, 0.0f);  // however large the number
    start({});
    sticks(0.5f, 0.5f, 0, 0.5f);
    step();
    const float stickShare = mixer->aCtl;
    EXPECT_GT(stickShare, 0.0f);
    EXPECT_NEAR(mixer->eCtl, stickShare, 1e-6f);
    EXPECT_NEAR(mixer->rCtl, stickShare, 1e-6f);
    start({{"AgyroControlGain", "0"}});
    sticks(0.5f, 0.5f, 0, 0.5f);
    step();
    // The direct share is the stick times the control gain, here 0.5 × 0.6 = 0.3 with the default
    // gain. With the gain at 0, just that amount must be missing from the output.
    EXPECT_NEAR(mixer->aCtl, stickShare - 0.5f * 0.6f, 1e-6f);  // without the stick's direct share
}

TEST_F(Multicopter, ZeroedGyroRangesFromAFileStayFinite) {
    std::vector<std::pair<std::string, std::string>> keys;
    // Builds twelve keys, four ranges for each of three gyros, all 0. These ranges would lead to
    // 0/0 or infinity if used as plain divisors.
    for (const char* set : {"A", "E", "R"})
        for (const char* name : {"resolutionMaxRotationsPerSec", "resolutionMinRotationsPerSec",
                                 "headingHoldMaxRotationsPerSec", "headingHoldRangeDegree"})
            keys.emplace_back(std::string(set) + name, "0");
    for (const char* version : {"1", "2"}) {
        SCOPED_TRACE(version);
        auto withVersion = keys;
        for (const char* set : {"A", "E", "R"}) withVersion.emplace_back(std::string(set) + "softwareVersion", version);
        start(withVersion);
        sticks(1, -1, 0, 1);
        controller->localAngularVelocity = {5, -5, 5};
        // Several steps give the gyro memories time to build up, since a bad value may appear
        // after the first step.
        step(5);
        for (float value : {mixer->aCtl, mixer->eCtl, mixer->rCtl}) {
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_LE(std::fabs(value), 1.0f);
        }
    }
}

TEST_F(Multicopter, NonFiniteInputsNeverReachAMemoryOrAMotor) {
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        pf::Vec3 omega;
        float stick;
    };
    // 3e38 is just below the largest float, so it counts as finite and Start accepts it, but
    // multiplying it by a modest number overflows to infinity. These rows thus reach the
    // arithmetic behind the check on the keys. The others send NaN or infinity in through the
    // sticks and the rates.
    const std::vector<Row> rows = {
        {"sticks not a number", {}, {0, 0, 0}, kNaN},
        {"infinite sticks", {}, {0, 0, 0}, kInf},
        {"rates not a number", {}, {kNaN, kInf, -kInf}, 0.3f},
        {"huge levelling", {{"autoLevelCoef", "3e38"}}, {0, 0, 0}, 0.3f},
        {"huge drift stop", {{"autoDriftCoef", "3e38"}, {"autoCyclicControl", "1"}}, {0, 0, 0}, 0},
        {"huge gains",
         {{"AgyroRateGain", "3e38"}, {"EgyroControlGain", "-3e38"}, {"RgyroHeadingHoldGain", "3e38"}},
         {1, 1, 1},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto keys = row.keys;
        keys.emplace_back("autoHeightControl", "1");
        keys.emplace_back("autoTurnControl", "1");
        start(keys);
        // A tilted, drifting and sinking pose gives the assists errors to work on; on a still,
        // level model the huge gains would be multiplied by zero.
        pose(pf::Quat::euler(20, 10, 15), {2, -1, 2}, 12);
        controller->localAngularVelocity = row.omega;
        for (int i = 0; i < 4; ++i) {
            sticks(row.stick, -row.stick, row.stick, row.stick);
            step();
        }
        // The memories are checked as well as the outputs: NaN plus a number stays NaN, so one bad
        // value stored here would spoil later steps even after the input recovers.
        for (const PIDController* pid : {&mixer->vSpeedPID, &mixer->vLevelPID, &mixer->xPID, &mixer->zPID}) {
            EXPECT_TRUE(std::isfinite(pid->iState));
            EXPECT_TRUE(std::isfinite(pid->dState));
        }
        for (const AxisGyro* gyro : {&mixer->gyroX, &mixer->gyroY, &mixer->gyroZ}) {
            EXPECT_TRUE(std::isfinite(gyro->rotDistance));
            EXPECT_TRUE(std::isfinite(gyro->fbRotDistance));
        }
        EXPECT_TRUE(std::isfinite(mixer->spdSave));
        for (float channel : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_TRUE(std::isfinite(mixer->getControlData(channel)));
    }
}

TEST(SimMixer, AssistsWithoutAModelOrBodyActOnAStillLevelModel) {
    ParamsRecord record = recordWith({{"controlMode", "4"},
                                      {"autoLevelCoef", "0.5"},
                                      {"autoHeightControl", "1"},
                                      {"autoDriftCoef", "0.5"},
                                      {"autoCyclicControl", "1"}});
    ModelControl bodiless;  // no node, no rigid body
    // The cast is needed because a braced list in a range-for must hold one type, and a bare
    // nullptr has a different type from ModelControl*.
    for (ModelControl* model : {static_cast<ModelControl*>(nullptr), &bodiless}) {
        SimMixer mixer("mixer", "quad");
        mixer.setPr(&record);
        mixer.setMctx(model);
        mixer.Start();
        // With no source linked the sticks are 0, and a missing model or body counts as level,
        // still and at height 0. The assists then find no error, and the four motors must stay at
        // half throttle, which is 0.
        for (int i = 0; i < 3; ++i) mixer.physicsStep(0.01f);
        for (float channel : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_NEAR(mixer.getControlData(channel), 0, 1e-5f);
    }
}
}  // namespace
}  // namespace rcsim

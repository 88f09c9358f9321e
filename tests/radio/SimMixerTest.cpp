#include "radio/SimMixer.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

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

/// A channel source whose channels the test sets; unset channels read 0.
class Source : public SimPart {
public:
    Source(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
    float getControlData(float channel) const override {
        const auto found = channels.find(channel);
        return found == channels.end() ? 0.0f : found->second;
    }
    std::map<float, float> channels;
};

ParamsRecord recordWith(std::vector<std::pair<std::string, std::string>> lines) {
    ParamsRecord record;
    for (auto& [key, value] : lines) record.ht[key] = {std::move(value)};
    return record;
}

TEST(SimMixer, StartReadsItsKeysAndKeepsDefaultsOfAbsentOrNonFiniteOnes) {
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
    EXPECT_EQ(mixer.gyroA.gyroRateGain, 0.9f);  // the prefix picks the set
    EXPECT_EQ(mixer.gyroR.reverseDirection, 1.0f);
    EXPECT_EQ(mixer.gyroR.resolutionMinRotationsPerSec, 1e-7f);
    EXPECT_EQ(mixer.autoHeightControl, 1.0f);
    EXPECT_EQ(mixer.autoDriftCtlZoneCoef, 0.3f);
    EXPECT_EQ(mixer.autoLevelCoef, 0.0f);
}

TEST(SimMixer, EachInputLinksToTheLastMatchAndALaterListReplacesIt) {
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
    mixer.findControllingPart(std::nullopt);
    EXPECT_EQ(mixer.input1.controllingPart, owned[1].get());
    EXPECT_EQ(mixer.inputA.controllingPart, owned[1].get());
    EXPECT_EQ(mixer.input2.controllingPart, owned[2].get());
    EXPECT_EQ(mixer.inputE.controllingPart, nullptr);
    EXPECT_EQ(mixer.inputT.controllingPart, &mixer);
    EXPECT_EQ(mixer.inputR.controllingPart, nullptr);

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
    const std::vector<Row> rows = {
        {"reads its own channel", 0.25f, -0.5f, 0.25f, -0.5f},
        {"not a number: the last value stays", kNaN, kInf, 0.25f, -0.5f},
        {"a finite value again", -1, 1, -1, 1},
    };
    for (const Row& row : rows) {
        rx.channels = {{2.0f, row.ch2}, {4.0f, row.ch4}, {1.0f, 0.9f}};
        mixer.physicsStep(0.01f);
        EXPECT_EQ(mixer.input1.controlData, row.c1) << row.what;
        EXPECT_EQ(mixer.inputR.controlData, row.cR) << row.what;
        EXPECT_EQ(mixer.input2.controlData, 0.0f) << row.what;  // no source: 0 from the start
        EXPECT_EQ(mixer.getControlData(1), row.c1) << row.what;
    }
}

TEST(SimMixer, TwoInputLawsGiveTheSameClampedValueOnEveryChannel) {
    struct Row {
        const char* what;
        float mode, c1, c2, l1, l2, expected;
    };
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
        mixer.input1.controlData = row.c1;
        mixer.input2.controlData = row.c2;
        mixer.linkRatio1 = row.l1;
        mixer.linkRatio2 = row.l2;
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
        mixer.controlMode = 1;
        mixer.mode1LowSpeedMPH = 10;
        mixer.mode1HighSpeedMPH = 30;
        mixer.mode1LinkRatio = 0.8f;
        mixer.input1.controlData = 0.3f;
        mixer.input2.controlData = 0.1f;
    }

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
    const std::vector<Row> rows = {
        {"no body: at rest", false, 0, 0, -0.8f},        {"at rest", true, 0, 0, -0.8f},
        {"below the band", true, 5, 0, -0.8f},           {"middle of the band", true, 20, 0, 0},
        {"top of the band", true, 30, 0, 0.8f},          {"above the band", true, 90, 0, 0.8f},
        {"demo mode sits at the top", true, 0, 1, 0.8f},
    };
    for (const Row& row : rows) {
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
        for (float other : {0.0f, 5.0f, 12.0f, kNaN}) EXPECT_EQ(mixer.getControlData(other), 0.0f) << row.what;
    }
}

TEST(SimMixer, MulticopterMixFollowsTheDroneEngineOfAConvertible) {
    struct Row {
        const char* what;
        float transformType, droneEngine, expected;
    };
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
    mixer.inputA.controllingPart = &rx;
    mixer.physicsStep(0.01f);
    EXPECT_EQ(mixer.tCtl, 0.5f);
    EXPECT_EQ(mixer.tTmp1, 0.5f);
    EXPECT_EQ(mixer.aTmp1, 0.7f);
    for (float channel : {1.0f, 2.0f, 3.0f, 4.0f}) EXPECT_EQ(mixer.getControlData(channel), 0.5f) << channel;
}

}  // namespace
}  // namespace rcsim

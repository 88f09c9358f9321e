// One simulated hour of random sticks, switches, autopilot panels, pad plug-ins and body kicks through
// the whole radio chain of a model holding every kind of radio part, built through the model assembly
// from a parameter text on a real body resting on a ground. After every physics step each channel of
// each part must be finite and inside its range, and every motor speed finite and not negative.

#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/input/VirtualPad.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

namespace pf = rcsim::platform;
using Lines = std::vector<std::string>;

constexpr float kStep = pf::Time::kDefaultFixedDeltaTime;  // the model's physics step
constexpr long kHourSteps = static_cast<long>(3600.0f / kStep + 0.5f);

/// PCG32 (O'Neill), fixed seed: the same hour on every run.
class Pcg32 {
public:
    explicit Pcg32(std::uint64_t seed) {
        next();
        state_ += seed;
        next();
    }
    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }
    float uniform(float low, float high) {
        return low + (high - low) * static_cast<float>(next() >> 8) / static_cast<float>(1u << 24);
    }
    bool chance(float p) { return uniform(0, 1) < p; }

private:
    static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
    std::uint64_t state_ = 0;
};

/// A model with every radio part kind: a helicopter transmitter with curves, two receivers with their
/// assists on (helicopter and plane sets), servos of the travel, direct and retract types (one with no
/// speed, one on a transformation channel), switches with both threshold signs and inverted, two-input
/// mixers of five laws, a multicopter mixer with every assist, gyros on three axes of both versions, and
/// motors on a servo and on the four multicopter commands.
Lines everyKindOfRadioPart() {
    Lines lines = {"#begin params",         "verNumber 6",      "modelMass 2",
                   "centerOfGravity 0 0 0", "dimensions 1 1 1", "#end params"};
    const auto section = [&lines](const std::string& kind, const std::string& name, const Lines& keys) {
        lines.push_back("#begin " + kind + "." + name);
        lines.insert(lines.end(), keys.begin(), keys.end());
        lines.push_back("#end " + kind + "." + name);
    };
    section("transmiter", "Tx",
            {"txmodel 1", "throttleCurveNormal -1 0 0.5 1", "throttleCurveIdleUp 0.2 0.5 1",
             "pitchCurveNormal -0.5 0 0.5", "pitchCurveThrottleHold -1 1", "tailPitchCurveNormal 0 0.1 0.2",
             "expo1 0.3", "expo2 -0.4", "rate1 1.4", "rate2 -1.2", "trim1 0.1", "trim4 -0.05"});
    section("receiver", "RxH",
            {"inputName Tx", "inputType transmiter", "controlMode 1", "autoLevel 1", "autoLevelCoef 0.8",
             "autoTurnControl 1", "autoHeightControl 1", "autoDriftCoef 0.5", "autoDriftCtlZoneCoef 0.2",
             "AenableControlMix 1", "AenableHeadingHoldMix 1", "RsoftwareVersion 1"});
    section("receiver", "RxP", {"inputName Tx", "inputType transmiter", "controlMode 1", "autoHover 1"});
    const auto servo = [&section](const std::string& name, const std::string& from, int channel, const Lines& extra) {
        Lines keys = {"inputName " + from, "inputType receiver", "inputChanel " + std::to_string(channel)};
        keys.insert(keys.end(), extra.begin(), extra.end());
        section("servo", name, keys);
    };
    servo("Ail", "RxH", 1, {"servoSpeed 0.05"});
    servo("Ele", "RxH", 2, {"servoSpeed 0.2", "servoLinkRatio 1", "servoLinkTrim 0"});
    servo("Thr", "RxH", 3, {"servoType 6"});
    servo("Rud", "RxH", 4, {"servoSpeed 0", "servoLinkRatio -1", "servoLinkTrim 0.3"});
    servo("Pit", "RxP", 6, {"servoSpeed 0.1"});
    servo("Gear", "RxP", 5, {"servoType 9", "servoSpeed 1", "servoSpeed1 2"});
    servo("Conv", "none", 100, {"servoSpeed 0.5"});
    section("switch", "SwOn", {"inputName Gear", "inputType servo", "servoLinkRatio 0.2"});
    section("switch", "SwOff", {"inputName Ail", "inputType servo", "servoLinkRatio -0.3", "inverted -1"});
    const Lines laws = {"0", "1", "3", "5", "6"};
    for (std::size_t i = 0; i < laws.size(); ++i)
        section("mixer", "Mix" + std::to_string(i),
                {"controlMode " + laws[i], "input1Name Ail", "input1Type servo", "input2Name Ele", "input2Type servo",
                 "linkRatio1 0.8", "linkRatio2 -0.6", "mode1LowSpeedMPH 2", "mode1HighSpeedMPH 30"});
    section("mixer", "Quad",
            {"controlMode 4",       "inputAName RxH",      "inputAType receiver", "inputAChanel 1",
             "inputEName RxH",      "inputEType receiver", "inputEChanel 2",      "inputTName RxH",
             "inputTType receiver", "inputTChanel 3",      "inputRName RxH",      "inputRType receiver",
             "inputRChanel 4",      "autoLevelCoef 0.7",   "autoTurnControl 1",   "autoHeightControl 1",
             "autoDriftCoef 0.5",   "autoCyclicControl 1", "AenableControlMix 1", "EenableHeadingHoldMix 1",
             "RsoftwareVersion 1"});
    section("gyro", "GyroYaw",
            {"input1Name Rud", "input1Type servo", "input1Chanel 1", "gyroAxis y", "gyroHeadingHoldGain 0.8",
             "gyroControlGain 0.5", "softwareVersion 2"});
    section("gyro", "GyroRoll", {"input1Name RxH", "input1Type receiver", "input1Chanel 1", "gyroAxis x"});
    section("gyro", "GyroPitch",
            {"input1Name Mix0", "input1Type mixer", "input1Chanel 1", "input2Name Pit", "input2Type servo",
             "gyroAxis z", "enableControlMix 0"});
    section("motor", "Main",
            {"inputThrotName Thr", "inputThrotType servo", "inputThrotChanel 1", "powerCurveWatts 300 600 900 800",
             "driveshaft2GearRatio 4", "startDelay 0.5"});
    for (int i = 1; i <= 4; ++i)
        section("motor", "Rotor" + std::to_string(i),
                {"inputThrotName Quad", "inputThrotType mixer", "inputThrotChanel " + std::to_string(i),
                 "powerCurveWatts 200 400 500", "maxRPM 9000", "cutoffTrim 0.1"});
    return lines;
}

bool within(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

/// Runs after the model in every physics step and checks every output of every radio part; keeps the
/// first value out of range and counts them all (no test macro in the hot loop).
class ChainWatch : public pf::Cloneable<ChainWatch> {
public:
    pf::Handle<ModelControl> model;
    long steps = 0;
    long faults = 0;
    std::string firstFault;
    float topRpm = 0;  ///< highest motor speed seen

    void fixedUpdate() override {
        const ModelControl* mc = model.get();
        if (mc == nullptr || mc->notReady) return;
        ++steps;
        for (const auto& tx : *mc->transmiters) {
            for (float ch = 1; ch <= 8; ++ch) expect(*tx, ch, tx->getControlData(ch), -1.5f, 1.5f);
            for (float ch = 11; ch <= 14; ++ch) expect(*tx, ch, tx->getControlData(ch), -1, 1);
            for (float ch : {56.0f, 65.0f, 78.0f, 87.0f}) expect(*tx, ch, tx->getControlData(ch), 0, 1);
        }
        for (const auto& rx : *mc->receivers) {
            const bool assisted = rx->controlMode == 1;
            for (float ch = 1; ch <= 8; ++ch) {
                const bool ownChannel = assisted && (ch <= 4 || ch == 6);
                expect(*rx, ch, rx->getControlData(ch), ownChannel ? -1.0f : -1.5f, ownChannel ? 1.0f : 1.5f);
            }
        }
        for (const auto& servo : *mc->servos) {
            const float travel = std::fabs(servo->servoLinkRatio) + std::fabs(servo->servoLinkTrim);
            expect(*servo, 2, servo->getControlData(2), -travel, travel);  // before channel 1 clamps it
            expect(*servo, 1, servo->getControlData(1), -1, 1);
        }
        for (const auto& sw : *mc->switches)
            for (float ch = 1; ch <= 2; ++ch) {
                const float v = sw->getControlData(ch);
                expect(*sw, ch, v, 0, 1);
                if (v != 0 && v != 1) fault(*sw, ch, v);
            }
        for (const auto& mixer : *mc->mixers) {
            // The multicopter commands are not clamped: four inputs of at most 1.5 mixed by the throttle.
            const float bound = mixer->controlMode == 4 ? kQuadCommandBound : 1.0f;
            for (float ch = 1; ch <= 4; ++ch) expect(*mixer, ch, mixer->getControlData(ch), -bound, bound);
            for (float assisted : {mixer->aCtl, mixer->eCtl, mixer->tCtl, mixer->rCtl})
                expect(*mixer, 0, assisted, -1.5f, 1.5f);
        }
        for (const auto& gyro : *mc->gyros) expect(*gyro, 1, gyro->getControlData(1), -1, 1);
        for (const auto& motor : *mc->motors) {
            expect(*motor, 1, motor->throtControl, -1, 1);
            for (float speed : {motor->currentRPM, motor->currentRPM1, motor->currentVelocity})
                expect(*motor, 0, speed, 0, kHuge);
            topRpm = std::fmax(topRpm, motor->currentRPM);
            for (float shaft : motor->shaftRPM) expect(*motor, -1, shaft, 0, kHuge);
        }
    }

    static constexpr float kHuge = 1e30f;  // a finite upper bound: speeds are only required finite
    static constexpr float kQuadCommandBound = 1.5f + 1.25f * 3 + 1;

    void expect(const SimPart& part, float channel, float value, float low, float high) {
        if (!within(value, low, high)) fault(part, channel, value);
    }
    void fault(const SimPart& part, float channel, float value) {
        if (faults++ == 0)
            firstFault = "step " + std::to_string(steps) + ": " + part.type() + " " + part.name() + " channel " +
                         std::to_string(channel) + " = " + std::to_string(value);
    }
};

/// The model on a body resting on a static ground, the input hub fed by injected sticks and by the real
/// SDL pad path with a virtual pad that is plugged in and out during the run.
struct SoakScene {
    SoakScene() {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);  // no user pad mapping file
        Controller::shared.reset();
        engine.setHeadless(true);
        engine.addModule<pf::PhysicsWorld>();
        engine.addModule<pf::Input>().addSource(std::make_unique<pf::SdlInput>());
        pf::Node& ground = engine.createNode("Ground");
        ground.setPosition({0, -5, 0});
        ground.addComponent<pf::BoxCollider>().setSize({400, 1, 400});

        hub = &engine.createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<ControlerData>();
        hub->cd->initCtlChans();

        pf::Node& root = engine.createNode("Model");
        mc = &root.addComponent<ModelControl>();
        engine.createNode("part", &engine.createNode("body", &root)).addComponent<pf::BoxCollider>();
        loaded = mc->mParams.loadParams(everyKindOfRadioPart()) == 0.0f;
        mc->pr = mc->mParams.getComponentPR("params", "params");
        mc->model = root.handle();
        mc->colliderMode = 1;
        mc->curSkill = 3;
        mc->ctl = hub->handle<Controller>();
        mc->organizeModel();
        watch = &engine.createNode("Watch").addComponent<ChainWatch>();
        watch->model = mc->handle<ModelControl>();
    }
    ~SoakScene() {
        pad.unplug();
        Controller::shared.reset();
    }

    test::TempDir config;
    test::VirtualPad pad;  // before the engine: the input source closes its pads first
    pf::Engine engine;
    Controller* hub = nullptr;
    ModelControl* mc = nullptr;
    ChainWatch* watch = nullptr;
    bool loaded = false;
};

/// Random input of one step: sticks wander and jump (to the ends too), switches flip, the autopilot
/// panels and the input device change now and then, the pad comes and goes, the body gets kicked.
class RandomPilot {
public:
    explicit RandomPilot(SoakScene& scene) : scene_(scene) {}

    void act() {
        Controller& hub = *scene_.hub;
        ModelControl& mc = *scene_.mc;
        for (int i = 1; i <= 4; ++i) {
            float& stick = sticks_[static_cast<std::size_t>(i)];
            if (random_.chance(0.01f))
                stick = random_.chance(0.3f) ? (random_.chance(0.5f) ? -1.0f : 1.0f) : random_.uniform(-1, 1);
            else
                stick = std::fmin(1.0f, std::fmax(-1.0f, stick + random_.uniform(-0.02f, 0.02f)));
            hub.setAxis(i, stick);
        }
        if (random_.chance(0.001f)) mc.throttleHold = 1 - mc.throttleHold;
        if (random_.chance(0.001f)) mc.idleUp = 1 - mc.idleUp;
        if (random_.chance(0.0005f)) mc.sChan[0] = random_.uniform(-1, 1);
        if (random_.chance(0.0005f)) switchPanels();
        if (random_.chance(0.0002f)) hub.controllerType = random_.chance(0.5f) ? 1.0f : 0.0f;
        if (random_.chance(0.00005f)) togglePad();
        if (scene_.pad.pluggedIn() && random_.chance(0.1f))
            scene_.pad.setAxis(static_cast<int>(random_.next() % 6), random_.uniform(-1, 1));
        if (random_.chance(0.002f)) kick();
        loadShafts();
    }

private:
    void switchPanels() {
        for (const auto& rx : *scene_.mc->receivers) {
            const float on = random_.chance(0.8f) ? 1.0f : 0.0f;
            if (random_.chance(0.5f))
                rx->setHeliAP(on, random_.uniform(0, 1), random_.uniform(0, 1), random_.uniform(0, 1),
                              random_.chance(0.5f) ? 1.0f : 0.0f);
            else
                rx->setPlaneAP(on, random_.uniform(0, 1), random_.uniform(0, 1), random_.uniform(0, 1),
                               random_.uniform(0, 1), random_.uniform(0, 1));
        }
    }
    void togglePad() {
        if (scene_.pad.pluggedIn())
            scene_.pad.unplug();
        else
            scene_.pad.plugIn(random_.chance(0.5f) ? test::VirtualPad::Kind::Mapped : test::VirtualPad::Kind::Bare);
    }
    /// What a propeller or rotor on each motor's first two shafts registers in its step: its inertia and a
    /// load that now and then drives the shaft (a rotor in autorotation). The speed it gets back is checked.
    void loadShafts() {
        for (const auto& motor : *scene_.mc->motors)
            for (float shaft = 1; shaft <= 2; ++shaft) {
                const float rpm = motor->getDrifeshaftRPM(shaft, 0.02f, random_.uniform(-0.02f, 0.06f), kStep);
                scene_.watch->expect(*motor, -shaft, rpm, 0, ChainWatch::kHuge);
            }
    }
    void kick() {
        pf::RigidBody* body = scene_.mc->body.get();
        if (body == nullptr) return;
        body->setAngularVelocity({random_.uniform(-6, 6), random_.uniform(-6, 6), random_.uniform(-6, 6)});
        body->setVelocity({random_.uniform(-5, 5), random_.uniform(0, 12), random_.uniform(-5, 5)});
    }

    SoakScene& scene_;
    Pcg32 random_{20261227u};
    std::array<float, 5> sticks_{0, 0, 0, -1, 0};
};

TEST(RadioSoak, OneHourOfRandomInputKeepsEveryChannelFiniteAndInRange) {
    SoakScene scene;
    ASSERT_TRUE(scene.loaded);
    const ModelControl& mc = *scene.mc;
    ASSERT_FALSE(mc.notReady);
    ASSERT_TRUE(mc.transmiters && mc.receivers && mc.servos && mc.mixers && mc.gyros && mc.switches && mc.motors);
    ASSERT_EQ(mc.receivers->size(), 2u);
    ASSERT_EQ(mc.servos->size(), 7u);
    ASSERT_EQ(mc.mixers->size(), 6u);
    ASSERT_EQ(mc.gyros->size(), 3u);
    ASSERT_EQ(mc.switches->size(), 2u);
    ASSERT_EQ(mc.motors->size(), 5u);

    RandomPilot pilot(scene);
    float lowest = 1e9f;
    float highest = -1e9f;
    const auto begin = std::chrono::steady_clock::now();
    for (long frame = 0; frame < kHourSteps; ++frame) {
        pilot.act();
        scene.engine.runFrame(kStep);
        if (const pf::RigidBody* body = mc.body.get()) {
            lowest = std::fmin(lowest, body->node().position().y);
            highest = std::fmax(highest, body->node().position().y);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("soak: %ld physics steps in %.1f s of wall time\n", scene.watch->steps, seconds);

    EXPECT_EQ(scene.watch->faults, 0) << scene.watch->firstFault;
    EXPECT_GE(scene.watch->steps, kHourSteps * 99 / 100) << "a simulated hour of physics steps";
    // The hour was not idle: the body moved on the ground and the assisted chain reached the motors.
    EXPECT_GT(highest - lowest, 1.0f);
    EXPECT_GT(scene.watch->topRpm, 100.0f);
}

}  // namespace
}  // namespace rcsim

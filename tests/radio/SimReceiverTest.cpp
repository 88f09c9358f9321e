/*
 * Checks how SimReceiver turns transmitter channels into the channels that other parts read,
 * either unchanged or corrected by its flight assists. Simple cases use a bare receiver. The
 * assists need a model, so ReceiverOnModel builds one with a rigid body, and each test places it,
 * sets the sticks, steps the receiver and reads the channels back. A step computes the corrected
 * values and stores them, and getControlData then answers them in mode 1, so assist results show
 * only after a step. Height, level and speed memories live in the receiver, so tests either
 * replace it for each row or rely on the rows running in sequence.
 */
#include "radio/SimReceiver.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/math/Quat.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "radio/ChannelSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDt = 0.01f;

/// A transmitter stand-in whose channels the test sets.
using Source = test::ChannelSource;
using test::recordWith;

/// A real model controller on a real rigid body whose pose and velocity the test sets; the receiver is
/// fed by a stand-in transmitter. The auto level, the only assist on by default, is off.
class ReceiverOnModel : public ::testing::Test {
protected:
    // The physics module is added before the body that needs it. The controller gets its body and
    // model handles by hand, and the receiver comes last because it is given the finished
    // controller.
    ReceiverOnModel() {
        engine.addModule<pf::PhysicsWorld>();
        root = &engine.createNode("Model");
        controller = &root->addComponent<ModelControl>();
        rigid = &root->addComponent<pf::RigidBody>();
        controller->body = rigid->handle<pf::RigidBody>();
        controller->model = root->handle();
        rx = makeReceiver();
    }

    // A new receiver starts with empty PID memories, so results for a first step can be worked out
    // by hand. The transmitter is shared, and its channels keep their values when the receiver is
    // replaced.
    std::unique_ptr<SimReceiver> makeReceiver() {
        auto made = std::make_unique<SimReceiver>("receiver", "rx");
        made->setMctx(controller);
        made->setControllingPart(&tx);
        made->controlMode = 1;
        made->autoLevel = 0;
        return made;
    }

    // Leaving the velocity out also stops the body. The tests never step the physics world, so the
    // pose stays as placed however often the receiver steps.
    void place(float height, const pf::Quat& rotation = pf::Quat::identity(), pf::Vec3 velocity = {}) {
        root->setPosition({0, height, 0});
        root->setRotation(rotation);
        rigid->setVelocity(velocity);
    }

    // Steps the receiver alone; neither the engine nor the body moves on.
    void step(int times = 1, float dt = kDt) {
        for (int i = 0; i < times; ++i) rx->physicsStep(dt);
    }

    // Declared first and so destroyed last: the raw pointers below refer to objects the engine
    // owns, and the receiver that uses them goes first.
    pf::Engine engine;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
    pf::RigidBody* rigid = nullptr;
    Source tx;
    std::unique_ptr<SimReceiver> rx;
};

TEST(SimReceiver, StartReadsItsKeysAndKeepsDefaultsOfAbsentOrNonFiniteOnes) {
    ParamsRecord record = recordWith({{"inputName", "tx"},
                                      {"inputType", "transmiter"},
                                      {"controlMode", "1"},
                                      {"autoLevelCoef", "nan"},
                                      {"autoHeightControl", "1"},
                                      {"autoDriftCoef", "0.3"},
                                      {"autoDriftCtlZoneCoef", "0"},
                                      {"autoLevel", "0"},
                                      {"EgyroRateGain", "0.4"},
                                      {"RsoftwareVersion", "1"},
                                      {"AheadingHoldRangeDegree", "inf"}});
    SimReceiver rx("receiver", "rx");
    rx.setPr(&record);
    // A leading A, E or R on a gyro key chooses the set for aileron, elevator or rudder. The
    // values nan and inf parse as numbers, so they have to be rejected separately to keep the
    // default.
    rx.Start();
    EXPECT_EQ(rx.inputName(), "tx");
    EXPECT_EQ(rx.inputType(), "transmiter");
    EXPECT_EQ(rx.controlMode, 1.0f);
    EXPECT_EQ(rx.autoLevelCoef, 0.5f);  // not a number: default
    EXPECT_EQ(rx.autoHeightControl, 1.0f);
    EXPECT_EQ(rx.autoDriftCoef, 0.3f);
    EXPECT_EQ(rx.autoDriftCtlZoneCoef, 0.0f);  // kept; the step guards it
    EXPECT_EQ(rx.autoLevel, 0.0f);
    EXPECT_EQ(rx.autoHover, 0.0f);  // absent: the value just read for autoLevel
    EXPECT_EQ(rx.gyroSetE.gyroRateGain, 0.4f);
    EXPECT_EQ(rx.gyroSetA.gyroRateGain, 0.75f);  // the prefix picks the set
    EXPECT_EQ(rx.gyroSetR.softwareVersion, 1.0f);
    EXPECT_EQ(rx.gyroSetA.headingHoldRangeDegree, 30.0f);  // infinite: default
    // The built-in sets differ where the rudder and elevator gyros are slower or firmer.
    EXPECT_EQ(rx.gyroSetA.headingHoldMaxRotationsPerSec, 2.0f);
    EXPECT_EQ(rx.gyroSetE.headingHoldMaxRotationsPerSec, 1.0f);
    EXPECT_EQ(rx.gyroSetR.headingHoldMaxRotationsPerSec, 1.0f);
    EXPECT_EQ(rx.gyroSetR.gyroHeadingHoldGain, 0.9f);
    EXPECT_EQ(rx.gyroSetE.gyroHeadingHoldGain, 0.75f);
}

TEST(SimReceiver, AbsentAutoHoverFollowsTheDefaultAutoLevel) {
    // An explicit 0 must win although autoLevel, absent here, stays at its default of 1. In the
    // empty section below, autoHover takes that 1 over.
    ParamsRecord record = recordWith({{"autoHover", "0"}});
    SimReceiver rx("receiver", "rx");
    rx.setPr(&record);
    rx.Start();
    EXPECT_EQ(rx.autoLevel, 1.0f);
    EXPECT_EQ(rx.autoHover, 0.0f);
    ParamsRecord empty;
    SimReceiver other("receiver", "rx");
    other.setPr(&empty);
    other.Start();
    EXPECT_EQ(other.autoHover, 1.0f);
}

TEST(SimReceiver, ChannelsByModeAndModelKind) {
    Source tx;
    const std::vector<float> channels = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 56, 65, 78, 87};
    // Sent values are all positive and the assisted fields below all negative, so a channel's sign
    // already tells which of the two it came from.
    for (float ch : channels) tx.channels[ch] = 0.01f * ch;
    ModelControl model;
    SimReceiver rx("receiver", "rx");
    rx.setMctx(&model);
    rx.setControllingPart(&tx);
    // Written directly and never stepped, so the fields keep these values through all rows.
    rx.aCtl = -0.9f;
    rx.eCtl = -0.8f;
    rx.tCtl = -0.7f;
    rx.rCtl = -0.6f;
    rx.pCtl = -0.5f;
    const std::map<float, float> assisted = {{1, -0.9f}, {2, -0.8f}, {3, -0.7f}, {4, -0.6f}, {6, -0.5f}};
    struct Row {
        const char* what;
        float controlMode, modelType;
        bool assists;
    };
    const std::vector<Row> rows = {
        {"mode 0 passes every channel", 0, ModelControl::MODELTYPE_HELI, false},
        {"mode 0 on a plane", 0, ModelControl::MODELTYPE_PLANE, false},
        {"mode 1 replaces 1-4 and 6 only", 1, ModelControl::MODELTYPE_HELI, true},
        {"mode 1 on a boat is assisted too", 1, ModelControl::MODELTYPE_BOAT, true},
        {"mode 1 on a car is assisted too", 1, ModelControl::MODELTYPE_CAR, true},
        {"an unknown mode passes through on a helicopter", 2, ModelControl::MODELTYPE_HELI, false},
        {"an unknown mode passes through on a plane", -1, ModelControl::MODELTYPE_PLANE, false},
        {"an unknown mode passes through on a boat", 2, ModelControl::MODELTYPE_BOAT, false},
        {"an unknown mode passes through on a car", 7, ModelControl::MODELTYPE_CAR, false},
        {"a NaN mode passes through", kNaN, ModelControl::MODELTYPE_HELI, false},
    };
    for (const Row& row : rows) {
        rx.controlMode = row.controlMode;
        // The receiver points to the model, so changing the kind here takes effect without linking
        // again.
        model.modelType = row.modelType;
        for (float ch : channels) {
            const auto replaced = assisted.find(ch);
            // A channel is replaced only if the mode assists and the channel has an assisted
            // field. Channel 13, for example, passes as 0.13 even in mode 1.
            const float expected = row.assists && replaced != assisted.end() ? replaced->second : 0.01f * ch;
            EXPECT_FLOAT_EQ(rx.getControlData(ch), expected) << row.what << " ch " << ch;
        }
        // Channel 9 was not set on the transmitter and has no assisted field, so it reads 0 in
        // each mode.
        EXPECT_EQ(rx.getControlData(9), 0.0f) << row.what;
    }
}

TEST(SimReceiver, WithoutATransmitterEveryChannelIsZeroAndTheThrottleIdles) {
    for (float mode : {0.0f, 1.0f, 2.0f}) {
        for (float type : {SimReceiver::HELI_CONTROL, SimReceiver::PLANE_CONTROL}) {
            SimReceiver rx("receiver", "rx");
            rx.controlMode = mode;
            rx.controlType = type;
            // The outputs start at 0.5 so that a leak would be seen: without a source, even mode 1
            // must not answer these fields.
            rx.aCtl = rx.eCtl = rx.tCtl = rx.rCtl = rx.pCtl = 0.5f;
            rx.physicsStep(kDt);
            for (float ch : {1.0f, 2.0f, 4.0f, 5.0f, 6.0f, 13.0f, 56.0f})
                EXPECT_EQ(rx.getControlData(ch), 0.0f) << "mode " << mode << " ch " << ch;
            EXPECT_EQ(rx.getControlData(3), -1.0f) << "mode " << mode;
            EXPECT_EQ(rx.aCtl, 0.5f) << "the step does nothing";
        }
    }
}

TEST(SimReceiver, NonFiniteTransmitterValuesPassAsRestingValues) {
    Source tx;
    SimReceiver rx("receiver", "rx");
    rx.setControllingPart(&tx);
    struct Row {
        float channel, sent, expected;
    };
    // Channels 3 and 13 rest at -1, the others here at 0. Channel 13 differs from the case without
    // a transmitter, where it answers 0. The last row shows that a finite value passes untouched.
    const std::vector<Row> rows = {
        {1, kNaN, 0}, {2, kInf, 0}, {3, kNaN, -1}, {3, -kInf, -1}, {13, kNaN, -1}, {5, -kInf, 0}, {3, 0.3f, 0.3f},
    };
    for (float mode : {0.0f, 2.0f}) {
        rx.controlMode = mode;
        for (const Row& row : rows) {
            // Replaces the whole map, so each row sends exactly one channel.
            tx.channels = {{row.channel, row.sent}};
            EXPECT_EQ(rx.getControlData(row.channel), row.expected) << "mode " << mode << " ch " << row.channel;
        }
    }
}

TEST(SimReceiver, PanelsSetTheirFields) {
    SimReceiver rx("receiver", "rx");
    // The arguments are mode, level strength, drift strength, gyro strength and height hold. Drift
    // is stored as 0.8 / 4 = 0.2, and a level strength above 0 also switches auto level on.
    rx.setHeliAP(1, 0.6f, 0.8f, 0.3f, 1);
    EXPECT_EQ(rx.controlType, SimReceiver::HELI_CONTROL);
    EXPECT_EQ(rx.controlMode, 1.0f);
    EXPECT_EQ(rx.autoLevelCoef, 0.6f);
    EXPECT_EQ(rx.autoLevel, 1.0f);
    EXPECT_FLOAT_EQ(rx.autoDriftCoef, 0.2f);  // a quarter of the panel's value
    EXPECT_EQ(rx.cyclicGyroCoef, 0.3f);
    EXPECT_EQ(rx.autoHeightControl, 1.0f);
    EXPECT_EQ(rx.autoStabInverted, 1.0f);

    // The same receiver is used again, so values left from the first call would show. NaN and
    // infinity count as strength 0.
    rx.setHeliAP(0, 0, kNaN, kInf, 0);
    EXPECT_EQ(rx.controlMode, 0.0f);
    EXPECT_EQ(rx.autoLevel, 0.0f);  // no strength: no auto level
    EXPECT_EQ(rx.autoDriftCoef, 0.0f);
    EXPECT_EQ(rx.cyclicGyroCoef, 0.0f);

    // The arguments are mode, aileron, elevator, hover, propeller damping and gyro strength.
    // Inverted levelling, switched on by the helicopter panel, is switched off here.
    rx.setPlaneAP(1, 0.5f, 0.4f, 0.8f, 0.7f, 0.9f);
    EXPECT_EQ(rx.controlType, SimReceiver::PLANE_CONTROL);
    EXPECT_EQ(rx.controlMode, 1.0f);
    EXPECT_EQ(rx.autoAileronCoef, 0.5f);
    EXPECT_EQ(rx.autoAileronControl, 1.0f);
    EXPECT_EQ(rx.autoElevatorCoef, 0.4f);
    EXPECT_EQ(rx.autoElevatorControl, 1.0f);
    EXPECT_EQ(rx.autoHover, 1.0f);
    EXPECT_FLOAT_EQ(rx.autoHoverCoef, 0.2f);  // a quarter of the panel's value
    EXPECT_EQ(rx.propDampingCoef, 0.7f);
    EXPECT_EQ(rx.cyclicGyroCoef, 0.9f);
    EXPECT_EQ(rx.autoStabInverted, 0.0f);

    // A negative strength counts as off, just like 0.
    rx.setPlaneAP(0, 0, -0.1f, 0, 1, 0);
    EXPECT_EQ(rx.controlMode, 0.0f);
    EXPECT_EQ(rx.autoAileronControl, 0.0f);
    EXPECT_EQ(rx.autoElevatorControl, 0.0f);
    EXPECT_EQ(rx.autoHover, 0.0f);
    EXPECT_EQ(rx.autoHoverCoef, 0.0f);
}

TEST(SimReceiver, CurveValues) {
    const auto& pts = SimReceiver::msPts;
    const auto& heli = SimReceiver::msVal;
    struct Row {
        float f, expected;
    };
    // The curve is flat at 0 within ±0.1, rises to 1 at 0.25 and then to 6 at 1, mirrored for
    // negative input. So 0.625 gives 1 + 5 × 0.375 / 0.75 = 3.5. Input beyond ±1, infinities
    // included, takes the end value, and NaN gives 0.
    const std::vector<Row> rows = {
        {-2, -6}, {-1, -6},  {-0.625f, -3.5f}, {-0.175f, -0.5f}, {-0.1f, 0},
        {0, 0},   {0.1f, 0}, {0.175f, 0.5f},   {0.25f, 1},       {0.625f, 3.5f},
        {1, 6},   {3, 6},    {kInf, 6},        {-kInf, -6},      {kNaN, 0},
    };
    for (const Row& row : rows) EXPECT_NEAR(SimReceiver::getCurveValue(row.f, heli, pts), row.expected, 1e-5f) << row.f;
    // The plane's target-height rate.
    const std::vector<Row> throttle = {{-1, -5}, {-0.6f, -2.5f}, {-0.2f, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0.5f}};
    // Here the flat part runs from -0.2 to 0.5. Going down, -0.6 is half way to -5; going up, 0.75
    // is half way to 1.
    for (const Row& row : throttle)
        EXPECT_NEAR(SimReceiver::getCurveValue(row.f, SimReceiver::msTrotValPlanes, SimReceiver::msTrotPts),
                    row.expected, 1e-5f)
            << row.f;
    // Degenerate arrays.
    const std::array<float, 1> one{4};
    const std::array<float, 2> two{1, 2};
    // With an empty array or arrays of different lengths the input comes back unchanged. A single
    // point answers its value for this input.
    EXPECT_EQ(SimReceiver::getCurveValue(0.3f, {}, pts), 0.3f);
    EXPECT_EQ(SimReceiver::getCurveValue(0.3f, heli, {}), 0.3f);
    EXPECT_EQ(SimReceiver::getCurveValue(0.3f, two, pts), 0.3f);
    EXPECT_EQ(SimReceiver::getCurveValue(0.3f, one, one), 4.0f);
}

// --- helicopter set ---------------------------------------------------------------------------------

TEST_F(ReceiverOnModel, HeightHoldEngagesAtTheCurrentHeightAndHoldsIt) {
    // Channel 13 is the stick that asks for a climb rate and channel 56 the throttle hold.
    // Channels 3 and 6 get values that the assist would not produce, so passing them through can
    // be recognised.
    rx->autoHeightControl = 1;
    tx.channels = {{3, -0.4f}, {6, 0.2f}, {13, 0}};
    struct Row {
        const char* what;
        float height, stick;
        bool hold;
        float desired;
        float throttle;  // channel 3
    };
    const std::vector<Row> rows = {
        {"engages centred: the current height, not 0", 37, 0, false, 37, 1},
        {"climbed with the stick centred: the height stays", 40, 0, false, 37, 1},
        {"the stick asks for a rate: the current height", 42, 0.5f, false, 42, 1},
        {"still outside: follows", 44, -0.5f, false, 44, 1},
        {"centred again: the last height outside", 46, 0.05f, false, 44, 1},
        {"throttle hold: skipped, the transmitter's throttle", 48, 0, true, 44, -0.4f},
        {"released: engages again at the current height", 50, 0, false, 50, 1},
    };
    // The rows are one flight of a single receiver, so their order counts. The stick at 0.05 is
    // still centred, and the target then stays at 44, the height of the last step outside,
    // although the model is at 46.
    for (const Row& row : rows) {
        place(row.height);
        tx.channels[13] = row.stick;
        tx.channels[56] = row.hold ? 1.0f : 0.0f;
        step();
        EXPECT_FLOAT_EQ(rx->desiredHeight, row.desired) << row.what;
        EXPECT_FLOAT_EQ(rx->getControlData(3), row.throttle) << row.what;
        EXPECT_EQ(rx->throtleHold, row.hold) << row.what;
        if (row.hold) {
            // Throttle hold releases the pitch as well as the throttle, so channel 6 is the
            // transmitter's 0.2 again.
            EXPECT_FLOAT_EQ(rx->getControlData(6), 0.2f) << row.what;
        }
    }
    // Above the held height the pitch comes down.
    place(52);
    step();
    // The held height is 50 and the model is at 52, so the height part of the pitch turns
    // negative.
    EXPECT_LT(rx->pCtl2, 0);
    EXPECT_LT(rx->getControlData(6), 0);

    // Switched off for a step and on again: the height of that moment.
    rx->autoHeightControl = 0;
    // One step with the assist off is needed: it gives the transmitter's throttle back and ends
    // the hold, so switching on again takes 60 and not the old 50.
    step();
    EXPECT_FLOAT_EQ(rx->getControlData(3), -0.4f);
    rx->autoHeightControl = 1;
    place(60);
    step();
    EXPECT_FLOAT_EQ(rx->desiredHeight, 60);
}

TEST_F(ReceiverOnModel, HeightHoldClimbsAtLeastTwoAndAHalfFromAStandstill) {
    struct Row {
        const char* what;
        float stick, vy;
        bool upsideDown;
        float target;  // m/s asked of the climb-rate PID
    };
    const std::vector<Row> rows = {
        {"a small climb from a standstill: 2.5", 0.2f, 0, false, 2.5f},
        {"a small climb while rising: as asked", 0.2f, 0.2f, false, 0.2f / 0.15f - 0.1f / 0.15f},
        {"a larger climb: as asked", 0.5f, 0, false, 1 + 5 * 0.25f / 0.75f},
        {"a descent: as asked", -0.5f, 0, false, -1 - 5 * 0.25f / 0.75f},
        {"upside down the rate is reversed", 0.5f, 0, true, -1 - 5 * 0.25f / 0.75f},
    };
    for (const Row& row : rows) {
        // A used PID would carry its integrator into the next row and spoil the hand-made
        // expectation.
        rx = makeReceiver();
        rx->autoHeightControl = 1;
        // Needed for the upside-down row, where the asked rate changes sign; the upright rows are
        // unaffected.
        rx->autoStabInverted = 1;
        tx.channels = {{13, row.stick}};
        place(10, row.upsideDown ? pf::Quat::angleAxis(180, {1, 0, 0}) : pf::Quat::identity(), {0, row.vy, 0});
        step();
        // A fresh climb-rate PID (p 0.02, i 0.1 with the integrator in -1..1, d 1 on the speed), doubled.
        const float error = row.target - row.vy;
        // For a climb from rest the error is 2.5 and the integrator stops at 1, giving 2 × (0.05 +
        // 0.1) = 0.3. When already rising at 0.2 the target is 0.667, and the speed term makes the
        // sum about -0.288.
        const float expected = 2 * (0.02f * error + 0.1f * std::clamp(error, -1.0f, 1.0f) - row.vy);
        EXPECT_NEAR(rx->pCtl1, expected, 1e-4f) << row.what;
        // The height PID stays at 0 while the stick asks for a rate, so the two laws do not add
        // up.
        EXPECT_EQ(rx->pCtl2, 0.0f) << row.what;
        // Upside down, the pitch is turned round once more before it reaches the channel: -0.307
        // becomes 0.307, which lifts an inverted model less toward its rotor's usual side.
        const float pitch = std::clamp(row.upsideDown ? -expected : expected, -1.0f, 1.0f);
        EXPECT_NEAR(rx->getControlData(6), pitch, 1e-4f) << row.what;
        EXPECT_EQ(rx->getControlData(3), 1.0f) << row.what;
    }
}

TEST_F(ReceiverOnModel, AutoLevelAimsAtLevelFlightTheRightWayUp) {
    // With level strength 0.1 and centred sticks the first step gives 0.1 × (0.009 - 0.1) × angle.
    const float k = 0.1f * (0.009f - 0.1f);
    struct Row {
        const char* what;
        pf::Quat pose;
        float stabInverted;
        bool inv;
        float elevatorAngle, aileronAngle;  // degrees the level law sees
    };
    const std::vector<Row> rows = {
        {"level", pf::Quat::identity(), 0, false, 0, 0},
        {"nose up 30 about z", pf::Quat::angleAxis(30, {0, 0, 1}), 0, false, -30, 0},
        {"nose down 30 about z", pf::Quat::angleAxis(-30, {0, 0, 1}), 0, false, 30, 0},
        {"rolled 30 about x", pf::Quat::angleAxis(30, {1, 0, 0}), 0, false, 0, 30},
        {"rolled -30 about x", pf::Quat::angleAxis(-30, {1, 0, 0}), 0, false, 0, -30},
        {"a heading change is level", pf::Quat::angleAxis(70, {0, 1, 0}), 0, false, 0, 0},
        {"upside down, inverted flight level", pf::Quat::angleAxis(180, {1, 0, 0}), 1, true, 0, 0},
        {"upside down, pitched 20: the correction turns round",
         pf::Quat::angleAxis(20, {0, 0, 1}) * pf::Quat::angleAxis(180, {1, 0, 0}), 1, true, 20, 0},
        {"10 short of inverted", pf::Quat::angleAxis(170, {1, 0, 0}), 1, true, 0, -10},
        {"10 short of inverted without the inverted aim", pf::Quat::angleAxis(170, {1, 0, 0}), 0, true, 180, -170},
    };
    for (const Row& row : rows) {
        rx = makeReceiver();
        rx->autoLevel = 1;
        rx->autoLevelCoef = 0.1f;
        rx->autoStabInverted = row.stabInverted;
        // Empties the sticks, so the channels hold the levelling correction alone.
        tx.channels = {};
        place(5, row.pose);
        step();
        EXPECT_EQ(rx->inv, row.inv) << row.what;
        // The factor k is -0.0091, so an angle of -30 gives 0.273. In the row without the inverted
        // aim, 180 would give -1.638 and is clamped to -1, so that row shows the direction of the
        // correction and not its size.
        EXPECT_NEAR(rx->getControlData(2), std::clamp(k * row.elevatorAngle, -1.0f, 1.0f), 1e-3f) << row.what;
        EXPECT_NEAR(rx->getControlData(1), std::clamp(k * row.aileronAngle, -1.0f, 1.0f), 1e-3f) << row.what;
    }
}

TEST_F(ReceiverOnModel, TurnCoordinationMixesAileronIntoElevatorAndRudder) {
    struct Row {
        const char* what;
        float autoLevel;
        pf::Vec3 velocity;  // m/s, world = model axes here
        float elevator, rudder;
    };
    const std::vector<Row> rows = {
        {"moving along +x", 1, {5, 0, 0}, 0.4f, -0.4f},
        {"at rest", 1, {0, 0, 0}, -0.4f, 0.4f},
        {"half the sideways limit", 1, {5, 0, 1.5f}, 0.4f, -0.2f},
        {"sideways beyond the limit: no rudder", 1, {5, 0, -6}, 0.4f, 0},
        {"needs auto level", 0, {5, 0, 0}, 0, 0},
    };
    for (const Row& row : rows) {
        rx = makeReceiver();
        // Turn coordination works only together with auto level, which makeReceiver switches off;
        // the last row leaves it off to show that.
        rx->autoTurnControl = 1;
        rx->autoLevel = row.autoLevel;
        rx->autoLevelCoef = 0;  // levelling with no strength leaves the sticks as they are
        tx.channels = {{1, 0.4f}};
        place(5, pf::Quat::identity(), row.velocity);
        step();
        // The elevator takes the full aileron of 0.4, with its sign set by motion along +x;
        // standing still counts as not moving forward. The rudder gets the opposite sign and fades
        // with sideways speed: 1.5 m/s halves it, so the limit is 3 m/s.
        EXPECT_NEAR(rx->getControlData(2), row.elevator, 1e-5f) << row.what;
        EXPECT_NEAR(rx->getControlData(4), row.rudder, 1e-5f) << row.what;
        EXPECT_NEAR(rx->getControlData(1), 0.4f, 1e-5f) << row.what;
    }
}

TEST_F(ReceiverOnModel, AutoLevelCoefIsClampedEachStep) {
    rx->autoLevel = 1;
    rx->autoLevelCoef = 3;
    step();
    // The clamped value is written back to the field itself, so 3 is lost after one step and later
    // readers see 1.
    EXPECT_EQ(rx->autoLevelCoef, 1.0f);
    rx->autoLevelCoef = -2;
    step();
    EXPECT_EQ(rx->autoLevelCoef, 0.0f);
}

TEST_F(ReceiverOnModel, DriftStopFadesOverItsZoneAndAZoneOfZeroIsNarrow) {
    struct Row {
        const char* what;
        float zone, aileron;
        float fade;  // 1 centred, 0 once a stick is a zone away
    };
    const std::vector<Row> rows = {
        {"centred", 1.1f, 0, 1},
        {"half the zone", 1.1f, 0.55f, 0.5f},
        {"most of the zone", 1.1f, 1, 0.1f / 1.1f},
        {"beyond the zone", 0.5f, 0.6f, 0},
        {"zone 0 acts as 0.001: centred", 0, 0, 1},
        {"zone 0 acts as 0.001: half of it", 0, 0.0005f, 0.5f},
        {"zone 0 acts as 0.001: a little stick", 0, 0.01f, 0},
        {"negative zone", -1, 0.0005f, 0.5f},
        {"NaN zone", kNaN, 0.0005f, 0.5f},
    };
    for (const Row& row : rows) {
        rx = makeReceiver();
        rx->autoLevel = 1;
        rx->autoLevelCoef = 1;
        rx->autoDriftCoef = 0.4f;
        rx->autoDriftCtlZoneCoef = row.zone;
        // The aileron is moved but the elevator is measured: a stick on one axis fades the drift
        // correction on the other as well.
        tx.channels = {{1, row.aileron}};
        place(5, pf::Quat::identity(), {3, 0, 0});  // drifting forward at 3 m/s: the whole correction
        step();
        // Level with strength 1 keeps 0.81 of the elevator it is given.
        EXPECT_NEAR(rx->getControlData(2), 0.81f * 0.4f * row.fade, 1e-4f) << row.what;
    }
}

TEST_F(ReceiverOnModel, AGyroOfAnUnknownVersionGivesZero) {
    struct Row {
        float version;
        bool output;
    };
    // Only exactly 1 and 2 count. The 1.5 must not be rounded to a known version, and 1e30 and NaN
    // do not fit an integer, so they have to be refused without converting them.
    const std::vector<Row> rows = {{1, true},  {2, true},      {0, false},   {1.5f, false},
                                   {3, false}, {1e30f, false}, {kNaN, false}};
    for (const Row& row : rows) {
        rx = makeReceiver();
        // At full strength the channel comes from the gyro alone, so a gyro that gives 0 leaves 0
        // in spite of the stick at 0.6.
        rx->cyclicGyroCoef = 1;
        rx->gyroSetA.softwareVersion = row.version;
        rx->gyroSetE.softwareVersion = row.version;
        tx.channels = {{1, 0.6f}, {2, -0.6f}};
        place(5);
        step(3);
        EXPECT_EQ(rx->getControlData(1) != 0, row.output) << row.version;
        EXPECT_EQ(rx->getControlData(2) != 0, row.output) << row.version;
    }
}

TEST_F(ReceiverOnModel, NonFiniteInputsNeverReachAMemoryOrAChannel) {
    rx->autoLevel = 1;
    rx->autoTurnControl = 1;
    rx->autoDriftCoef = 0.5f;
    rx->autoHeightControl = 1;
    rx->cyclicGyroCoef = 0.5f;
    // Switch channels 56 and 78 are included, so comparisons against NaN are exercised along with
    // the arithmetic.
    for (float ch : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 12.0f, 13.0f, 56.0f, 78.0f}) tx.channels[ch] = kNaN;
    controller->localAngularVelocity = {kNaN, kInf, -kInf};
    place(5, pf::Quat::angleAxis(10, {1, 0, 0}), {1, 0, 2});
    // The same receiver goes on from the helicopter to the plane set, so a bad value stored by the
    // first would surface in the second.
    for (float type : {SimReceiver::HELI_CONTROL, SimReceiver::PLANE_CONTROL}) {
        rx->controlType = type;
        rx->autoElevatorControl = rx->autoHover = rx->autoAileronControl = 1;
        rx->autoElevatorCoef = rx->autoAileronCoef = rx->autoHoverCoef = 0.5f;
        step(5);
        for (float ch : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f}) {
            const float value = rx->getControlData(ch);
            EXPECT_TRUE(std::isfinite(value)) << "type " << type << " ch " << ch;
            EXPECT_LE(std::fabs(value), 1.0f) << "type " << type << " ch " << ch;
        }
        // PID states outlive the step. One NaN in them would spoil later outputs even after the
        // input had recovered, so clamping the channels alone would not be enough.
        for (const PIDController* pid : {&rx->vSpeedPID, &rx->vHeightPID, &rx->xPID, &rx->zPID}) {
            EXPECT_TRUE(std::isfinite(pid->iState)) << type;
            EXPECT_TRUE(std::isfinite(pid->dState)) << type;
        }
        EXPECT_TRUE(std::isfinite(rx->desiredHeight)) << type;
    }
    // The throttle stick read as idle: height hold descends at the curve's full rate, aiming below.
    rx->controlType = SimReceiver::HELI_CONTROL;
    // With inverted levelling off the sign of the rate is not reversed. Channel 13 is still NaN
    // and reads as -1, which the curve maps to -6.
    rx->autoStabInverted = 0;
    place(5);
    step();
    EXPECT_LT(rx->pCtl1, 0);
}

TEST_F(ReceiverOnModel, AssistsOffLeaveTheOutputsAndTheMemoriesAlone) {
    rx->autoLevel = 1;
    rx->autoHeightControl = 1;
    tx.channels = {{1, 0.5f}, {2, 0.5f}, {13, 0.5f}, {78, 1}};
    place(5, pf::Quat::angleAxis(30, {1, 0, 0}));
    // Mode 0 and the unknown mode 2 behave alike: a step records the switches but runs no assist.
    for (float mode : {0.0f, 2.0f}) {
        rx->controlMode = mode;
        step(3);
        EXPECT_TRUE(rx->idleUp) << "switches are still recorded";
        // A tilted model and a moved stick would have filled these memories, so zeros show that
        // the control laws were not run at all. Otherwise a later switch to mode 1 would start
        // from stale states.
        EXPECT_EQ(rx->xPID.dState, 0.0f) << mode;
        EXPECT_EQ(rx->vSpeedPID.iState, 0.0f) << mode;
        EXPECT_EQ(rx->getControlData(1), 0.5f) << mode;
    }
}

// --- plane set --------------------------------------------------------------------------------------

TEST_F(ReceiverOnModel, PlaneAltitudeHoldAfterTwoSecondsCentred) {
    rx->setPlaneAP(1, 0, 1, 0, 1, 0);  // altitude hold only, at full strength
    struct Row {
        const char* what;
        float height, elevator, throttle;
        bool held;
        float desired;  // checked when held
    };
    const std::vector<Row> rows = {
        {"centred 0.5 s", 10, 0, 0, false, 0},
        {"centred 1 s", 11, 0, 0, false, 0},
        {"centred 1.5 s", 12, 0, 0, false, 0},
        {"centred 2 s: not yet", 13, 0, 0, false, 0},
        {"centred 2.5 s: holds the height now", 14, 0, 0, true, 14},
        {"held against a climb", 16, 0.05f, 0, true, 14},
        {"full throttle raises the target 1 m/s", 16, 0, 1, true, 14.5f},
        {"elevator input drops it", 17, 0.5f, 0, false, 0},
        {"centred again 0.5 s", 18, 0, 0, false, 0},
        {"1 s", 18, 0, 0, false, 0},
        {"1.5 s", 18, 0, 0, false, 0},
        {"2 s", 18, 0, 0, false, 0},
        {"2.5 s: a new height", 19, 0, 0, true, 19},
    };
    for (const Row& row : rows) {
        place(row.height);
        // On a plane channel 12 is the elevator stick that starts or breaks the hold, and channel
        // 13 shifts the target height.
        tx.channels = {{12, row.elevator}, {13, row.throttle}};
        // Half-second steps make the timer exact: four give 2.0 s, which is not yet more than 2,
        // and the fifth engages the hold at the height of that moment.
        step(1, 0.5f);
        EXPECT_EQ(rx->heightSet, row.held) << row.what;
        if (row.held) {
            // Full throttle maps to a target rate of 1 m/s, and 1 × 0.5 s lifts 14 to 14.5. An
            // elevator of 0.05 still counts as centred and does not break the hold.
            EXPECT_FLOAT_EQ(rx->desiredHeight, row.desired) << row.what;
            EXPECT_EQ(rx->pCtl2, 0.0f) << row.what;
        } else {
            // Without a hold the height correction must be 0, so an old one does not keep
            // steering.
            EXPECT_EQ(rx->pCtl1, 0.0f) << row.what;
        }
    }
    // Below the held height the plane climbs: a positive elevator descends, so the command is negative.
    place(10);
    // The last row held 19, so at 10 the plane is 9 m too low.
    step(1, 0.5f);
    EXPECT_LT(rx->pCtl1, 0);
    EXPECT_LT(rx->getControlData(2), 0);
}

TEST_F(ReceiverOnModel, PlaneAltitudeHoldSwitchedOffForgetsItsHeight) {
    rx->setPlaneAP(1, 0, 1, 0, 1, 0);
    place(20);
    // Five steps of 0.5 s pass the two-second wait, and the ASSERT below makes sure there is a
    // hold to forget.
    step(5, 0.5f);
    ASSERT_TRUE(rx->heightSet);
    rx->setPlaneAP(1, 0, 0, 0, 1, 0);
    // A single short step with the assist off is enough to clear both the height and the timer.
    step();
    rx->setPlaneAP(1, 0, 1, 0, 1, 0);
    place(30);
    step(1, 0.5f);
    EXPECT_FALSE(rx->heightSet);
    // The timer started again from 0: it holds just this step's 0.5 s. Four more bring it to 2.5
    // s, and the hold takes 30, not the earlier 20.
    EXPECT_EQ(rx->levelTime1, 0.5f);
    step(4, 0.5f);
    EXPECT_TRUE(rx->heightSet);
    EXPECT_FLOAT_EQ(rx->desiredHeight, 30);
}

TEST_F(ReceiverOnModel, PlaneWingLevellerAndHover) {
    // The leveller with strength 0.1 rolls against the bank: 0.1 × (0.009 - 0.1) × -angle on the first step.
    rx->setPlaneAP(1, 0.1f, 0, 0, 1, 0);
    place(5, pf::Quat::angleAxis(30, {1, 0, 0}));
    step();
    // For a bank of 30 degrees this comes to -0.273.
    EXPECT_NEAR(rx->getControlData(1), 0.1f * (0.009f - 0.1f) * 30, 1e-3f);
    EXPECT_EQ(rx->getControlData(2), 0.0f);  // no hover: nose forward

    // Hanging nose up (the hover measures against the model's -x): the hover assist holds it there (both hover angles
    // 0) and the sticks pass scaled.
    rx = makeReceiver();
    // A hover strength of 1 on the panel is stored as 0.25, the H of the sum below.
    rx->setPlaneAP(1, 0, 0, 1, 1, 0);
    tx.channels = {{2, 0.2f}, {4, -0.2f}};
    place(5, pf::Quat::angleAxis(-90, {0, 0, 1}));  // world up along the model's -x
    step();
    // H = 0.25: e × 0.75 + 0.25 × 0.1 × e × 90.
    EXPECT_NEAR(rx->getControlData(2), 0.2f * 0.75f + 0.25f * 0.1f * 0.2f * 90, 1e-3f);
    EXPECT_NEAR(rx->getControlData(4), -0.2f * 0.75f - 0.25f * 0.1f * 0.2f * 90, 1e-3f);

    // Level flight is far from the hover: the sticks pass unchanged.
    rx = makeReceiver();
    // The sticks are still 0.2 and -0.2 from above, because only the receiver was replaced.
    rx->setPlaneAP(1, 0, 0, 1, 1, 0);
    place(5);
    step();
    EXPECT_FLOAT_EQ(rx->getControlData(2), 0.2f);
    EXPECT_FLOAT_EQ(rx->getControlData(4), -0.2f);
}

}  // namespace
}  // namespace rcsim

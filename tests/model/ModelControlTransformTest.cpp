/*
 * Checks the mode changes of a convertible model by running its sequencer frame by frame and
 * comparing switches, progress values and servo channels with expected numbers. Most tests use a
 * bare controller whose sequencer they call directly, while the last two assemble a model and let
 * the engine's frame step run it. The timeline tests share one path: a table of samples names a
 * time, a value to read and the expected number, and the fixture advances just far enough for each
 * row. Mode switches hold 2 for a request, 1 for on and 0 for off, and progress values run from 0
 * to 1. Expected channel values come from windows within that progress, so they depend on the
 * conversion times as well as on the frame length.
 */
#include "model/ModelControl.h"

#include "radio/Controller.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace rcsim {
namespace {

constexpr float kFrame = 0.02f;      ///< s per frame of every timeline here
constexpr float kTolerance = 1e-3f;  ///< the progress values add up one frame step at a time

/// A bare controller on its root node, past its start-up step (engine factors 0), with a frame time of
/// kFrame for every sequencer step that follows. It is not assembled, so the engine's per-frame step leaves
/// it alone and the tests drive the sequencer themselves. It stands on the ground (1.7 m above the default
/// ground level).
struct Convertible {
    // The start-up frame is not counted in done, so time 0 of a timeline is the moment just before
    // the first direct sequencer step.
    Convertible() : root(engine.createNode("Model")), mc(root.addComponent<ModelControl>()) {
        mc.model = root.handle();
        engine.runFrame(kFrame);
    }

    // Calls the sequencer without running an engine frame, so each call sees the frame time left
    // by the last runFrame. That is kFrame unless a test changes it.
    void frames(int count) {
        for (int i = 0; i < count; ++i) mc.updateTransformModel();
        done += count;
    }
    /// Runs frames until the given time since the first sequencer step.
    void runTo(float seconds) {
        // Rounding matters because times such as 0.3 are not exact in binary: 0.3 / 0.02 can land
        // just below 15, and plain truncation would then stop a frame early.
        const int target = static_cast<int>(std::lround(seconds / kFrame));
        ASSERT_GE(target, done) << "timeline rows out of time order";
        // Rows with the same time give a difference of 0, so they all read the state left by one
        // step.
        frames(target - done);
    }
    /// One step with a frame time of 0 (the game frozen).
    void frozenStep() {
        engine.runFrame(0);
        mc.updateTransformModel();
        engine.runFrame(kFrame);
    }

    // Must stay declared before root and mc: members are initialised in declaration order, and
    // both references are obtained from this engine.
    pf::Engine engine;
    pf::Node& root;
    ModelControl& mc;
    // Runs may reset this to 0 to start a new time base in the middle of a test; runTo() then
    // counts from there.
    int done = 0;  ///< sequencer steps run
};

/// A named value of the controller a timeline looks at.
struct Probe {
    std::string name;
    std::function<float(const ModelControl&)> read;
};

// Wraps a float member in a Probe. The lambda captures the member pointer, not an object, so one
// probe can be shared by all tests and read from whichever controller is passed in.
Probe field(const char* name, float ModelControl::*member) {
    return {name, [member](const ModelControl& m) { return m.*member; }};
}
// The failure message shows both the array index and the channel number, which is 100 higher:
// index 30 is reported as channel 130.
Probe chan(int index) {
    return {"sChan[" + std::to_string(index) + "] (channel " + std::to_string(100 + index) + ")",
            [index](const ModelControl& m) { return m.sChan[static_cast<std::size_t>(index)]; }};
}
// The state is an int in the controller; turning it into a float lets it sit in the same tables as
// the progress values. Its values are small, so the conversion is exact.
const Probe state{"modelTransState", [](const ModelControl& m) { return static_cast<float>(m.modelTransState); }};
const Probe heliConv = field("transHeliConv", &ModelControl::transHeliConv);
const Probe planeConv = field("transPlaneConv", &ModelControl::transPlaneConv);
const Probe droneConv = field("transDroneConv", &ModelControl::transDroneConv);
const Probe gearConv = field("transGearConv", &ModelControl::transGearConv);
const Probe hullConv = field("transHullConv", &ModelControl::transHullConv);
const Probe boatConv = field("transBoatConv", &ModelControl::transBoatConv);
const Probe carConv = field("transCarConv", &ModelControl::transCarConv);
const Probe heliEngine = field("transHeliEngine", &ModelControl::transHeliEngine);
const Probe planeEngine = field("transPlaneEngine", &ModelControl::transPlaneEngine);
const Probe boatEngine = field("transBoatEngine", &ModelControl::transBoatEngine);
const Probe carEngine = field("transCarEngine", &ModelControl::transCarEngine);
const Probe droneEngine = field("transDroneEngine", &ModelControl::transDroneEngine);
const Probe gearSwitch = field("transGearSwitch", &ModelControl::transGearSwitch);
const Probe hullSwitch = field("transHullSwitch", &ModelControl::transHullSwitch);
const Probe park = field("parkProp", &ModelControl::parkProp);

/// The value a probe must show at a time (s since the first sequencer step); rows in time order.
struct Sample {
    float at;
    Probe probe;
    float value;
};

// Plays the rows in order on one model. Time only moves forward, so a new row has to go at its
// place in time; a row that lies behind the frames already run trips the check in runTo().
void expectTimeline(Convertible& model, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        model.runTo(s.at);
        EXPECT_NEAR(s.probe.read(model.mc), s.value, kTolerance) << s.probe.name << " at " << s.at << " s";
    }
}

// The conversion takes 6 s, so time / 6 is the progress and each channel opens over its own part
// of it. Channel 30 covers 0 to 0.1, hence 0.5 at 0.3 s (progress 0.05). The engine factor covers
// 0.4 to 1: at 2.7 s the progress is 0.45, which gives 0.05 / 0.6.
TEST(Transformation, HelicopterModeFromRest) {
    Convertible model;
    model.mc.transHeliSwitch = 2;  // the play screen's heli button
    expectTimeline(model, {
                              {0.02f, state, 1},                          // accepted in the first frame
                              {0.02f, gearSwitch, 1},                     // 1.7 m above the ground: down
                              {0.02f, gearConv, 0},                       // the gear follows its switch a frame later
                              {0.3f, chan(30), 0.5f},   {0.3f, park, 2},  // held parked while converting in
                              {0.6f, chan(30), 1},      {0.6f, chan(31), 0},
                              {1.2f, chan(31), 0.5f},   {2.1f, chan(32), 0.5f},
                              {2.1f, chan(33), 0},      {2.4f, heliEngine, 0},  // the engine starts at 40 %
                              {2.7f, chan(33), 0.5f},   {2.7f, heliEngine, 0.05f / 0.6f},
                              {3.3f, chan(34), 0.5f},   {4.2f, chan(35), 0.5f},
                              {4.2f, heliEngine, 0.5f}, {4.8f, chan(35), 1},
                              {4.8f, chan(36), 0},  // the last window opens at 4.8 s
                              {5.4f, chan(36), 0.5f},   {5.4f, park, 2},
                              {6.0f, heliEngine, 1},    {6.0f, heliConv, 1},
                              {6.1f, park, 0},                                // free once the conversion is complete
                              {6.1f, chan(36), 1},      {6.1f, chan(20), 0},  // other groups untouched
                              {6.1f, chan(10), 0},      {6.1f, chan(0), 1},   // the gear is down by now
                              {6.1f, chan(1), 1},
                          });
}

TEST(Transformation, HelicopterModeOffParksTheRotor) {
    Convertible model;
    model.mc.transHeliSwitch = 2;
    model.runTo(6.2f);
    // Exact comparison works because the progress is limited to 1; the extra 0.2 s past the 6 s
    // absorb rounding in the summed steps.
    ASSERT_EQ(model.mc.transHeliConv, 1.0f);
    // Switching off runs the same progress backwards, so windows close in reverse order. After 3 s
    // the progress is 0.5: channel 33 is still fully open, channel 34 already closed, and the
    // engine factor is (0.5 - 0.4) / 0.6 = 0.5 / 3.
    model.mc.transHeliSwitch = 0;
    // A value other than 0, so that the row at 0.02 s proves that switching off resets the angle.
    model.mc.parkDegree = 45;
    model.done = 0;  // the times below count from the switch-off
    expectTimeline(model, {
                              {0.02f, state, 0},
                              {0.02f, park, 0},  // free for the first 1 %
                              {0.02f, field("parkDegree", &ModelControl::parkDegree), 0},
                              {0.04f, park, 0},
                              {0.1f, park, 1},  // then turned to its park angle
                              {3.0f, park, 1},
                              {3.0f, heliEngine, 0.5f / 3},
                              {3.0f, chan(34), 0},
                              {3.0f, chan(33), 1},
                              {5.5f, park, 2},  // held for the last 10 %
                              {5.5f, chan(30), 0.5f / 0.6f},
                              {6.1f, heliConv, 0},
                              {6.1f, park, 0},
                              {6.1f, chan(30), 0},
                              {6.1f, heliEngine, 0},
                          });
}

TEST(Transformation, PlaneModeFromRest) {
    Convertible model;
    model.mc.transPlaneSwitch = 2;
    expectTimeline(model, {
                              {0.02f, state, 2},
                              {0.02f, gearSwitch, 1},
                              {0.5f, chan(20), 0.4f},
                              {0.5f, chan(10), 0.5f},  // the drone arm channel also rises
                              {0.5f, planeEngine, 0.1f},
                              {1.0f, chan(10), 1},
                              {1.0f, chan(12), 0},
                              {1.24f, chan(20), 0.992f},
                              {1.24f, chan(21), 0},
                              {1.26f, chan(20), 1},  // channel 20 is open after 1.25 s
                              {1.7f, chan(21), 0.36f},
                              {1.7f, chan(12), 0.14f / 0.3f},
                              {2.5f, chan(12), 1},
                              {2.5f, chan(14), 0},
                              {2.5f, chan(22), 0},
                              {3.1f, chan(23), 0},  // channel 23 runs from 3.1 s ...
                              {3.1f, chan(22), 0.24f},
                              {3.1f, chan(14), 0.4f},
                              {3.5f, chan(23), 0.08f / 0.23f},
                              {4.0f, chan(10), 1},  // ... and channel 10 falls back from 4 s
                              {4.0f, chan(14), 1},
                              {4.24f, chan(23), 0.228f / 0.23f},
                              {4.26f, chan(23), 1},  // ... to 4.25 s
                              {4.5f, chan(10), 0.5f},
                              {5.0f, chan(10), 0},
                              {5.0f, chan(22), 1},
                              {5.0f, planeEngine, 1},
                              {5.1f, planeConv, 1},
                              {5.1f, chan(11), 0},  // drone-only channels are not the plane's
                              {5.1f, chan(13), 0},
                              {5.1f, chan(30), 0},
                          });
}

// Channels 10 and 12 are shared with the plane, but channel 12 has another window here: it reaches
// 0.5 at 2.5 s, where the plane already has it fully open. Changing a shared channel for one mode
// must leave the other mode's timing as it is.
TEST(Transformation, DroneModeFromRest) {
    Convertible model;
    model.mc.transDroneSwitch = 2;
    expectTimeline(model, {
                              {0.02f, state, 16},     {0.02f, gearSwitch, 0},  // 1.7 m: above the drone's 1 m
                              {0.5f, chan(10), 0.5f}, {0.5f, chan(11), 0.5f},
                              {0.5f, chan(12), 0},    {0.5f, droneEngine, 0.1f},
                              {1.0f, chan(10), 1},    {1.0f, chan(11), 1},
                              {2.5f, chan(12), 0.5f}, {2.5f, chan(13), 0.5f},
                              {4.5f, chan(10), 0.5f},  // arms fall back over the last 20 %
                              {4.5f, chan(11), 0.5f}, {4.5f, chan(12), 1},
                              {5.1f, droneConv, 1},   {5.1f, droneEngine, 1},
                              {5.1f, chan(10), 0},    {5.1f, chan(11), 0},
                              {5.1f, chan(13), 1},    {5.1f, chan(14), 0},  // the plane's channel
                              {5.1f, chan(20), 0},
                          });
}

// The engine needs 2 s and the hull 4 s, and boatConv is the mean of the two. The hull starts one
// frame after the engine, so at 0.62 s the engine has made 31 steps (0.31) and the hull 30 (0.15),
// giving 0.23. Sample times end in .02 to put the hull on round numbers.
TEST(Transformation, BoatModeDeploysTheHullAndRaisesTheGear) {
    Convertible model;
    model.mc.transBoatSwitch = 2;
    expectTimeline(model, {
                              {0.02f, state, 4},
                              {0.02f, hullSwitch, 1},  // deployed in the same frame ...
                              {0.02f, gearSwitch, 0},
                              {0.02f, hullConv, 0},  // ... and ramping from the next
                              {0.02f, boatEngine, 0.01f},
                              {0.62f, hullConv, 0.15f},
                              {0.62f, chan(40), 0.5f},
                              {0.62f, boatEngine, 0.31f},
                              {0.62f, boatConv, 0.23f},
                              {2.02f, boatEngine, 1},
                              {2.02f, hullConv, 0.5f},
                              {2.02f, chan(40), 1},
                              {2.02f, boatConv, 0.75f},
                              {4.1f, hullConv, 1},
                              {4.1f, boatConv, 1},
                              {4.1f, chan(0), 0},
                          });
}

// Same pattern as the boat, with the gear taking 5 s: at 2.02 s the engine is at 1 and the gear at
// 0.4, so carConv is 0.7. The gear channels open one after another, 0 then 2 then 1. Channel 2
// covers gear progress 0.3 to 0.6, hence 0.1 / 0.3 at that moment.
TEST(Transformation, CarModeLowersTheGearOverFiveSeconds) {
    Convertible model;
    model.mc.transCarSwitch = 2;
    expectTimeline(model, {
                              {0.02f, state, 8},         {0.02f, gearSwitch, 1},  // down in the same frame ...
                              {0.02f, hullSwitch, 0},    {0.02f, gearConv, 0},    // ... and coming down from the next
                              {0.02f, carEngine, 0.01f}, {0.02f, carConv, 0.005f},  {0.62f, gearConv, 0.12f},
                              {0.62f, chan(0), 0.4f},    {0.62f, carEngine, 0.31f}, {1.52f, chan(0), 1},
                              {1.52f, chan(2), 0},       {2.02f, carEngine, 1},     {2.02f, chan(2), 0.1f / 0.3f},
                              {2.02f, carConv, 0.7f},    {3.02f, chan(2), 1},       {3.02f, chan(1), 0},
                              {4.02f, chan(1), 0.5f},    {5.1f, gearConv, 1},       {5.1f, chan(1), 1},
                              {5.1f, carConv, 1},        {5.1f, chan(40), 0},
                          });
}

/// One mode: its switch, the progress value that blocks requests and its conversion time.
struct Mode {
    const char* name;
    // Member pointers let one test body run for different modes; they are applied to the
    // controller with mc.*field.
    float ModelControl::*switchField;
    // For boat and car this is the engine factor and not the conversion value, because the latter
    // also contains the slower hull or gear.
    float ModelControl::*progress;
    float duration;  ///< s
};
const Mode kHeli{"heli", &ModelControl::transHeliSwitch, &ModelControl::transHeliConv, 6};
const Mode kPlane{"plane", &ModelControl::transPlaneSwitch, &ModelControl::transPlaneConv, 5};
const Mode kBoat{"boat", &ModelControl::transBoatSwitch, &ModelControl::transBoatEngine, 2};
const Mode kCar{"car", &ModelControl::transCarSwitch, &ModelControl::transCarEngine, 2};
const Mode kDrone{"drone", &ModelControl::transDroneSwitch, &ModelControl::transDroneConv, 5};

// Adds up the values that hold a request back. None of them goes below 0, so a sum of exactly 0
// means that each one is 0.
float progressSum(const ModelControl& m) {
    return m.transHeliConv + m.transPlaneConv + m.transBoatEngine + m.transCarEngine + m.transDroneConv;
}

TEST(Transformation, ARequestWaitsUntilEveryModeIsRetracted) {
    struct Row {
        Mode from, to;
    };
    // The boat's hull (4 s) and the car's gear (5 s) are still moving when their engines reach 0: they do
    // not hold a request back.
    const std::vector<Row> rows = {{kHeli, kPlane}, {kPlane, kDrone}, {kBoat, kCar}, {kCar, kHeli}, {kDrone, kBoat}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from.name) + " to " + row.to.name);
        Convertible model;
        ModelControl& mc = model.mc;
        mc.*row.from.switchField = 2;
        // Longer than the slowest conversion (6 s), so the first mode is complete whichever row is
        // running.
        model.runTo(6.5f);
        ASSERT_EQ(mc.*row.from.progress, 1.0f);
        // Both switches change before the next step, so the sequencer sees the old mode going off
        // and the new request in the same frame.
        mc.*row.from.switchField = 0;
        mc.*row.to.switchField = 2;

        // Counts the steps until the request turns from 2 into 1. The limit of 1000 steps (20 s)
        // keeps a request that is never accepted from hanging the test; the check after the loop
        // then fails.
        int waited = 0;
        // Holds the sum as it was before the most recent step. If that was already 0 and the
        // request is still pending, the sequencer has missed the first possible frame, which the
        // assertion at the top of the loop reports.
        float sumBefore = progressSum(mc);
        while (mc.*row.to.switchField == 2 && waited < 1000) {
            ASSERT_GT(sumBefore, 0.0f) << "not accepted in the first frame with every mode retracted";
            EXPECT_EQ(mc.*row.to.progress, 0.0f);
            sumBefore = progressSum(mc);
            model.frames(1);
            ++waited;
        }
        ASSERT_EQ(mc.*row.to.switchField, 1.0f);
        EXPECT_EQ(sumBefore, 0.0f);
        // Helicopter to plane: 6 s down is 300 steps, plus one step that accepts, so about 6.02 s.
        // The margin of one and a half frames allows for one step more or less when the summed
        // ramp does not reach 0 exactly on time.
        EXPECT_NEAR(waited * kFrame, row.from.duration + kFrame, 1.5f * kFrame);
        // The new mode's ramp starts in the frame that accepts it.
        EXPECT_NEAR(mc.*row.to.progress, kFrame / row.to.duration, 1e-6f);
    }
}

// The rows bracket each mode's limit, and the limit itself still counts as down: helicopter 2 m,
// plane 10 m, drone 1 m. Over water the gear stays up even below the limit, as with the plane at 3
// m.
TEST(Transformation, GearFollowsTheHeightAboveGroundAndWater) {
    struct Row {
        Mode mode;
        float height;  ///< m above the ground level
        bool overWater;
        float gear;
    };
    const std::vector<Row> rows = {
        {kHeli, 2, false, 1},     {kHeli, 2.5f, false, 0},   {kHeli, 1, true, 0},  {kPlane, 2.5f, false, 1},
        {kPlane, 10, false, 1},   {kPlane, 10.5f, false, 0}, {kPlane, 3, true, 0}, {kDrone, 1, false, 1},
        {kDrone, 1.5f, false, 0}, {kDrone, 0.5f, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode.name) + " at " + std::to_string(row.height) +
                     (row.overWater ? " m over water" : " m"));
        Convertible model;
        model.mc.groundLevel = -0.5f;
        // Adding the ground level of -0.5 makes the height above ground equal to the row's value.
        // A sequencer that used the bare y position would get the rows at the limits right but
        // fail those half a metre above them.
        model.root.setPosition({3, row.height - 0.5f, -2});
        model.mc.overWater = row.overWater;
        // Starting from the opposite value makes sure the result was written by the step and not
        // simply left over.
        model.mc.transGearSwitch = 1 - row.gear;  // starts the other way
        model.mc.*row.mode.switchField = 2;
        model.frames(1);
        // One step both accepts the request and sets the gear, since a fresh model has nothing to
        // retract.
        EXPECT_EQ(model.mc.transGearSwitch, row.gear);
        // And it follows the height from frame to frame.
        model.root.setPosition({3, row.gear == 1 ? 20.0f : -0.5f, -2});
        model.mc.overWater = false;
        model.frames(1);
        EXPECT_EQ(model.mc.transGearSwitch, 1 - row.gear);
    }
}

// Both rows switch the car off in the air and differ only in whether a helicopter request is
// pending. The request cannot be accepted yet because the car's engine is still running down, so
// the state is 0 in both cases, but the gear decision differs.
TEST(Transformation, GearGoesUpWithEveryModeOffButWaitsWithARequest) {
    struct Row {
        const char* what;
        bool heliRequested;
        float gearSwitch;
        bool carConvIsEngine;  ///< transCarConv follows the car engine alone (gear down, car not on)
    };
    const std::vector<Row> rows = {
        {"car off, nothing requested: up at once", false, 0, false},
        {"car off, a helicopter waiting: left down", true, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Convertible model;
        ModelControl& mc = model.mc;
        mc.transCarSwitch = 2;
        model.runTo(6);
        ASSERT_EQ(mc.transGearSwitch, 1.0f);
        mc.transCarSwitch = 0;
        if (row.heliRequested) mc.transHeliSwitch = 2;
        model.root.setPosition({0, 10, 0});  // well above the helicopter's 2 m
        model.frames(1);
        EXPECT_EQ(mc.transGearSwitch, row.gearSwitch);
        EXPECT_EQ(mc.modelTransState, 0);
        ASSERT_GT(mc.transCarEngine, 0.0f);
        const float blended = (mc.transGearConv + mc.transCarEngine) / 2;
        // After one step the engine is at 0.99. With the gear left down, carConv has to equal that
        // value; with the gear going up it has to be the mean with the gear's own progress.
        EXPECT_NEAR(mc.transCarConv, row.carConvIsEngine ? mc.transCarEngine : blended, 1e-6f);
        // Guards the check above: if both formulas gave the same number, it could not tell the two
        // rows apart.
        EXPECT_NE(mc.transCarEngine, blended);
    }
}

// Follows the waiting case to its end. The car's engine needs 2 s from the switch-off at 6 s, so
// the request is still pending at 7 s and accepted just after 8 s. Only then does the helicopter's
// height limit apply and raise the gear.
TEST(Transformation, AcceptedHelicopterHighUpRaisesTheWaitingGear) {
    Convertible model;
    ModelControl& mc = model.mc;
    mc.transCarSwitch = 2;
    model.runTo(6);
    mc.transCarSwitch = 0;
    mc.transHeliSwitch = 2;
    model.root.setPosition({0, 10, 0});
    model.runTo(7);  // the car's engine still runs down
    EXPECT_EQ(mc.transHeliSwitch, 2.0f);
    EXPECT_EQ(mc.transGearSwitch, 1.0f);
    model.runTo(8.1f);  // accepted; 11.7 m above the ground
    EXPECT_EQ(mc.transHeliSwitch, 1.0f);
    EXPECT_EQ(mc.transGearSwitch, 0.0f);
}

// Each mode has its own power of two, but the state holds a single mode and not a combination:
// helicopter with car gives 8, not 9. The last row starts from requests, and both are accepted in
// one step because no mode has any progress yet.
TEST(Transformation, CurrentModeIsTheLastSwitchOnInModeOrder) {
    struct Row {
        const char* what;
        std::array<float, 5> switches;  ///< heli, plane, boat, car, drone
        int state;
    };
    const std::vector<Row> rows = {
        {"none", {0, 0, 0, 0, 0}, 0},
        {"heli", {1, 0, 0, 0, 0}, 1},
        {"plane", {0, 1, 0, 0, 0}, 2},
        {"boat", {0, 0, 1, 0, 0}, 4},
        {"car", {0, 0, 0, 1, 0}, 8},
        {"drone", {0, 0, 0, 0, 1}, 16},
        {"heli and plane", {1, 1, 0, 0, 0}, 2},
        {"heli and car", {1, 0, 0, 1, 0}, 8},
        {"boat and car", {0, 0, 1, 1, 0}, 8},
        {"car and drone", {0, 0, 0, 1, 1}, 16},
        {"two requests accepted together", {2, 0, 2, 0, 0}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Convertible model;
        ModelControl& mc = model.mc;
        mc.transHeliSwitch = row.switches[0];
        mc.transPlaneSwitch = row.switches[1];
        mc.transBoatSwitch = row.switches[2];
        mc.transCarSwitch = row.switches[3];
        mc.transDroneSwitch = row.switches[4];
        model.frames(1);
        EXPECT_EQ(mc.modelTransState, row.state);
    }
}

TEST(Transformation, APendingRequestIsNotTheCurrentMode) {
    Convertible model;
    ModelControl& mc = model.mc;
    // Set by hand instead of being played. One step takes off only 0.02 / 5 = 0.004, so the plane
    // still blocks the request afterwards.
    mc.transPlaneConv = 0.5f;  // the plane still retracting
    mc.transPlaneSwitch = 0;
    mc.transHeliSwitch = 2;
    model.frames(1);
    EXPECT_EQ(mc.transHeliSwitch, 2.0f);
    EXPECT_EQ(mc.modelTransState, 0);
    EXPECT_EQ(mc.transHeliConv, 0.0f);
}

// With the switch on, the rotor is held (2) until the progress is exactly 1, and from then on the
// park angle is left alone. With the switch off, the rows give held between 0 and 0.1, turned to
// the angle (1) between 0.1 and 0.99, and free (0) at 0, at 0.1 and from 0.99 up.
TEST(Transformation, RotorParkingByHelicopterProgress) {
    struct Row {
        float heliSwitch;
        float progress;
        float parkProp;
        float parkDegree;  ///< from 45 before the step
    };
    const std::vector<Row> rows = {
        {1, 0, 2, 0},     {1, 0.5f, 2, 0},  {1, 0.999f, 2, 0}, {1, 1, 0, 45},  // left as it was
        {0, 0, 0, 0},     {0, 0.05f, 2, 0}, {0, 0.1f, 0, 0},   {0, 0.2f, 1, 0},
        {0, 0.98f, 1, 0}, {0, 0.99f, 0, 0}, {0, 1, 0, 0},      {2, 0.5f, 1, 0},  // a request that waits is not on
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("switch " + std::to_string(row.heliSwitch) + ", progress " + std::to_string(row.progress));
        Convertible model;
        model.mc.transHeliSwitch = row.heliSwitch;
        model.mc.transHeliConv = row.progress;
        // Neither -1 nor 45 is a result the step computes, so a value that survives shows that the
        // step did not write it.
        model.mc.parkProp = -1;
        model.mc.parkDegree = 45;
        // A normal step would move the progress off the row's value, and limits such as 0.1 and
        // 0.99 could then not be tested exactly.
        model.frozenStep();
        EXPECT_EQ(model.mc.transHeliConv, row.progress);
        EXPECT_EQ(model.mc.parkProp, row.parkProp);
        EXPECT_EQ(model.mc.parkDegree, row.parkDegree);
    }
}

// Channel 10 is used by more than one mode, and a mode stops writing it once its progress is 0.
// The value from the last step with some progress left therefore stays, while channel 20 goes to
// 0.
TEST(Transformation, ChannelsOfARetractedModeKeepTheirLastWrite) {
    Convertible model;
    ModelControl& mc = model.mc;
    mc.transPlaneSwitch = 2;
    model.runTo(2);
    mc.transPlaneSwitch = 0;
    float lastChannel10 = mc.sChan[10];
    while (mc.transPlaneConv > 0) {
        model.frames(1);
        // The step that brings the progress to 0 is left out, so this ends up with the value
        // written from the smallest progress above 0.
        if (mc.transPlaneConv > 0) lastChannel10 = mc.sChan[10];
    }
    ASSERT_GT(lastChannel10, 0.0f);  // written from a small progress, not from 0
    model.frames(100);
    EXPECT_EQ(mc.sChan[10], lastChannel10);
    EXPECT_EQ(mc.sChan[20], 0.0f);  // the plane's own channels follow its progress to 0
}

TEST(Transformation, AModelWithEveryModeOffStaysAtRest) {
    Convertible model;
    ModelControl& mc = model.mc;
    // Gear and hull start as deployed, which shows that the sequencer itself takes them back when
    // no mode is on. The checks look at the end state after 500 steps.
    mc.transGearSwitch = 1;
    mc.transHullSwitch = 1;
    model.runTo(10);
    EXPECT_EQ(mc.modelTransState, 0);
    EXPECT_EQ(mc.transGearSwitch, 0.0f);
    EXPECT_EQ(mc.transHullSwitch, 0.0f);
    for (const float value :
         {mc.transHeliConv, mc.transPlaneConv, mc.transDroneConv, mc.transGearConv, mc.transHullConv, mc.transBoatConv,
          mc.transCarConv, mc.transHeliEngine, mc.transPlaneEngine, mc.transBoatEngine, mc.transCarEngine,
          mc.transDroneEngine, mc.parkProp})
        EXPECT_EQ(value, 0.0f);
    for (std::size_t i = 0; i < mc.sChan.size(); ++i) EXPECT_EQ(mc.sChan[i], 0.0f) << "sChan[" << i << "]";
}

// With convTime2 at 0 the plane's ramp has no length. A frame time of 0 must still leave the
// progress alone, and the first frame with time must carry it all the way, in either direction,
// with the channels following in that same frame.
TEST(Transformation, ADurationOfZeroCompletesAtOnce) {
    Convertible model;
    model.mc.convTime2 = 0;
    model.mc.transPlaneSwitch = 2;
    model.frozenStep();  // no time, no movement
    EXPECT_EQ(model.mc.transPlaneConv, 0.0f);
    model.frames(1);
    EXPECT_EQ(model.mc.transPlaneConv, 1.0f);
    EXPECT_EQ(model.mc.sChan[22], 1.0f);
    model.mc.transPlaneSwitch = 0;
    model.frames(1);
    EXPECT_EQ(model.mc.transPlaneConv, 0.0f);
}

// toOne() maps f to 0 at f1 and 1 at f2, linear in between and limited outside: 0.7 in the window
// 0.4 to 1 gives 0.3 / 0.6 = 0.5. A window without width would divide by 0, and a NaN input has to
// come out as 0 so that it does not reach a channel.
TEST(Transformation, ToOneWindows) {
    struct Row {
        float f1, f2, f, value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {0, 0.3f, 0.15f, 0.5f},
        {0.4f, 1, 0.7f, 0.5f},
        {0.2f, 0.8f, 0.1f, 0},
        {0.2f, 0.8f, 0.9f, 1},
        {0.62f, 0.85f, 0.62f, 0},
        {0.62f, 0.85f, 0.85f, 1},
        {0.5f, 0.5f, 0.5f, 0},  // no width: closed up to its start
                                // ...
        {0.5f, 0.5f, 0.6f, 1},  // ... open past it
        {0, 1, nan, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.f1) + ".." + std::to_string(row.f2) + " at " + std::to_string(row.f));
        const float value = ModelControl::toOne(row.f1, row.f2, row.f);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_NEAR(value, row.value, 1e-6f);
    }
}

// Through the engine: the per-frame step of an assembled model runs the sequencer with the frame time.

std::vector<std::string> mainSection(const std::vector<std::string>& keys) {
    std::vector<std::string> lines = {"#begin params", "verNumber 6"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.push_back("#end params");
    return lines;
}

struct AssembledModel {
    // The order matters: the parameters are loaded before their section is fetched, and the model
    // is assembled from that before the first frame runs. EXPECT is used because gtest's fatal
    // ASSERT cannot be used in a constructor.
    explicit AssembledModel(const std::vector<std::string>& keys)
        : root(engine.createNode("Model")), mc(root.addComponent<ModelControl>()) {
        engine.addModule<pf::PhysicsWorld>();
        engine.createNode("part", &engine.createNode("body", &root));
        EXPECT_EQ(mc.mParams.loadParams(mainSection(keys)), 0.0f);
        mc.pr = mc.mParams.getComponentPR("params", "params");
        mc.model = root.handle();
        mc.colliderMode = 1;
        mc.organizeModel();
        mc.ctl = engine.createNode("Controller2").addComponent<Controller>().handle<Controller>();
        // With a frame time of 0 the start-up uses up no conversion time, so runFor() counts from
        // progress 0.
        engine.runFrame(0);  // start-up step
        // Without gravity the body does not fall during the run, which would change the height
        // that the gear depends on.
        mc.body->setUseGravity(false);
    }
    // Runs whole engine frames, unlike Convertible::frames(), so the sequencer is reached through
    // the controller's own frame step and gets the engine's scaled time.
    void runFor(float seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) engine.runFrame(kFrame);
    }

    pf::Engine engine;
    pf::Node& root;
    ModelControl& mc;
};

TEST(TransformationInTheFrameStep, AConvertibleStartsInItsFileModeAndFreezesWithTheGame) {
    AssembledModel model({"modelTransCapab 3", "modelTransState 2"});
    ModelControl& mc = model.mc;
    // The mode from the file is on straight after start-up without passing through a request, yet
    // its progress still begins at 0 and takes the full 5 s.
    ASSERT_EQ(mc.transPlaneSwitch, 1.0f);
    model.runFor(1);
    EXPECT_EQ(mc.modelTransState, 2);
    EXPECT_NEAR(mc.transPlaneConv, 0.2f, kTolerance);
    EXPECT_NEAR(mc.sChan[10], 1, 1e-3f);

    // Copied, because mc.sChan keeps changing; the comparison after the pause is exact, as a
    // frozen game must not move anything.
    const std::array<float, ModelControl::sChanNum> channels = mc.sChan;
    const float progress = mc.transPlaneConv;
    // runFor() still passes kFrame to each frame; the scale of 0 is what stops the sequencer's
    // time.
    model.engine.time().setTimeScale(0);
    model.runFor(0.5f);
    EXPECT_EQ(mc.transPlaneConv, progress);
    EXPECT_EQ(mc.sChan, channels);

    model.engine.time().setTimeScale(1);
    // Together with the first second this makes 5.1 s of running time, just past the conversion
    // time. The half second spent frozen does not count.
    model.runFor(4.1f);
    EXPECT_EQ(mc.transPlaneConv, 1.0f);
    EXPECT_EQ(mc.transPlaneEngine, 1.0f);
    EXPECT_EQ(mc.sChan[22], 1.0f);
}

TEST(TransformationInTheFrameStep, AModelThatIsNotConvertibleKeepsEveryChannelAtZero) {
    AssembledModel model({"modelType 1"});
    ModelControl& mc = model.mc;
    // Set by hand to show that the sequencer also runs for this model and takes the gear back.
    mc.transGearSwitch = 1;
    model.runFor(3);
    EXPECT_EQ(mc.transGearSwitch, 0.0f);  // raised: no mode is on
    EXPECT_EQ(mc.modelTransState, 0);
    EXPECT_EQ(mc.transPlaneEngine, 0.0f);
    EXPECT_EQ(mc.transGearConv, 0.0f);
    for (std::size_t i = 0; i < mc.sChan.size(); ++i) EXPECT_EQ(mc.sChan[i], 0.0f) << "sChan[" << i << "]";
}

}  // namespace
}  // namespace rcsim

// The transformation sequencer of convertible models, run once per frame:
// a requested mode is accepted only when every mode is fully retracted; each
// mode's progress then ramps towards 1 (switch on) or 0 (switch off) over its
// conversion time, and the progress values open the transformation channels
// (sChan) in fixed windows, drive the engine factors, the landing gear, the
// hull and the rotor parking, and give the current mode (modelTransState).
//
// Channel windows, per group (index into sChan):
//   car (gear)    0: 0-0.3   1: 0.6-1     2: 0.3-0.6
//   drone        10, 11: 0-0.2, back to 0 over 0.8-1   12, 13: 0.2-0.8
//                 (from the plane progress: 10 as above, 12: 0.2-0.5, 14: 0.5-0.8)
//   plane        20: 0-0.25  21: 0.25-0.5  22: 0.5-1  23: 0.62-0.85
//   heli         30: 0-0.1  31: 0.1-0.3  32: 0.3-0.4  33: 0.4-0.5  34: 0.5-0.6  35: 0.6-0.8  36: 0.8-1
//   boat (hull)  40: 0-0.3
// The drone and plane groups share channels 10 and 12; as only one mode ramps
// at a time they never have two writers at once. Channels of a mode at
// progress 0 keep the values of their last write.

#include "model/ModelControl.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace rcsim {

namespace {

/// The stretch of a progress value over which one channel goes from 0 to 1.
struct Window {
    int channel;
    float from;
    float to;
};

constexpr Window kGearWindows[] = {{0, 0.0f, 0.3f}, {2, 0.3f, 0.6f}, {1, 0.6f, 1.0f}};
constexpr Window kPlaneWindows[] = {{20, 0.0f, 0.25f}, {21, 0.25f, 0.5f}, {22, 0.5f, 1.0f}, {23, 0.62f, 0.85f}};
constexpr Window kHeliWindows[] = {{30, 0.0f, 0.1f}, {31, 0.1f, 0.3f}, {32, 0.3f, 0.4f}, {33, 0.4f, 0.5f},
                                   {34, 0.5f, 0.6f}, {35, 0.6f, 0.8f}, {36, 0.8f, 1.0f}};
/// The drone channels the plane progress also drives (channel 10 falls back as well).
constexpr Window kPlaneDroneWindows[] = {{10, 0.0f, 0.2f}, {12, 0.2f, 0.5f}, {14, 0.5f, 0.8f}};
constexpr Window kHullWindow = {40, 0.0f, 0.3f};
/// Drone arm channels; they fall back to 0 over the last part of the progress.
constexpr Window kDroneArmWindows[] = {{10, 0.0f, 0.2f}, {11, 0.0f, 0.2f}};
constexpr Window kDroneMoveWindows[] = {{12, 0.2f, 0.8f}, {13, 0.2f, 0.8f}};
constexpr float kFallBackFrom = 0.8f;  ///< progress from which channel 10 (and drone channel 11) fall back

constexpr float kHeliEngineFrom = 0.4f;  ///< heli progress at which its engine factor starts
constexpr float kHeliGearHeight = 2;     ///< m above ground up to which the gear is down
constexpr float kPlaneGearHeight = 10;   ///< m
constexpr float kDroneGearHeight = 1;    ///< m

// Rotor parking while converting out of helicopter mode.
constexpr float kParkHoldBelow = 0.1f;   ///< heli progress below which the rotor is held
constexpr float kParkTurnBelow = 0.99f;  ///< heli progress below which it turns to its park angle
constexpr float kParkFree = 0;           ///< parkProp: rotor free
constexpr float kParkTurn = 1;           ///< parkProp: turn to parkDegree and stop
constexpr float kParkHold = 2;           ///< parkProp: held at parkDegree

constexpr float kOn = 1;         ///< a mode, gear or hull switch that is on
constexpr float kRequested = 2;  ///< a mode switch the play screen asks for

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}

float directionOf(float switchValue) {
    return switchValue == kOn ? 1.0f : -1.0f;
}

/// The change of a progress value this frame: dt / duration in the given direction. A duration that is not
/// positive completes the ramp at once (while time runs).
float rampStep(float dt, float duration, float direction) {
    const float step = duration > 0 ? dt / duration : (dt > 0 ? 1.0f : 0.0f);
    return step * direction;
}

void writeWindows(std::array<float, ModelControl::sChanNum>& channels, const auto& windows, float progress) {
    for (const Window& w : windows) channels[w.channel] = ModelControl::toOne(w.from, w.to, progress);
}

/// 1 when the gear may be down: the model is at most maxHeight above the ground and not over water.
float gearNearGround(float height, float maxHeight, bool overWater) {
    return height <= maxHeight && !overWater ? 1.0f : 0.0f;
}

/// Gear and hull switches for this frame's modes; the landing gear is down for a car, up for a boat, down
/// near the ground for a helicopter, plane or drone, and up when no mode is on or requested.
void updateGearAndHullSwitches(ModelControl& mc, bool allOffOnEntry) {
    if (mc.transCarSwitch == kOn) {
        mc.transGearSwitch = kOn;
        mc.transHullSwitch = 0;
    } else if (allOffOnEntry) {
        mc.transGearSwitch = 0;
    }
    if (mc.transBoatSwitch == kOn) {
        mc.transGearSwitch = 0;
        mc.transHullSwitch = kOn;
    } else {
        mc.transHullSwitch = 0;
    }
    // Ground level and water come from the ground probe of the last frame (it runs after this step).
    const float height = mc.node().position().y - mc.groundLevel;
    if (mc.transHeliSwitch == kOn) mc.transGearSwitch = gearNearGround(height, kHeliGearHeight, mc.overWater);
    if (mc.transPlaneSwitch == kOn) mc.transGearSwitch = gearNearGround(height, kPlaneGearHeight, mc.overWater);
    if (mc.transDroneSwitch == kOn) mc.transGearSwitch = gearNearGround(height, kDroneGearHeight, mc.overWater);
}

void updateRotorParking(ModelControl& mc) {
    const float c = mc.transHeliConv;
    if (mc.transHeliSwitch == kOn) {
        // Converting into helicopter mode: the rotor stays parked until the conversion is complete.
        if (c < 1) {
            mc.parkProp = kParkHold;
            mc.parkDegree = 0;
        } else {
            mc.parkProp = kParkFree;
        }
        return;
    }
    // Converting out of it: free for the first 1 %, turned to its park angle, held for the last 10 %.
    if (c > 0 && c < kParkHoldBelow)
        mc.parkProp = kParkHold;
    else if (c > kParkHoldBelow && c < kParkTurnBelow)
        mc.parkProp = kParkTurn;
    else
        mc.parkProp = kParkFree;
    mc.parkDegree = 0;
}

void rampHeli(ModelControl& mc, float dt) {
    mc.transHeliConv = clamp01(mc.transHeliConv + rampStep(dt, mc.convTime1, mc.convSign1));
    writeWindows(mc.sChan, kHeliWindows, mc.transHeliConv);
    mc.transHeliEngine = ModelControl::toOne(kHeliEngineFrom, 1, mc.transHeliConv);
    updateRotorParking(mc);
}

void rampPlane(ModelControl& mc, float dt) {
    const float step = rampStep(dt, mc.convTime2, mc.convSign2);
    mc.transPlaneConv = clamp01(mc.transPlaneConv + step);
    mc.transPlaneEngine = clamp01(mc.transPlaneEngine + step);
    const float p = mc.transPlaneConv;
    writeWindows(mc.sChan, kPlaneWindows, p);
    if (p <= 0) return;
    writeWindows(mc.sChan, kPlaneDroneWindows, p);
    if (p > kFallBackFrom) mc.sChan[kPlaneDroneWindows[0].channel] = 1 - ModelControl::toOne(kFallBackFrom, 1, p);
}

void rampBoatHullCarGear(ModelControl& mc, float dt) {
    mc.transBoatEngine = clamp01(mc.transBoatEngine + rampStep(dt, mc.convTime3, mc.convSign3));
    mc.transHullConv = clamp01(mc.transHullConv + rampStep(dt, mc.convTime7, mc.convSign7));
    mc.sChan[kHullWindow.channel] = ModelControl::toOne(kHullWindow.from, kHullWindow.to, mc.transHullConv);
    mc.transCarEngine = clamp01(mc.transCarEngine + rampStep(dt, mc.convTime4, mc.convSign4));
    mc.transGearConv = clamp01(mc.transGearConv + rampStep(dt, mc.convTime6, mc.convSign6));
    writeWindows(mc.sChan, kGearWindows, mc.transGearConv);
}

void rampDrone(ModelControl& mc, float dt) {
    const float step = rampStep(dt, mc.convTime5, mc.convSign5);
    mc.transDroneConv = clamp01(mc.transDroneConv + step);
    mc.transDroneEngine = clamp01(mc.transDroneEngine + step);
    const float d = mc.transDroneConv;
    if (d <= 0) return;
    for (const Window& w : kDroneArmWindows) {
        mc.sChan[w.channel] = ModelControl::toOne(w.from, w.to, d);
        if (d > kFallBackFrom) mc.sChan[w.channel] = 1 - ModelControl::toOne(kFallBackFrom, 1, d);
    }
    writeWindows(mc.sChan, kDroneMoveWindows, d);
}

/// The current mode as one bit; tested heli, plane, boat, car, drone, so the last one found wins.
int transState(const ModelControl& mc) {
    int state = 0;
    if (mc.transHeliSwitch == kOn) state = static_cast<int>(ModelControl::T_STATE_HELI);
    if (mc.transPlaneSwitch == kOn) state = static_cast<int>(ModelControl::T_STATE_PLANE);
    if (mc.transBoatSwitch == kOn) state = static_cast<int>(ModelControl::T_STATE_BOAT);
    if (mc.transCarSwitch == kOn) state = static_cast<int>(ModelControl::T_STATE_CAR);
    if (mc.transDroneSwitch == kOn) state = static_cast<int>(ModelControl::T_STATE_DRONE);
    return state;
}

}  // namespace

float ModelControl::toOne(float f1, float f2, float f) {
    const float width = f2 - f1;
    if (std::isnan(f)) return 0;            // no progress is no opening
    if (width == 0) return f > f1 ? 1 : 0;  // a window of no width opens past its start
    return clamp01((f - f1) / width);
}

void ModelControl::updateTransformModel() {
    const float dt = engine().time().deltaTime();
    float* const modeSwitches[] = {&transHeliSwitch, &transPlaneSwitch, &transBoatSwitch, &transCarSwitch,
                                   &transDroneSwitch};

    // A request waits until every mode is fully retracted (a pending request counts as a mode not off).
    const bool allOffOnEntry =
        std::all_of(std::begin(modeSwitches), std::end(modeSwitches), [](const float* s) { return *s == 0; });
    if (transHeliConv + transPlaneConv + transBoatEngine + transCarEngine + transDroneConv == 0)
        for (float* s : modeSwitches)
            if (*s == kRequested) *s = kOn;

    // Directions; the gear and hull ramp by their switches of the last frame.
    convSign1 = directionOf(transHeliSwitch);
    convSign2 = directionOf(transPlaneSwitch);
    convSign3 = directionOf(transBoatSwitch);
    convSign4 = directionOf(transCarSwitch);
    convSign5 = directionOf(transDroneSwitch);
    convSign6 = directionOf(transGearSwitch);
    convSign7 = directionOf(transHullSwitch);
    updateGearAndHullSwitches(*this, allOffOnEntry);

    rampHeli(*this, dt);
    rampPlane(*this, dt);
    rampBoatHullCarGear(*this, dt);
    rampDrone(*this, dt);
    modelTransState = transState(*this);

    transBoatConv = (transHullConv + transBoatEngine) / 2;
    transCarConv =
        transCarSwitch != kOn && transGearSwitch == kOn ? transCarEngine : (transGearConv + transCarEngine) / 2;
}

}  // namespace rcsim

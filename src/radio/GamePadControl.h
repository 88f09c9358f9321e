#pragma once
// The transmitter's input sampler: each physics step it reads axes 1 to 4 of
// the model's input hub and the model's throttle-hold and idle-up switches.
// Aileron and rudder are negated so that a right stick gives a negative
// value, as the transmitter's channels expect.
//
// Before its first sample the sticks are centred and the throttle sits at
// idle (-1), so a motor does not spool up before the first input. Without a
// model or a hub a step keeps the previous sample.

#include "platform/scene/Handle.h"

#include <cmath>

namespace rcsim {

namespace pf = rcsim::platform;

class Controller;
class ModelControl;

class GamePadControl {
public:
    /// Samples the hub and the model's switches; a non-finite axis reads 0 (the throttle -1).
    void FixedUpdate(float dt);

    ModelControl* mctx = nullptr;  ///< the model; set by the transmitter before every sample

    float aelStickDirect() const { return aelStickDirect_; }
    void setAelStickDirect(float v) { keepFinite(aelStickDirect_, v); }
    float elevStickDirect() const { return elevStickDirect_; }
    void setElevStickDirect(float v) { keepFinite(elevStickDirect_, v); }
    float trotStickDirect() const { return trotStickDirect_; }
    void setTrotStickDirect(float v) { keepFinite(trotStickDirect_, v); }
    float rudStickDirect() const { return rudStickDirect_; }
    void setRudStickDirect(float v) { keepFinite(rudStickDirect_, v); }
    float holdOnRow() const { return holdOnRow_; }
    void setHoldOnRow(float v) { keepFinite(holdOnRow_, v); }
    float holdOffRow() const { return holdOffRow_; }
    void setHoldOffRow(float v) { keepFinite(holdOffRow_, v); }
    float idleOnRow() const { return idleOnRow_; }
    void setIdleOnRow(float v) { keepFinite(idleOnRow_, v); }
    float idleOffRow() const { return idleOffRow_; }
    void setIdleOffRow(float v) { keepFinite(idleOffRow_, v); }
    float throttleHold() const { return throttleHold_; }
    void setThrottleHold(float v) { keepFinite(throttleHold_, v); }
    float flightMode() const { return flightMode_; }
    void setFlightMode(float v) { keepFinite(flightMode_, v); }

private:
    /// Writes only finite values: nothing non-finite reaches a channel.
    static void keepFinite(float& field, float v) {
        if (std::isfinite(v)) field = v;
    }

    pf::Handle<Controller> ctl_;  ///< the model's hub as of the last sample
    float aelStickDirect_ = 0;    ///< -axis 1
    float elevStickDirect_ = 0;   ///< axis 2
    float trotStickDirect_ = -1;  ///< axis 3; idle until the first sample
    float rudStickDirect_ = 0;    ///< -axis 4
    // Inputs of channels 5 to 8; nothing drives them yet, so those channels carry trim and rate alone.
    float holdOnRow_ = 0;
    float holdOffRow_ = 0;
    float idleOnRow_ = 0;
    float idleOffRow_ = 0;
    float throttleHold_ = 0;  ///< 1 on, 0 off
    float flightMode_ = 0;    ///< idle-up: 1 on, 0 off
};

}  // namespace rcsim

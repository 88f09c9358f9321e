/*
 * Turns stick and rotation rate into a limited control signal for one axis. Both gyro versions
 * start with front, which integrates measured and commanded rotation, and end in store; between
 * them one forms a weighted sum and the other runs PID controllers. The flybar law bypasses both
 * but uses the same two rotations, so state left by one law carries over into the other.
 */
#include "radio/AxisGyro.h"

#include "platform/math/MathUtil.h"

#include <cmath>

namespace rcsim {

using platform::mathf::finiteOr;

namespace mathf = platform::mathf;

namespace {

/// A range or rate that must be positive to mean anything: else 0.
float positiveOr0(float value) {
    return mathf::isFinite(value) && value > 0.0f ? value : 0.0f;
}

/// 1 when the mix is off, else 1 - |x|.
float mixFactor(float enabled, float x) {
    return enabled == 0.0f ? 1.0f : 1.0f - std::fabs(x);
}

}  // namespace

inline AxisGyro::Front AxisGyro::front(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad,
                                       float maxSpeedSecRad, float hhMaxSpeedSec, float xAngleMax) {
    dt = finiteOr(dt, 0);
    const float x = finiteOr(xControl, 0);
    const float maxRate = positiveOr0(maxSpeedSecRad);
    float r = mathf::clamp(finiteOr(rotXSpeedSecRad, 0), -maxRate, maxRate);
    // The dead band follows the clamp: with limits 0.1 and 5, a rate of 0.05 becomes 0 and a rate
    // of 7 becomes 5.
    if (std::fabs(r) < finiteOr(minSpeedSecRad, 0)) r = 0;
    rotDistance += r * dt;

    const float range = positiveOr0(xAngleMax);
    const float commanded = fbRotDistance + dt * x * finiteOr(hhMaxSpeedSec, 0);
    // Keeps the commanded rotation within range of the measured one, so a held stick cannot build
    // up an unbounded error. With rotation 1 and range 0.5, a command of 2 is cut to 1.5 and h is
    // 1. A zero range makes both equal.
    fbRotDistance = mathf::clamp(finiteOr(commanded, 0), rotDistance - range, rotDistance + range);
    const float h = range > 0.0f ? mathf::clamp((fbRotDistance - rotDistance) / range, -1.0f, 1.0f) : 0.0f;
    return {x, r, h};
}

inline float AxisGyro::store(float out) {
    // Tested before clamping so that a NaN from the gains or sums becomes 0.
    controlSignal = mathf::isFinite(out) ? mathf::clamp(out, -1.0f, 1.0f) : 0.0f;
    return controlSignal;
}

float AxisGyro::updateGyroAxisV1(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad,
                                 float maxSpeedSecRad, float hhMaxSpeedSec, float xAngleMax, float controlGain,
                                 float rateGain, float hhGain, float enableControlMix, float enableHeadingHoldMix) {
    const Front f = front(dt, xControl, rotXSpeedSecRad, minSpeedSecRad, maxSpeedSecRad, hhMaxSpeedSec, xAngleMax);
    const float cm = mixFactor(enableControlMix, f.x);
    // With no heading gain, the heading error must not weaken the rate term either.
    const float hm = hhGain == 0.0f ? 1.0f : mixFactor(enableHeadingHoldMix, f.h);
    // The negative divisor makes the rate term oppose the rotation. With unit gains, mixes off and
    // h 0, stick 0.5 gives 0.165 and rate 3.14 gives -0.165, so the output is 0.
    return store(f.x * controlGain * 0.33f + f.h * hhGain * 0.33f + (f.r / -6.28f) * (cm * hm * rateGain) * 0.33f);
}

float AxisGyro::updateGyroAxisV2(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad,
                                 float maxSpeedSecRad, float hhMaxSpeedSec, float xAngleMax, float controlGain,
                                 float rateGain, float hhGain, float enableControlMix, float enableHeadingHoldMix) {
    if (!ratePID) ratePID.emplace();
    if (!hhPID) hhPID.emplace();
    if (!controlPID) controlPID.emplace();
    const Front f = front(dt, xControl, rotXSpeedSecRad, minSpeedSecRad, maxSpeedSecRad, hhMaxSpeedSec, xAngleMax);

    // Here the stick fades heading hold, down to nothing at full stick; version 1 uses the heading
    // error in its heading mix instead.
    const float hhK = hhGain * mixFactor(enableHeadingHoldMix, f.x);
    hhPID->pGain = hhK;
    hhPID->iGain = 0;
    hhPID->dGain = hhK;
    hhVal = hhPID->updatePID(f.h, rotDistance);

    const float rateK = rateGain * mixFactor(enableControlMix, f.x);
    const float hhRate = positiveOr0(hhMaxSpeedSec);
    // Scales the rate to stick units: rate 2 against a limit of 4 is 0.5, which leaves no error at
    // stick 0.5. The test avoids dividing by zero.
    const float rateRatio = hhRate > 0.0f ? f.r / hhRate : 0.0f;
    rateVal = ratePID->updatePID(f.x - rateRatio, f.x);

    controlVal = f.x;
    return store(rateK * rateVal + f.x * controlGain + hhK * hhVal);
}

float AxisGyro::updateFlyBarAxis(float dt, float rxControl, float rotXSpeedSecRad, float maxPaddleAngle,
                                 float maxFlyBarAngle, float massCoef) {
    dt = finiteOr(dt, 0);
    const float m = rotDistance + finiteOr(rotXSpeedSecRad, 0) * dt;
    const float mass = positiveOr0(massCoef);
    const float drive = finiteOr(maxPaddleAngle, 0) * finiteOr(rxControl, 0) + m - fbRotDistance;
    // A larger mass slows the flybar: with no paddle input, m 0.2, flybar 0, dt 0.1 and mass 0.5
    // it moves 0.04.
    const float moved = mass > 0.0f ? fbRotDistance + dt * drive / mass : fbRotDistance;
    const float range = positiveOr0(maxFlyBarAngle);
    // Applies even when the mass holds the flybar, which is dragged along once the rotation is
    // more than range away.
    const float f = mathf::clamp(finiteOr(moved, 0), m - range, m + range);
    const float out = range > 0.0f ? mathf::clamp((m - f) / range, -1.0f, 1.0f) : 0.0f;
    controlSignal = out;
    rotDistance = m;
    fbRotDistance = f;
    return out;
}

void AxisGyro::reset() {
    // Both rotations are cleared together, since the laws use their difference and clearing one
    // alone could leave a false error.
    controlSignal = 0;
    rotDistance = 0;
    fbRotDistance = 0;
}

}  // namespace rcsim

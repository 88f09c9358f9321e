/*
 * Turns propeller geometry, blade angle, shaft speed and airspeed into pitch, thrust, torque and
 * power through functions that keep no state. Thrust and torque share one path: airspeed becomes
 * an advance per revolution, then an inflow angle at the blade station, and the blade angle minus
 * that inflow is looked up in the airfoil. Lift and drag are then resolved along the shaft for
 * thrust or around it for torque, and power follows from torque.
 */
#include "aero/PropCalc.h"

#include "aero/Airfoil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rcsim {
namespace {

constexpr float kInchesPerMetre = 39.37f;
/// Thrust and torque scale of the blade element: d^4 * adjustment * this * rpm^2.
constexpr float kBladeScale = 5.0835492e-11f;
constexpr float kNewtonsPerPoundTorque = 4.4394f;
constexpr float kNewtonsPerPound = 4.445213f;
constexpr float kHorsepowerFactor = 5252.0f;
constexpr float kDegToRad = 3.1415927f / 180.0f;
/// Below this rotation speed a propeller pushed through the air windmills.
constexpr float kWindmillRpm = 360.0f;

float finiteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

/// Inflow angle at the blade station and the airfoil's coefficients there.
struct BladeElement {
    float station;  ///< diameter of the station, inches
    float inflowDeg;
    float lift;
    float drag;
};

// Example for a 10 inch propeller at 10 m/s and 6000 rpm: the advance is 3.94 inches, the station
// 7.5 and the inflow atan(3.94 / 23.56) = 9.5 degrees, so a 20 degree blade looks up 10.5. In
// reverse rotation with forward airspeed the inflow is negative and adds to the blade angle.
BladeElement bladeElement(float diamInch, float deg, float rpm, float propSpeedMs, const Airfoil& wing) {
    const float advance = PropCalc::getPropPitchInch(propSpeedMs, rpm);
    const float station = 0.75f * diamInch;
    const float inflowDeg = PropCalc::getPitchDegree(station, advance);
    const float alpha = deg - inflowDeg;
    return {station, inflowDeg, wing.computeLiftCoef(alpha), wing.computeDragCoef(alpha)};
}

// Squaring rpm loses the direction of rotation, so thrust and torque each restore the sign
// themselves.
float bladeScale(float station, float adjustment, float rpm) {
    const float d2 = station * station;
    return d2 * d2 * adjustment * kBladeScale * rpm * rpm;
}

}  // namespace

float PropCalc::getPitchDegree(float diamInch, float pitchInch) {
    const double quotient = static_cast<double>(pitchInch) / (std::numbers::pi * static_cast<double>(diamInch));
    // Only NaN is caught: a zero diameter with a nonzero pitch gives an infinite quotient, which
    // atan turns into 90 degrees with the pitch's sign.
    if (std::isnan(quotient)) return 0.0f;
    return static_cast<float>(std::atan(quotient) * 180.0 / std::numbers::pi);
}

float PropCalc::getPitchRad(float diamInch, float pitchInch) {
    const double quotient = static_cast<double>(pitchInch) / (std::numbers::pi * static_cast<double>(diamInch));
    if (std::isnan(quotient)) return 0.0f;
    return static_cast<float>(std::atan(quotient));
}

float PropCalc::getPitchInch(float diamInch, float degree) {
    return static_cast<float>(std::tan(static_cast<double>(degree) * std::numbers::pi / 180.0) *
                              static_cast<double>(diamInch) * std::numbers::pi);
}

float PropCalc::getPropPitchInch(float speedMs, float rpm) {
    // Avoids dividing by a stopped shaft; at a 7.5 inch station 1000 inches gives an inflow near
    // 89 degrees, almost straight along the shaft.
    if (std::fabs(rpm) < 0.1f) return speedMs >= 0.0f ? 1000.0f : -1000.0f;
    return speedMs / (rpm / 60.0f) * kInchesPerMetre;
}

float PropCalc::getRelativePropPitch(float pitchInch, float rpm, float speed) {
    return pitchInch - getPropPitchInch(speed, rpm);
}

float PropCalc::getRelativePropPitchDeg(float diam, float pitchDeg, float rpm, float speed) {
    return pitchDeg - getPitchDegree(diam, getPropPitchInch(speed, rpm));
}

float PropCalc::getPropSpeedMS(float pitchInch, float rpm) {
    // Inches per minute become miles per hour, then m/s: 10 inches at 6000 rpm gives 56.8 mph, or
    // 25.4 m/s.
    return pitchInch * rpm * 0.000947f * 0.44704f;
}

float PropCalc::getPropThrustNt(float diamInch, float deg, float rpm, float propLiftAdjustment, float propSpeedMs,
                                const Airfoil& wing) {
    const BladeElement blade = bladeElement(diamInch, deg, rpm, propSpeedMs, wing);
    const float k = bladeScale(blade.station, propLiftAdjustment, rpm);
    const float inflow = blade.inflowDeg * kDegToRad;
    float thrust = k * blade.lift * std::cos(inflow) - k * blade.drag * std::sin(inflow);
    if (rpm < 0.0f) thrust = -thrust;
    return finiteOrZero(thrust);
}

float PropCalc::getPropTorque(float diamInch, float deg, float rpm, float propDragAdjustment,
                              float propInducedDragAdjustment, float propSpeedMs, const Airfoil& wing) {
    const BladeElement blade = bladeElement(diamInch, deg, rpm, propSpeedMs, wing);
    // A nearly flat inflow takes the blade angle as the force direction.
    const float beta = (std::fabs(blade.inflowDeg) < 5.0f ? deg : blade.inflowDeg) * kDegToRad;
    const float k = bladeScale(blade.station, propDragAdjustment, rpm);
    // The scale k already holds station^4 and rpm^2, so this division leaves an induced term that
    // grows with station^2 and does not change with rpm. The guards keep a stopped shaft or zero
    // diameter from dividing by zero.
    const float inducedDivisor = blade.station * blade.station * rpm * rpm;
    const float induced = std::fabs(rpm) > 60.0f && inducedDivisor != 0.0f
                              ? 2.0f * k * 1.0e8f * 0.1f * propInducedDragAdjustment / inducedDivisor
                              : 0.0f;
    float force = k * blade.lift * std::sin(beta) + k * blade.drag * std::cos(beta) + induced;
    if (std::fabs(rpm) < kWindmillRpm && std::fabs(propSpeedMs) > 1.0f) {
        // Replaces the blade element force entirely, with a sign opposite to the airspeed: a 20
        // degree blade at 9 m/s gives 20 * 2.1 * 9 / 90 = 4.2, stored as -4.2.
        force = deg * 2.1f * std::fabs(propSpeedMs) / 90.0f;
        if (propSpeedMs > 0.0f) force = -force;
    }
    // The windmill force never reaches this flip, because it needs a speed within 360 rpm either
    // way.
    if (rpm < -kWindmillRpm) force = -force;
    // The blade force acts at half the station diameter, in feet, and in pounds.
    return finiteOrZero((blade.station * 0.5f / 12.0f) * (force / kNewtonsPerPoundTorque));
}

float PropCalc::getPropHP(float diamInch, float deg, float rpm, float propDragAdjustment,
                          float propInducedDragAdjustment, float propSpeedMs, const Airfoil& wing) {
    return getHPFromTorque(
        getPropTorque(diamInch, deg, rpm, propDragAdjustment, propInducedDragAdjustment, propSpeedMs, wing), rpm);
}

float PropCalc::getHPFromTorque(float t, float rpm) {
    return t * rpm / kHorsepowerFactor;
}

float PropCalc::getTorqueFromHP(float hp, float rpm) {
    if (rpm < 0.1f) return 0.0f;
    return hp * kHorsepowerFactor / rpm;
}

float PropCalc::getNtFromLb(float l) {
    return l * kNewtonsPerPound;
}

float PropCalc::getLbFromNt(float n) {
    return n / kNewtonsPerPound;
}

float PropCalc::getCoefLift(float inp, std::span<const float> curve) {
    const float t = std::isfinite(inp) ? std::clamp(inp * 2.0f / std::numbers::pi_v<float>, 0.0f, 1.0f) : 0.0f;
    if (curve.empty()) return t;
    if (curve.size() == 1) return curve[0];
    // Four entries and an angle of pi/4 give t = 0.5 and x = 1.5, halfway between entries 1 and 2.
    // At t = 1 the index is the last entry, which has no right neighbour, hence the early return.
    const float x = t * static_cast<float>(curve.size() - 1);
    const auto i = static_cast<std::size_t>(std::floor(x));
    if (i >= curve.size() - 1) return curve.back();
    return curve[i] + (x - static_cast<float>(i)) * (curve[i + 1] - curve[i]);
}

}  // namespace rcsim

#pragma once
// Propeller arithmetic: pitch angles, thrust, torque, power and slipstream
// speed from a propeller's geometry, blade angle, rotation speed and forward
// speed. Thrust and torque come from one blade element at three quarters of
// the diameter with the lift and drag of the propeller's airfoil.
//
// Units: diameters and pitches in inches, angles in degrees, rotation speed in
// revolutions per minute (negative for reverse), speeds in m/s, thrust in
// newtons, torque in pound-feet, power in horsepower. Nothing here allocates;
// a thrust or torque that would not be finite is 0.

#include <span>

namespace rcsim {

class Airfoil;

class PropCalc {
public:
    /// Geometric pitch angle atan(pitchInch / (pi * diamInch)); 0 when that quotient is undefined (0 / 0).
    static float getPitchDegree(float diamInch, float pitchInch);
    static float getPitchRad(float diamInch, float pitchInch);
    /// Pitch for a blade angle: tan(degree) * pi * diamInch.
    static float getPitchInch(float diamInch, float degree);
    /// Inches the air advances through the disc per revolution; +-1000 below 0.1 rpm.
    static float getPropPitchInch(float speedMs, float rpm);
    static float getRelativePropPitch(float pitchInch, float rpm, float speed);
    static float getRelativePropPitchDeg(float diam, float pitchDeg, float rpm, float speed);
    /// Slipstream speed of a pitch turning at rpm.
    static float getPropSpeedMS(float pitchInch, float rpm);

    static float getPropThrustNt(float diamInch, float deg, float rpm, float propLiftAdjustment, float propSpeedMs,
                                 const Airfoil& wing);
    static float getPropTorque(float diamInch, float deg, float rpm, float propDragAdjustment,
                               float propInducedDragAdjustment, float propSpeedMs, const Airfoil& wing);
    static float getPropHP(float diamInch, float deg, float rpm, float propDragAdjustment,
                           float propInducedDragAdjustment, float propSpeedMs, const Airfoil& wing);

    static float getHPFromTorque(float t, float rpm);
    /// 0 below 0.1 rpm, reverse speeds included.
    static float getTorqueFromHP(float hp, float rpm);
    static float getNtFromLb(float l);
    static float getLbFromNt(float n);

    /// A coefficient from a table evenly spaced over 0 to 90 degrees, for an angle in radians; an empty
    /// table gives the angle's fraction of 90 degrees itself.
    static float getCoefLift(float inp, std::span<const float> curve);
};

}  // namespace rcsim

#pragma once
// The law of one gyro axis: mixes the stick, the measured rotation rate and a
// heading-hold angle into a control signal (-1..1). Version 1 uses weighted
// sums, version 2 PID controllers; a flybar-style lag is offered besides.
//
// Rates are rad/s, angles rad. Ranges that a file can zero are guarded: a
// heading-hold range ≤ 0 holds no heading, a heading-hold rate ≤ 0 gives
// version 2 no rate feedback, and a non-finite input counts as 0.

#include "radio/PIDController.h"

#include <optional>
#include <string>
#include <utility>

namespace rcsim {

class AxisGyro {
public:
    explicit AxisGyro(std::string name) : name(std::move(name)) {}

    /// Version 1 or 2 of the law; any other version returns 0 and changes nothing.
    float updateGyroAxis(int version, float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad,
                         float maxSpeedSecRad, float hhMaxSpeedSec, float xAngleMax, float controlGain, float rateGain,
                         float hhGain, float enableControlMix, float enableHeadingHoldMix) {
        if (version == 1)
            return updateGyroAxisV1(dt, xControl, rotXSpeedSecRad, minSpeedSecRad, maxSpeedSecRad, hhMaxSpeedSec,
                                    xAngleMax, controlGain, rateGain, hhGain, enableControlMix, enableHeadingHoldMix);
        if (version == 2)
            return updateGyroAxisV2(dt, xControl, rotXSpeedSecRad, minSpeedSecRad, maxSpeedSecRad, hhMaxSpeedSec,
                                    xAngleMax, controlGain, rateGain, hhGain, enableControlMix, enableHeadingHoldMix);
        return 0;
    }
    float updateGyroAxisV1(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad, float maxSpeedSecRad,
                           float hhMaxSpeedSec, float xAngleMax, float controlGain, float rateGain, float hhGain,
                           float enableControlMix, float enableHeadingHoldMix);
    float updateGyroAxisV2(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad, float maxSpeedSecRad,
                           float hhMaxSpeedSec, float xAngleMax, float controlGain, float rateGain, float hhGain,
                           float enableControlMix, float enableHeadingHoldMix);
    /// A flybar lagging behind the measured rotation; a mass coefficient ≤ 0 holds the flybar still and a
    /// flybar angle ≤ 0 gives 0.
    float updateFlyBarAxis(float dt, float rxControl, float rotXSpeedSecRad, float maxPaddleAngle, float maxFlyBarAngle,
                           float massCoef);

    float getControlSignal() const { return controlSignal; }
    /// Clears the output and both integrated rotations (the PID memories stay).
    void reset();

    float debug = 0;
    std::string name;
    float controlSignal = 0;                  ///< last output, -1..1
    float rotDistance = 0;                    ///< integrated measured rotation, rad
    float fbRotDistance = 0;                  ///< integrated commanded rotation, rad
    std::optional<PIDController> ratePID;     ///< version 2, made on its first call
    std::optional<PIDController> hhPID;       ///< version 2, made on its first call
    std::optional<PIDController> controlPID;  ///< version 2, made on its first call
    float controlVal = 0;                     ///< version 2: last stick
    float hhVal = 0;                          ///< version 2: last heading-hold PID term
    float rateVal = 0;                        ///< version 2: last rate PID term

private:
    struct Front {
        float x;  ///< stick
        float r;  ///< measured rate after the resolution limits
        float h;  ///< heading error, -1..1
    };
    /// What both versions share: limits the measured rate, integrates it and the commanded rotation and
    /// gives the heading error.
    Front front(float dt, float xControl, float rotXSpeedSecRad, float minSpeedSecRad, float maxSpeedSecRad,
                float hhMaxSpeedSec, float xAngleMax);
    float store(float out);
};

}  // namespace rcsim

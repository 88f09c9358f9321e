#pragma once
// The settings of one axis gyro inside a receiver or a mixer: read under the
// gyro part's key names with an axis prefix (A, E or R), and the one call that
// runs an axis gyro with them.

#include <string>

namespace rcsim {

class AxisGyro;
class ParamsRecord;

struct GyroSettings {
    float enableControlMix = 0;
    float enableHeadingHoldMix = 0;
    float gyroControlGain = 0.5f;
    float gyroHeadingHoldGain = 0.75f;
    float gyroRateGain = 0.75f;
    float headingHoldMaxRotationsPerSec = 2;  ///< rotations/s
    float headingHoldRangeDegree = 30;        ///< degrees
    float resolutionMaxRotationsPerSec = 5;   ///< rotations/s
    float resolutionMinRotationsPerSec = 1e-7f;
    float reverseDirection = 0;  ///< stored only
    float softwareVersion = 2;   ///< 1 or 2; any other version gives 0

    /// Reads prefix + each field's name; an absent or non-finite key keeps the field's value.
    void read(const ParamsRecord& pr, const std::string& prefix);
    /// The gyro's output for control (-1..1) at rate (rad/s) over dt (s).
    float run(AxisGyro& gyro, float dt, float control, float rate) const;
};

}  // namespace rcsim

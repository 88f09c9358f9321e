/*
 * Loads one axis gyro's settings from a parameter record and runs a gyro with them. The gyro
 * object is the caller's and is passed in on each run, so the settings stay unchanged while it
 * works.
 */
#include "radio/GyroSettings.h"

#include "modelfiles/ParamsRecord.h"
#include "radio/AxisGyro.h"

#include <cmath>

namespace rcsim {

namespace {

constexpr float kTwoPi = 6.2831855f;

// Reads through a local so that a non-finite number never reaches the field.
void readKey(const ParamsRecord& pr, float& field, const std::string& key) {
    const float value = pr.getParamNum(field, key);
    if (std::isfinite(value)) field = value;
}

/// Only versions 1 and 2 exist; anything else (2.5, a huge number) must not reach an integer cast.
int knownVersion(float version) {
    if (version == 1) return 1;
    if (version == 2) return 2;
    // NaN also ends here, since it equals neither version.
    return 0;
}

}  // namespace

// With prefix "A" the first key is "AenableControlMix"; a new setting needs its own line here to
// be loaded.
void GyroSettings::read(const ParamsRecord& pr, const std::string& prefix) {
    readKey(pr, enableControlMix, prefix + "enableControlMix");
    readKey(pr, enableHeadingHoldMix, prefix + "enableHeadingHoldMix");
    readKey(pr, gyroControlGain, prefix + "gyroControlGain");
    readKey(pr, gyroHeadingHoldGain, prefix + "gyroHeadingHoldGain");
    readKey(pr, gyroRateGain, prefix + "gyroRateGain");
    readKey(pr, headingHoldMaxRotationsPerSec, prefix + "headingHoldMaxRotationsPerSec");
    readKey(pr, headingHoldRangeDegree, prefix + "headingHoldRangeDegree");
    readKey(pr, resolutionMaxRotationsPerSec, prefix + "resolutionMaxRotationsPerSec");
    readKey(pr, resolutionMinRotationsPerSec, prefix + "resolutionMinRotationsPerSec");
    readKey(pr, reverseDirection, prefix + "reverseDirection");
    readKey(pr, softwareVersion, prefix + "softwareVersion");
}

float GyroSettings::run(AxisGyro& gyro, float dt, float control, float rate) const {
    // Rotations and degrees become radians here: 2 rotations/s is about 12.57 rad/s, and a range
    // of 30 degrees is about 0.52 rad.
    return gyro.updateGyroAxis(knownVersion(softwareVersion), dt, control, rate, resolutionMinRotationsPerSec * kTwoPi,
                               resolutionMaxRotationsPerSec * kTwoPi, headingHoldMaxRotationsPerSec * kTwoPi,
                               kTwoPi * headingHoldRangeDegree / 360.0f, gyroControlGain, gyroRateGain,
                               gyroHeadingHoldGain, enableControlMix, enableHeadingHoldMix);
}

}  // namespace rcsim

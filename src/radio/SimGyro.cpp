/*
 * Stabilises one control channel against the model's rotation about a single chosen axis. The
 * settings come from the parameter record first, the source links are then found by name and type,
 * and each fixed step samples the sources and runs the axis gyro picked by gyroAxisVal. The step
 * stores its result in controlSignal, and readers on channel 1 only fetch that stored value, so
 * reading it does not advance the gyro.
 */
#include "radio/SimGyro.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"

namespace rcsim {

namespace mathf = platform::mathf;

namespace {

/// The key's number when present and finite, else the current value.
float readNumber(const ParamsRecord& pr, float current, std::string_view key) {
    const float value = pr.getParamNum(current, key);
    return mathf::isFinite(value) ? value : current;
}

// Text other than x or z, an empty or misspelt one included, selects the y axis.
float axisValue(const std::string& axis) {
    if (axis == "x" || axis == "X") return 0;
    if (axis == "z" || axis == "Z") return 2;
    return 1;
}

/// The channel of a linked source, or the value kept from before when there is none.
float sample(const SimPart* source, float channel, float kept) {
    if (source == nullptr) return kept;
    const float value = source->getControlData(channel);
    // A linked source that answers a non-finite value counts as centred, whereas a missing source
    // keeps the earlier sample.
    return mathf::isFinite(value) ? value : 0.0f;
}

}  // namespace

float SimGyro::getControlData(float channel) const {
    if (channel != 1.0f) return 0;
    // The reversal is applied on reading only, so controlSignal and the trace hold the value
    // before it.
    return reverseDirection != 0.0f ? -controlSignal : controlSignal;
}

void SimGyro::findControllingPart(const ControlSources& parts) {
    SimPart::findControllingPart(parts);  // the common inputName link, which does not feed the output
    // Without a list the links from an earlier call stay as they were.
    if (!parts) return;
    const bool trace = debug() >= 1;
    if (trace)
        pf::Log::debug("SimGyro: findControllingPart:  name=" + name() + " inputName,Type=" + input1Name + " " +
                       input1Type);
    for (ControlDataInterface* candidate : *parts) {
        auto* part = dynamic_cast<SimPart*>(candidate);
        if (part == nullptr) continue;
        if (trace) pf::Log::debug("cpart name=" + part->name() + " type=" + part->type());
        // The names compared here are those Start read from the record; before Start they are
        // still the defaults.
        if (part->name() == input1Name && part->type() == input1Type) {
            controllingPart1 = part;
            if (trace) pf::Log::debug("FOUND cpart name=" + part->name() + " type=" + part->type());
        }
        // This is tested apart from input 1, so one part may feed both inputs.
        if (part->name() == input2Name && part->type() == input2Type) controllingPart2 = part;
    }
}

void SimGyro::Start() {
    SimPart::Start();
    const ParamsRecord* record = pr();
    if (record == nullptr) return;
    const ParamsRecord& p = *record;
    input1Chanel = readNumber(p, input1Chanel, "input1Chanel");
    input1Name = p.getParamVal(input1Name, "input1Name");
    input1Type = p.getParamVal(input1Type, "input1Type");
    input2Chanel = readNumber(p, input2Chanel, "input2Chanel");
    input2Name = p.getParamVal(input2Name, "input2Name");
    input2Type = p.getParamVal(input2Type, "input2Type");
    resolutionMaxRotationsPerSec = readNumber(p, resolutionMaxRotationsPerSec, "resolutionMaxRotationsPerSec");
    resolutionMinRotationsPerSec = readNumber(p, resolutionMinRotationsPerSec, "resolutionMinRotationsPerSec");
    headingHoldMaxRotationsPerSec = readNumber(p, headingHoldMaxRotationsPerSec, "headingHoldMaxRotationsPerSec");
    headingHoldRangeDegree = readNumber(p, headingHoldRangeDegree, "headingHoldRangeDegree");
    gyroControlGain = readNumber(p, gyroControlGain, "gyroControlGain");
    gyroRateGain = readNumber(p, gyroRateGain, "gyroRateGain");
    gyroHeadingHoldGain = readNumber(p, gyroHeadingHoldGain, "gyroHeadingHoldGain");
    enableControlMix = readNumber(p, enableControlMix, "enableControlMix");
    enableHeadingHoldMix = readNumber(p, enableHeadingHoldMix, "enableHeadingHoldMix");
    gyroAxis = p.getParamVal(gyroAxis, "gyroAxis");
    gyroAxisVal = axisValue(gyroAxis);
    reverseDirection = readNumber(p, reverseDirection, "reverseDirection");
    softwareVersion = readNumber(p, softwareVersion, "softwareVersion");
    // Values such as 1.5 or 3 fall back to 1, which keeps the cast to int in FixedUpdate exact.
    if (softwareVersion != 1.0f && softwareVersion != 2.0f) softwareVersion = 1;
}

void SimGyro::FixedUpdate(float dt) {
    controlData1 = sample(controllingPart1, input1Chanel, controlData1);
    controlData2 = sample(controllingPart2, input2Chanel, controlData2);

    const pf::Vec3 omega = mctx() != nullptr ? mctx()->localAngularVelocity : pf::Vec3{};
    // The y axis is the default case. Its rate is the only one negated here, so a change of sign
    // must be made per axis.
    AxisGyro* gyro = &gyroY;
    float rate = -omega.y;
    if (gyroAxisVal == 0.0f) {
        gyro = &gyroX;
        rate = omega.x;
    } else if (gyroAxisVal == 2.0f) {
        gyro = &gyroZ;
        rate = omega.z;
    }
    // The settings are in rotations per second and degrees, the gyro gets radians: 5 rotations per
    // second become about 31.4 rad/s, and 30 degrees become about 0.52 rad.
    const float k = pi2;
    const float out = gyro->updateGyroAxis(
        static_cast<int>(softwareVersion), dt, controlData1, rate, resolutionMinRotationsPerSec * k,
        resolutionMaxRotationsPerSec * k, headingHoldMaxRotationsPerSec * k, k * headingHoldRangeDegree / 360.0f,
        gyroControlGain, gyroRateGain, gyroHeadingHoldGain, enableControlMix, enableHeadingHoldMix);
    // The finite test comes before the clamp, so an infinite result gives a centred output instead
    // of full deflection.
    controlSignal = mathf::isFinite(out) ? mathf::clamp(out, -1.0f, 1.0f) : 0.0f;
    if (debug() >= 1) traceStep();
}

void SimGyro::traceStep() const {
    pf::Log::debug("gyro " + name() + " input=" + pf::TextNumbers::format(controlData1) +
                   " output: " + pf::TextNumbers::format(controlSignal) +
                   " Input: " + (controllingPart1 != nullptr ? "Found:" : "Not Found:") + " " + input1Name + " " +
                   input1Type + " " + pf::TextNumbers::format(gyroAxisVal));
}

// Clears the axis gyros only; controlSignal and the two samples keep their values until the next
// step.
void SimGyro::reset() {
    gyroX.reset();
    gyroY.reset();
    gyroZ.reset();
}

}  // namespace rcsim

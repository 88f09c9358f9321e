/*
 * Turns a continuous signal into an on or off output by comparing it with a threshold once per
 * physics step. Start loads the settings, FixedUpdate stores the result, and channel reads answer
 * from that stored result without comparing again.
 */
#include "radio/SimSwitch.h"

#include "modelfiles/ParamsRecord.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

/// A number read from a section, the current value when the file's value is not finite.
float finiteParam(const ParamsRecord& pr, float current, const char* key) {
    const float value = pr.getParamNum(current, key);
    return std::isfinite(value) ? value : current;
}

constexpr float kSwitchChannel = 2;  ///< the channel a switch compares, whatever its input channel

}  // namespace

void SimSwitch::Start() {
    SimPart::Start();
    const ParamsRecord* section = pr();
    if (section == nullptr) return;
    inputChanel = finiteParam(*section, inputChanel, "inputChanel");
    breakPartName = section->getParamVal(breakPartName, "breakPartName");
    servoLinkRatio = finiteParam(*section, servoLinkRatio, "servoLinkRatio");
    inverted = finiteParam(*section, inverted, "inverted");
    startValue = finiteParam(*section, startValue, "startValue");
}

void SimSwitch::FixedUpdate(float /*dt*/) {
    const SimPart* source = controllingPart();
    if (source == nullptr) return;
    const float v = source->getControlData(kSwitchChannel);
    // A NaN would compare as off, so such a reading is dropped and the previous output stands.
    if (!std::isfinite(v)) return;
    signal = v;
    const float threshold = servoLinkRatio;
    // The sign of the threshold picks the direction: with 0.5 an input of 0.5 is on, while with
    // -0.7 an input of -0.8 is on and -0.5 is off.
    const bool on = threshold >= 0 ? v >= threshold : v <= threshold;
    // The inequality acts as an exclusive or, flipping the result when inverted is below zero.
    controlSignal = on != (inverted < 0) ? 1.0f : 0.0f;
}

float SimSwitch::getControlData(float channel) const {
    if (channel == 1) {
        controlSignal = std::clamp(controlSignal, -1.0f, 1.0f);
        return controlSignal;
    }
    if (channel == 2) return controlSignal;
    return startValue;
}

}  // namespace rcsim

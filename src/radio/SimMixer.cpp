#include "radio/SimMixer.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

std::string text(float value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

float SimMixer::readNumber(float fallback, const std::string& key) const {
    return finiteOr(pr()->getParamNum(fallback, key), fallback);
}

void SimMixer::readInput(Input& input, const std::string& prefix) {
    input.chanel = readNumber(input.chanel, prefix + "Chanel");
    input.name = pr()->getParamVal(input.name, prefix + "Name");
    input.type = pr()->getParamVal(input.type, prefix + "Type");
}

void SimMixer::readGyroSettings(GyroSettings& set, const std::string& prefix) {
    set.enableControlMix = readNumber(set.enableControlMix, prefix + "enableControlMix");
    set.enableHeadingHoldMix = readNumber(set.enableHeadingHoldMix, prefix + "enableHeadingHoldMix");
    set.gyroControlGain = readNumber(set.gyroControlGain, prefix + "gyroControlGain");
    set.gyroHeadingHoldGain = readNumber(set.gyroHeadingHoldGain, prefix + "gyroHeadingHoldGain");
    set.gyroRateGain = readNumber(set.gyroRateGain, prefix + "gyroRateGain");
    set.headingHoldMaxRotationsPerSec =
        readNumber(set.headingHoldMaxRotationsPerSec, prefix + "headingHoldMaxRotationsPerSec");
    set.headingHoldRangeDegree = readNumber(set.headingHoldRangeDegree, prefix + "headingHoldRangeDegree");
    set.resolutionMaxRotationsPerSec =
        readNumber(set.resolutionMaxRotationsPerSec, prefix + "resolutionMaxRotationsPerSec");
    set.resolutionMinRotationsPerSec =
        readNumber(set.resolutionMinRotationsPerSec, prefix + "resolutionMinRotationsPerSec");
    set.reverseDirection = readNumber(set.reverseDirection, prefix + "reverseDirection");
    set.softwareVersion = readNumber(set.softwareVersion, prefix + "softwareVersion");
}

void SimMixer::Start() {
    SimPart::Start();
    if (debug() == 1) pf::Log::debug("start mixer name=" + name());
    if (pr() == nullptr) return;
    transformType = readNumber(transformType, "transformType");
    readInput(input1, "input1");
    readInput(input2, "input2");
    linkRatio1 = readNumber(linkRatio1, "linkRatio1");
    linkRatio2 = readNumber(linkRatio2, "linkRatio2");
    controlMode = readNumber(controlMode, "controlMode");
    mode1LowSpeedMPH = readNumber(mode1LowSpeedMPH, "mode1LowSpeedMPH");
    mode1HighSpeedMPH = readNumber(mode1HighSpeedMPH, "mode1HighSpeedMPH");
    mode1LinkRatio = readNumber(mode1LinkRatio, "mode1LinkRatio");
    readInput(inputA, "inputA");
    readInput(inputE, "inputE");
    readInput(inputT, "inputT");
    readInput(inputR, "inputR");
    readGyroSettings(gyroA, "A");
    readGyroSettings(gyroE, "E");
    readGyroSettings(gyroR, "R");
    autoLevelCoef = readNumber(autoLevelCoef, "autoLevelCoef");
    autoTurnControl = readNumber(autoTurnControl, "autoTurnControl");
    autoHeightControl = readNumber(autoHeightControl, "autoHeightControl");
    autoDriftCoef = readNumber(autoDriftCoef, "autoDriftCoef");
    autoDriftCtlZoneCoef = readNumber(autoDriftCtlZoneCoef, "autoDriftCtlZoneCoef");
    autoCyclicControl = readNumber(autoCyclicControl, "autoCyclicControl");
}

void SimMixer::findControllingPart(const ControlSources& parts) {
    SimPart::findControllingPart(parts);  // the common inputName link, which does not feed the output
    if (!parts) return;
    for (ControlDataInterface* candidate : *parts) {
        auto* part = dynamic_cast<SimPart*>(candidate);
        if (part == nullptr) continue;
        for (Input* input : {&input1, &input2, &inputA, &inputE, &inputT, &inputR}) {
            if (part->name() == input->name && part->type() == input->type) input->controllingPart = part;
        }
    }
}

void SimMixer::sample(Input& input) {
    if (input.controllingPart == nullptr) return;
    // A source that answers a non-finite value is not taken: the last good value stands.
    input.controlData = finiteOr(input.controllingPart->getControlData(input.chanel), input.controlData);
}

void SimMixer::FixedUpdate(float /*dt*/) {
    sample(input1);
    sample(input2);
    sample(inputA);
    sample(inputE);
    sample(inputT);
    sample(inputR);
    if (controlMode != 4) return;
    eTmp1 = inputE.controlData;
    aTmp1 = inputA.controlData;
    tTmp1 = inputT.controlData;
    rTmp1 = inputR.controlData;
    tCtl = inputT.controlData;
}

float SimMixer::motorCommand(float channel) const {
    const float a = aCtl;
    const float e = eCtl;
    const float t = tCtl;
    const float r = rCtl;
    const float h = (t + 1) * 0.5f;
    flVal = t + h * (r - a - e);
    frVal = t + h * (a - e - r);
    blVal = t + h * (e - a - r);
    brVal = t + h * (a + e + r);
    const ModelControl* model = mctx();
    const float k =
        (model != nullptr && transformType == ModelControl::TRANSFORM_DRONE_ENG) ? model->transDroneEngine : 1.0f;
    float value = 0;
    if (channel == 1)
        value = k * (flVal + 1) - 1;
    else if (channel == 2)
        value = k * (frVal + 1) - 1;
    else if (channel == 3)
        value = k * (blVal + 1) - 1;
    else if (channel == 4)
        value = k * (brVal + 1) - 1;
    // A motor command is never non-finite: idle instead.
    return finiteOr(value, -1.0f);
}

float SimMixer::speedSchedule(float linearMix) const {
    const float low = mode1LowSpeedMPH;
    const float high = mode1HighSpeedMPH;
    float v = 0;
    if (const ModelControl* model = mctx(); model != nullptr) {
        if (model->demoMode >= 1)
            v = high;
        else if (const pf::RigidBody* rigid = model->body.get(); rigid != nullptr)
            v = rigid->velocity().magnitude() / kMphPerMetrePerSecond;
    }
    v = std::min(std::max(v, low), high);
    // The band's span is divided by: a band of 0.1 or less keeps the linear mix.
    if (!(std::fabs(high - low) > 0.1f)) return linearMix;
    const float scheduled = mode1LinkRatio * (2 * (v - low) / (high - low) - 1);
    return std::isnan(scheduled) ? 0.0f : scheduled;
}

float SimMixer::twoInputMix(float channel) const {
    const float c1 = input1.controlData;
    const float c2 = input2.controlData;
    const float l1 = linkRatio1;
    const float l2 = linkRatio2;
    float mix = l1 * c1 + l2 * c2;
    if (debug() == 1)
        pf::Log::debug("SimMixer " + name() + " cval=" + text(mix) + " ch1=" + text(input1.chanel) +
                       " in1=" + text(c1) + " ch2=" + text(input2.chanel) + " in2=" + text(c2) +
                       " controlMode=" + text(controlMode));
    if (controlMode == 1) {
        mix = speedSchedule(mix);
    } else if (controlMode == 3) {
        const float m = std::min(std::fabs(l2), 1.0f);
        const float s = l2 < 0 ? -c2 : c2;
        mix = l1 * c1 * (m + (1 - m) * (s + 1) * 0.5f);
    } else if (controlMode == 5) {
        const float h = (c1 + 1) * 0.5f;
        mix = c2 + h * l2 + (1 - h) * l1;
    } else if (controlMode == 6) {
        mix = l2 * c2 + l1 * (1 - (c1 + 1) * 0.5f);
    }
    cval = std::isnan(mix) ? 0.0f : std::clamp(mix, -1.0f, 1.0f);
    if (debug() == 1)
        pf::Log::debug("SimMixer " + name() + " ch=" + text(channel) + " ret=" + text(cval) +
                       " controlData1=" + text(c1) + " controlData2=" + text(c2));
    return cval;
}

float SimMixer::getControlData(float channel) const {
    if (controlMode == 4) return motorCommand(channel);
    return twoInputMix(channel);
}

}  // namespace rcsim

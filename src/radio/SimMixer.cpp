/*
 * Turns sampled control channels into mixed outputs along two separate paths. Each fixed step
 * refreshes the samples of all six inputs. For the multicopter mode the same step also runs the
 * assists and gyros, which hold state over time, and leaves the results in aCtl, eCtl, tCtl and
 * rCtl, so that a read only blends them into a motor command. The other modes work out their law
 * at the moment of reading, from the latest samples. Settings must be read before the links are
 * searched, because the search compares the names that were read.
 */
#include "radio/SimMixer.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"
#include "radio/PointCurve.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

using platform::mathf::finiteOr;

namespace {

/// An angle of 0..360 degrees as -180..180.
float signedDegrees(float degrees) {
    // For example 350 becomes -10, while 180 itself stays 180.
    return degrees > 180 ? degrees - 360 : degrees;
}

std::string text(float value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

float SimMixer::readNumber(float fallback, const std::string& key) const {
    // The record is used without a null check, so callers must run after the check in Start.
    return finiteOr(pr()->getParamNum(fallback, key), fallback);
}

// The prefix forms the keys: "input1" reads input1Chanel, input1Name and input1Type.
void SimMixer::readInput(Input& input, const std::string& prefix) {
    input.chanel = readNumber(input.chanel, prefix + "Chanel");
    input.name = pr()->getParamVal(input.name, prefix + "Name");
    input.type = pr()->getParamVal(input.type, prefix + "Type");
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
    gyroA.read(*pr(), "A");
    gyroE.read(*pr(), "E");
    gyroR.read(*pr(), "R");
    autoLevelCoef = readNumber(autoLevelCoef, "autoLevelCoef");
    autoTurnControl = readNumber(autoTurnControl, "autoTurnControl");
    autoHeightControl = readNumber(autoHeightControl, "autoHeightControl");
    autoDriftCoef = readNumber(autoDriftCoef, "autoDriftCoef");
    autoDriftCtlZoneCoef = readNumber(autoDriftCtlZoneCoef, "autoDriftCtlZoneCoef");
    autoCyclicControl = readNumber(autoCyclicControl, "autoCyclicControl");
    setPidGains();
}

// These gains are fixed here and are not read from the record. The proportional gain of vSpeedPID
// is set again by heightHold, so its 0.1 lasts only until that assist first runs.
void SimMixer::setPidGains() {
    for (PIDController* pid : {&vSpeedPID, &vLevelPID}) {
        pid->pGain = 0.1f;
        pid->iGain = 0.1f;
        pid->dGain = 0.1f;
    }
    for (PIDController* pid : {&xPID, &zPID}) {
        pid->pGain = 0.002f;
        pid->iGain = 0.002f;
        pid->dGain = 0.002f;
    }
}

void SimMixer::findControllingPart(const ControlSources& parts) {
    SimPart::findControllingPart(parts);  // the common inputName link, which does not feed the output
    if (!parts) return;
    for (ControlDataInterface* candidate : *parts) {
        auto* part = dynamic_cast<SimPart*>(candidate);
        if (part == nullptr) continue;
        // All six inputs are tested for each part, since one part may feed several of them.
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

void SimMixer::FixedUpdate(float dt) {
    // Sampling comes before the assists, so they work on the sticks of this step.
    sample(input1);
    sample(input2);
    sample(inputA);
    sample(inputE);
    sample(inputT);
    sample(inputR);
    if (controlMode == 4) multicopterAssists(dt);
}

float SimMixer::getCurveValue(float f, const std::array<float, 4>& c, const std::array<float, 4>& p) {
    return pointCurveValue(f, c, p);
}

// Takes the model's state from the step pose if there is one, else from the live node and body.
// Whatever is absent keeps its default: up stays (0, 1, 0), so without a node coning sees a level
// model and corrects nothing.
SimMixer::BodyState SimMixer::readBody() const {
    BodyState state;
    const ModelControl* model = mctx();
    if (model == nullptr) return state;
    state.omega = finiteOr(model->localAngularVelocity, 0);
    if (const ModelControl::StepPose* pose = model->stepPose()) {
        if (pose->hasRoot) {
            state.up = pose->up;
            state.height = pose->height;
        }
        if (pose->hasBody) {
            state.verticalSpeed = pose->velocity.y;
            if (pose->hasRoot) state.localVelocity = pose->localVelocity;
        }
        // A pose that lacks a root or body is not completed from the live objects.
        return state;
    }
    const pf::Node* node = model->model.get();
    if (node != nullptr) {
        // A level model gives (0, 1, 0). A tilt shows up in x and z, the two parts that coning
        // feeds back.
        state.up = finiteOr(node->inverseTransformDirection(pf::Vec3::up()), 0);
        state.height = finiteOr(node->position().y, 0);
    }
    if (const pf::RigidBody* rigid = model->body.get(); rigid != nullptr) {
        const pf::Vec3 velocity = finiteOr(rigid->velocity(), 0);
        state.verticalSpeed = velocity.y;
        if (node != nullptr) state.localVelocity = finiteOr(node->inverseTransformDirection(velocity), 0);
    }
    return state;
}

void SimMixer::calcEilerAngles() {
    const ModelControl* model = mctx();
    const pf::Node* node = model != nullptr ? model->model.get() : nullptr;
    const pf::Vec3 euler = node != nullptr ? finiteOr(node->rotation().eulerAngles(), 0) : pf::Vec3{};
    vAng.x = signedDegrees(euler.x);
    // Shifts the heading so that 90 degrees reads 0, within -180 to 180: 270 gives 180, and 280
    // gives -80 - 90 = -170.
    vAng.y = (euler.y > 270 ? euler.y - 360 : euler.y) - 90;
    vAng.z = signedDegrees(euler.z);
}

void SimMixer::multicopterAssists(float dt) {
    const BodyState state = readBody();
    calcEilerAngles();
    // The assists change these working copies, so the sampled inputs keep the plain stick values.
    eTmp1 = inputE.controlData;
    aTmp1 = inputA.controlData;
    tTmp1 = inputT.controlData;
    rTmp1 = inputR.controlData;
    // The throttle passes straight through unless heightHold replaces it below.
    tCtl = inputT.controlData;
    const bool cyclic = autoCyclicControl == 1;
    // Tilt levelling runs only with cyclic control off, while turn control, drift stop and
    // attitude hold run only with it on.
    if (autoLevelCoef > 0 && !cyclic) coning(state.up);
    if (autoHeightControl == 1) heightHold(state);
    if (autoTurnControl == 1 && cyclic) turnControl(state.localVelocity);
    if (autoDriftCoef > 0 && cyclic) driftStop(state.localVelocity);
    if (cyclic) attitudeHold();
    // A coefficient a file made huge can overflow a stick value: such a value counts as centred.
    aTmp1 = finiteOr(aTmp1, 0);
    eTmp1 = finiteOr(eTmp1, 0);
    rTmp1 = finiteOr(rTmp1, 0);
    // The gyros come last because they take the sticks as corrected by the assists above.
    runGyros(dt, state.omega);
}

// Pushes the sticks against the tilt. With up.x at 0.5 and a coefficient of 0.4, the elevator
// value drops by 0.2.
void SimMixer::coning(const pf::Vec3& up) {
    const float tilt = pf::Vec3::angle(up, pf::Vec3::up());
    if (tilt > 60 && tilt < 120) return;  // on its side: levelling would not know which way
    eTmp1 -= up.x * autoLevelCoef;
    aTmp1 -= up.z * autoLevelCoef;
}

// Reads the throttle stick as a climb-rate demand and controls towards it: a stick of 0.6 asks for
// (0.6 - 0.2) / 0.8 * 6 = 3 m/s. In the middle band the demand is 0 and a height correction is
// added.
void SimMixer::heightHold(const BodyState& state) {
    const float y = state.height;
    const float m = getCurveValue(tTmp1, msVal, msPts);
    float level = 0;
    if (m == 0) {
        // Engaging, after a climb or descent or for the first time, holds the height the model is at.
        if (spdOld != 0 || !spdSaveSet) {
            // Clearing spdOld makes the height be taken once on entering the band; later steps
            // keep that same target.
            spdOld = 0;
            spdSave = y;
            spdSaveSet = true;
        }
        level = vLevelPID.updatePID(spdSave - y, y);
    } else {
        // A non-zero value here makes the next return to the middle band take a new height.
        spdOld = m;
    }
    vSpeedPID.pGain = 1;
    const float vy = state.verticalSpeed;
    const float speed = vSpeedPID.updatePID(m - vy, vy);
    // finiteOr must come before the clamp, because std::clamp lets a NaN through.
    tCtl = std::clamp(finiteOr(level + 2 * speed, 0), -1.0f, 1.0f);
}

// Adds elevator and rudder to an aileron input. The rudder share is full at no z speed and gone at
// 3 m/s. With x velocity 2, z velocity 1.5 and aileron 0.4, s is -1 and k is 0.5, so the elevator
// gains 0.4 and the rudder loses 0.2.
void SimMixer::turnControl(const pf::Vec3& localVelocity) {
    const float s = localVelocity.x > 0 ? -1.0f : 1.0f;
    const float k = std::clamp(localVelocity.z, -3.0f, 3.0f) / 3;
    eTmp1 = eTmp1 - s * std::fabs(aTmp1);
    rTmp1 = rTmp1 + (1 - std::fabs(k)) * s * aTmp1;
}

void SimMixer::driftStop(const pf::Vec3& localVelocity) {
    // The zone is divided by: one a file set to 0 or less stands for a tiny zone.
    const float zone = autoDriftCtlZoneCoef > 0 ? autoDriftCtlZoneCoef : 0.001f;
    // The stick further from centre decides the fade. With a zone of 0.1, an elevator of 0.05 and
    // a centred aileron it is 0.5; at the zone's edge it is 0. It is computed before either stick
    // is changed, so both corrections share it.
    const float fade = std::min(1 - std::min(std::fabs(eTmp1), zone) / zone,  //
                                1 - std::min(std::fabs(aTmp1), zone) / zone);
    eTmp1 += std::clamp(localVelocity.x, -3.0f, 3.0f) / 3 * fade * autoDriftCoef;
    aTmp1 += std::clamp(localVelocity.z, -3.0f, 3.0f) / 3 * fade * autoDriftCoef;
}

// Treats the sticks as angle demands. An elevator of 0.5 asks for vAng.z of 45 degrees; for the
// aileron the error vanishes at vAng.x = -180 times the stick, so 0.25 asks for -45. It needs the
// angles that calcEilerAngles took in this step.
void SimMixer::attitudeHold() {
    eTmp1 = zPID.updatePID(eTmp1 * 90 - vAng.z, vAng.z);
    aTmp1 = xPID.updatePID(vAng.x + aTmp1 * 180, -vAng.x);
}

// Aileron pairs with the x axis, elevator with z and rudder with y; the x and y rates are negated,
// the z rate is not.
void SimMixer::runGyros(float dt, const pf::Vec3& omega) {
    aCtl = gyroA.run(gyroX, dt, aTmp1, -omega.x);
    eCtl = gyroE.run(gyroZ, dt, eTmp1, omega.z);
    rCtl = gyroR.run(gyroY, dt, rTmp1, -omega.y);
}

float SimMixer::motorCommand(float channel) const {
    const float a = aCtl;
    const float e = eCtl;
    const float t = tCtl;
    const float r = rCtl;
    // Steering authority grows with throttle, from none at -1 to full at 1. The steering terms of
    // the four motors cancel in sum. With t at 0 and only an aileron of 0.2, the left motors get
    // -0.1 and the right ones 0.1.
    const float h = (t + 1) * 0.5f;
    flVal = t + h * (r - a - e);
    frVal = t + h * (a - e - r);
    blVal = t + h * (e - a - r);
    brVal = t + h * (a + e + r);
    const ModelControl* model = mctx();
    // The factor scales the distance from idle (-1), so 0 idles the motor and 0.5 turns a command
    // of 0.2 into -0.4.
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
    // Without a body the value is 0 before this limit. Where low exceeds high, the result is high.
    v = std::min(std::max(v, low), high);
    // The band's span is divided by: a band of 0.1 or less keeps the linear mix.
    if (!(std::fabs(high - low) > 0.1f)) return linearMix;
    // Maps the band linearly onto -mode1LinkRatio to +mode1LinkRatio: v = 15 in a band of 0 to 20
    // with a ratio of 0.5 gives 0.25.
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
        // Input 2 scales input 1 between m and 1, and a negative linkRatio2 reverses its sense.
        // With linkRatio2 at 0.4, input 2 at -1 leaves 0.4 of input 1 and at 1 all of it.
        const float m = std::min(std::fabs(l2), 1.0f);
        const float s = l2 < 0 ? -c2 : c2;
        mix = l1 * c1 * (m + (1 - m) * (s + 1) * 0.5f);
    } else if (controlMode == 5) {
        // Input 1 slides an offset from linkRatio1 at -1 to linkRatio2 at 1, which is added to
        // input 2.
        const float h = (c1 + 1) * 0.5f;
        mix = c2 + h * l2 + (1 - h) * l1;
    } else if (controlMode == 6) {
        // The offset from linkRatio1 is full when input 1 is -1, half at 0 and gone at 1.
        mix = l2 * c2 + l1 * (1 - (c1 + 1) * 0.5f);
    }
    // NaN is caught first, since std::clamp would return it; an infinite mix ends at -1 or 1.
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

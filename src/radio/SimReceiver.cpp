/*
 * Turns the transmitter's sticks into assisted control outputs once per physics step. A controller
 * samples the sticks into the Tmp1 values, the assists rewrite these in place, the axis gyros run
 * on the result, and the blended, limited values land in the Ctl members that getControlData hands
 * out until the next step. The order matters, since each stage reads what the one before it left.
 * The PID controllers are shared between assists, which therefore set their gains before every
 * use.
 */
#include "radio/SimReceiver.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"
#include "radio/PointCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim {

using platform::mathf::finiteOr;

namespace mathf = platform::mathf;

namespace {

/// The throttle channels idle at -1; every other channel rests at 0.
float restingValue(float channel) {
    return (channel == 3.0f || channel == 13.0f) ? -1.0f : 0.0f;
}

/// A flag that is true exactly when the value is 1 (a NaN is false).
bool isOn(float value) {
    return value == 1.0f;
}

/// -1..1; a non-finite value becomes fallback.
float settle(float value, float fallback) {
    return mathf::isFinite(value) ? mathf::clamp(value, -1.0f, 1.0f) : fallback;
}

// Leaves the integral limits alone; the height controllers set those separately.
void setGains(PIDController& pid, float p, float i, float d) {
    pid.pGain = p;
    pid.iGain = i;
    pid.dGain = d;
}

/// Angle in degrees between the reference and the vector, negative when sign is below 0.
float signedAngle(const pf::Vec3& v, const pf::Vec3& reference, float sign) {
    const float angle = pf::Vec3::angle(v, reference);
    return sign < 0 ? -angle : angle;
}

std::string text(float value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

SimReceiver::SimReceiver(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {
    // The elevator and rudder gyros turn slower in heading hold; the rudder's is firmer.
    gyroSetE.headingHoldMaxRotationsPerSec = 1;
    gyroSetR.headingHoldMaxRotationsPerSec = 1;
    gyroSetR.gyroHeadingHoldGain = 0.9f;
    gyroSetR.gyroRateGain = 0.9f;
}

// --- set-up ----------------------------------------------------------------------------------------

float SimReceiver::readNumber(float fallback, const std::string& key) const {
    return finiteOr(pr()->getParamNum(fallback, key), fallback);
}

void SimReceiver::Start() {
    // Goes first because it reads the debug value tested on the next line.
    SimPart::Start();
    if (debug() == 1) pf::Log::debug("start receiver name=" + name());
    if (pr() == nullptr) return;
    controlMode = readNumber(controlMode, "controlMode");
    autoLevelCoef = readNumber(autoLevelCoef, "autoLevelCoef");
    autoTurnControl = readNumber(autoTurnControl, "autoTurnControl");
    autoHeightControl = readNumber(autoHeightControl, "autoHeightControl");
    autoDriftCoef = readNumber(autoDriftCoef, "autoDriftCoef");
    autoDriftCtlZoneCoef = readNumber(autoDriftCtlZoneCoef, "autoDriftCtlZoneCoef");
    autoLevel = readNumber(autoLevel, "autoLevel");
    autoHover = readNumber(autoLevel, "autoHover");
    gyroSetA.read(*pr(), "A");
    gyroSetE.read(*pr(), "E");
    gyroSetR.read(*pr(), "R");
}

// --- the panels ------------------------------------------------------------------------------------

void SimReceiver::setHeliAP(float controlMode_, float autoLevelCoef_, float autoDriftCoef_, float cyclicGyroCoef_,
                            float autoHeightControl_) {
    controlMode = finiteOr(controlMode_, 0);
    autoLevelCoef = finiteOr(autoLevelCoef_, 0);
    cyclicGyroCoef = finiteOr(cyclicGyroCoef_, 0);
    autoHeightControl = finiteOr(autoHeightControl_, 0);
    // Lets attitudeCheck measure from straight down once the helicopter is inverted, so the
    // leveller holds it upside down. The plane panel clears this, so its angles are measured from
    // upright.
    autoStabInverted = 1;
    controlType = HELI_CONTROL;
    autoLevel = autoLevelCoef > 0 ? 1.0f : 0.0f;
    // The panel's full setting becomes 0.25. With autoLevelCoef 1, centred sticks and a drift of 3
    // m/s or more along an axis, driftStop then adds a quarter of full stick.
    autoDriftCoef = finiteOr(autoDriftCoef_, 0) * 0.25f;
    pf::Log::debug(" setHeliAP controlMode=" + text(controlMode));
}

void SimReceiver::setPlaneAP(float autoPilotOn, float autoAileronCoef_, float autoElevatorCoef_, float autoHoverCoef_,
                             float propDampingCoef_, float cyclicGyroCoef_) {
    controlMode = finiteOr(autoPilotOn, 0);
    autoAileronCoef = finiteOr(autoAileronCoef_, 0);
    autoElevatorCoef = finiteOr(autoElevatorCoef_, 0);
    propDampingCoef = finiteOr(propDampingCoef_, 0);
    cyclicGyroCoef = finiteOr(cyclicGyroCoef_, 0);
    autoStabInverted = 0;
    controlType = PLANE_CONTROL;
    autoElevatorControl = autoElevatorCoef > 0 ? 1.0f : 0.0f;
    const float hover = finiteOr(autoHoverCoef_, 0);
    autoHover = hover > 0 ? 1.0f : 0.0f;
    // Scaled like the drift coefficient: a panel value of 1 gives the hover assist a weight of
    // 0.25 against 0.75 for the pilot's stick.
    autoHoverCoef = hover * 0.25f;
    autoAileronControl = autoAileronCoef > 0 ? 1.0f : 0.0f;
}

// --- channels --------------------------------------------------------------------------------------

float SimReceiver::readChanel(float channel) const {
    // Needs a linked transmitter: getControlData tests for one first, and the controllers get here
    // only after sampleInputs has done so.
    return finiteOr(controllingPart()->getControlData(channel), restingValue(channel));
}

float SimReceiver::getControlData(float channel) const {
    if (controllingPart() == nullptr) {
        const float value = channel == 3.0f ? -1.0f : 0.0f;
        if (debug() == 1)
            pf::Log::debug("SimReceiver " + name() + " ch=" + text(channel) +
                           " controllingPart is NULL return=" + text(value));
        return value;
    }
    // These are results of the last controller step. Between switching to mode 1 and the next step
    // they still hold their initial values or those of an earlier spell.
    if (controlMode == 1) {
        if (channel == 1.0f) return aCtl;
        if (channel == 2.0f) return eCtl;
        if (channel == 3.0f) return tCtl;
        if (channel == 4.0f) return rCtl;
        if (channel == 6.0f) return pCtl;
    }
    return readChanel(channel);
}

// --- the step --------------------------------------------------------------------------------------

void SimReceiver::FixedUpdate(float dt) {
    // A zero step keeps the plane's centred-stick timer and held height from moving on a bad time
    // value.
    dt = mathf::isFinite(dt) && dt > 0 ? dt : 0.0f;
    if (controlType == HELI_CONTROL) HeliController(dt);
    if (controlType == PLANE_CONTROL) PlaneController(dt);
}

SimReceiver::Host SimReceiver::readHost() const {
    Host host;
    const ModelControl* model = mctx();
    if (model == nullptr) return host;
    host.omega = finiteOr(model->localAngularVelocity, 0);
    // A pose prepared for this step is used on its own, even when it reports no root; the node and
    // body are queried only when there is no pose.
    if (const ModelControl::StepPose* pose = model->stepPose()) {
        if (!pose->hasRoot) return host;
        host.up = pose->up;
        host.height = pose->height;
        if (pose->hasBody) {
            host.verticalSpeed = pose->velocity.y;
            host.localVelocity = pose->localVelocity;
        }
        return host;
    }
    const pf::Node* root = model->model.get();
    if (root == nullptr) return host;
    // Turning world up into model axes gives the attitude directly: (0, 1, 0) when level, a
    // negative y when upside down.
    host.up = finiteOr(root->inverseTransformDirection(pf::Vec3::up()), 0);
    host.height = finiteOr(root->position().y, 0);
    if (const pf::RigidBody* rigid = model->body.get(); rigid != nullptr) {
        const pf::Vec3 velocity = finiteOr(rigid->velocity(), 0);
        host.verticalSpeed = velocity.y;
        host.localVelocity = finiteOr(root->inverseTransformDirection(velocity), 0);
    }
    return host;
}

bool SimReceiver::sampleInputs() {
    if (controllingPart() == nullptr) return false;
    // The two switches are read before the mode test, so they stay current in pass-through too;
    // the stick samples below are taken only in mode 1.
    idleUp = isOn(controllingPart()->getControlData(78));
    throtleHold = isOn(controllingPart()->getControlData(56));
    if (controlMode != 1) return false;
    // The controlData value keeps the stick as sampled, while the Tmp1 value is the working copy
    // the assists overwrite.
    aTmp1 = controlDataA = readChanel(1);
    eTmp1 = controlDataE = readChanel(2);
    tTmp1 = controlDataT = readChanel(3);
    rTmp1 = controlDataR = readChanel(4);
    pTmp1 = controlDataP = readChanel(6);
    return true;
}

SimReceiver::Attitude SimReceiver::attitudeCheck(const pf::Vec3& up) {
    pf::Vec3 reference = pf::Vec3::up();
    // Dropping one component splits the tilt into two independent angles. For up = (0.5, -0.866,
    // 0) the first is 150 degrees, so inv is set; with autoStabInverted 1 it is measured again
    // from down and becomes 30.
    const pf::Vec3 xy{up.x, up.y, 0};
    const pf::Vec3 yz{0, up.y, up.z};
    Attitude att{pf::Vec3::angle(xy, reference), pf::Vec3::angle(yz, reference)};
    inv = att.axy > 90 || att.ayz > 90;
    if (inv && autoStabInverted == 1) {
        reference = pf::Vec3::down();
        att = {pf::Vec3::angle(xy, reference), pf::Vec3::angle(yz, reference)};
    }
    return att;
}

void SimReceiver::settleOutputs() {
    aCtl = settle(aCtl, 0);
    eCtl = settle(eCtl, 0);
    tCtl = settle(tCtl, -1);
    rCtl = settle(rCtl, 0);
    pCtl = settle(pCtl, 0);
}

// --- helicopter set --------------------------------------------------------------------------------

void SimReceiver::turnCoordination(const Host& host) {
    const float s = host.localVelocity.x > 0 ? -1.0f : 1.0f;
    const float k = mathf::clamp(host.localVelocity.z, -3.0f, 3.0f) / 3;
    eTmp1 = eTmp1 - s * std::fabs(aTmp1);
    rTmp1 = rTmp1 + (1 - std::fabs(k)) * s * aTmp1;
}

void SimReceiver::driftStop(const Host& host) {
    // The zone is divided by: a file's 0 (or less) acts as a very narrow zone.
    const float zone = autoDriftCtlZoneCoef > 0 ? autoDriftCtlZoneCoef : 0.001f;
    // The stick that is further out decides the fade. With zone 1.1, elevator 0.55 and aileron 0,
    // the factors are 0.5 and 1, so half the correction remains. The elevator value already
    // includes any turn coordination.
    const float f = std::min(1 - std::min(std::fabs(eTmp1), zone) / zone, 1 - std::min(std::fabs(aTmp1), zone) / zone);
    if (autoLevel != 1) return;
    float qx = mathf::clamp(host.localVelocity.x, -3.0f, 3.0f) / 3;
    float qz = mathf::clamp(host.localVelocity.z, -3.0f, 3.0f) / 3;
    // attitudeCheck runs after this in the step, so inv here is still the result of the previous
    // check.
    if (inv) {
        qx = -qx;
        qz = -qz;
    }
    const float k = autoLevelCoef * autoDriftCoef * f;
    eTmp1 += k * qx;
    aTmp1 += k * qz;
}

void SimReceiver::heliHeightHold(const Host& host, bool engaging) {
    // The curve turns the stick into a climb rate in m/s: 0 within 0.1 of centre, and about 2.67
    // at 0.5, a third of the way from 1 to 6.
    float m = getCurveValue(readChanel(13), msVal, msPts);
    if (inv) m = -m;
    setGains(vSpeedPID, 0.02f, 0.1f, 1);
    setGains(vHeightPID, 1, 0.022f, 2);
    vHeightPID.iMin = -10;
    vHeightPID.iMax = 10;
    const float vy = host.verticalSpeed;
    const float y = host.height;
    // The held height is always one the model has flown at: the current one while the stick asks for a
    // climb rate, and on engaging with the stick centred.
    if (m != 0 || engaging) desiredHeight = y;
    if (m != 0) {
        // A gentle climb request gets a push to start moving: asking for 1 m/s while at rest aims
        // at 2.5, until the model rises at 0.1 m/s or more.
        const float target = (m > 0 && m < 2.5f && vy < 0.1f) ? 2.5f : m;
        pCtl1 = 2 * vSpeedPID.updatePID(target - vy, vy);
        // Only one of the two parts is non-zero in a step, so their sum is whichever controller
        // ran.
        pCtl2 = 0;
    } else {
        pCtl1 = 0;
        pCtl2 = vHeightPID.updatePID(desiredHeight - y, y);
    }
    float p = pCtl1 + pCtl2;
    if (inv) p = -p;
    pTmp1 = mathf::clamp(finiteOr(p, 0), -1.0f, 1.0f);
    // Height is governed by pitch alone while the throttle output is held at full.
    tTmp1 = 1;
}

void SimReceiver::HeliController(float dt) {
    // Reading and clearing the flag before the early return means that a step without assists ends
    // the hold, and the next run takes a fresh height. The plane's flag is cleared too, so
    // changing sets also counts as engaging anew.
    const bool heightHoldWasOn = std::exchange(heightHoldRan_, false);
    altitudeHoldRan_ = false;
    if (!sampleInputs()) return;
    // Used as a blend weight below, so a value from the file outside 0..1 would extrapolate past
    // both inputs.
    autoLevelCoef = mathf::clamp(autoLevelCoef, 0.0f, 1.0f);
    const Host host = readHost();

    // Both assists must come before the leveller, which reads the sticks as target tilts; what
    // they add thus becomes a change of lean.
    if (autoTurnControl == 1 && autoLevel == 1) turnCoordination(host);
    if (autoDriftCoef > 0) driftStop(host);

    const Attitude att = attitudeCheck(host.up);
    // The angles are unsigned, so the side of the lean comes from the sign of the matching
    // component of up.
    const float sxy = host.up.x < 0 ? -att.axy : att.axy;
    const float syz = host.up.z < 0 ? -att.ayz : att.ayz;
    const float elevatorAngle = inv ? sxy : -sxy;
    const float aileronAngle = inv ? syz : -syz;

    if (autoLevel == 1) {
        const float level = autoLevelCoef;
        setGains(xPID, 0.009f, 0, 0.1f);
        setGains(zPID, 0.009f, 0, 0.1f);
        // Full stick stands for 90 degrees: at 0.5 the error reaches zero at a 45 degree tilt, and
        // at centre when level. The coefficient blends the raw stick with the controller's answer.
        eTmp1 = eTmp1 * (1 - level) + level * zPID.updatePID(elevatorAngle + eTmp1 * 90, elevatorAngle);
        aTmp1 = aTmp1 * (1 - level) + level * xPID.updatePID(aileronAngle + aTmp1 * 90, aileronAngle);
    }
    // Height hold forces full throttle, which would override throttle hold, so it gives way while
    // that switch is on.
    if (autoHeightControl == 1 && !throtleHold) {
        heliHeightHold(host, !heightHoldWasOn);
        heightHoldRan_ = true;
    }

    aCtl = gyroSetA.run(gyroX, dt, aTmp1, -host.omega.x);
    eCtl = gyroSetE.run(gyroZ, dt, eTmp1, host.omega.z);
    // The rudder passes straight through here; only the plane set runs its gyro.
    rCtl = rTmp1;
    tCtl = tTmp1;
    pCtl = pTmp1;
    const float g = cyclicGyroCoef;
    // With a gyro output of 0.8, an assisted value of 0.4 and g = 0.25 the result is 0.5. The
    // gyros run even when g is 0.
    eCtl = eCtl * g + eTmp1 * (1 - g);
    aCtl = aCtl * g + aTmp1 * (1 - g);
    settleOutputs();
}

// --- plane set -------------------------------------------------------------------------------------

float SimReceiver::autoAltitudeHoldCtrl(float height) {
    setGains(vHeightPID, 0.1f, 0.0055f, 14);
    vHeightPID.iMin = -10;
    vHeightPID.iMax = 10;
    const float y = readHost().height;
    const float o = vHeightPID.updatePID(height - y, y);
    return inv ? o : -o;
}

float SimReceiver::autoVertSpeedCtrl(float targetVertSpeed) {
    setGains(vSpeedPID, 0.02f, 0.01f, 0.5f);
    const float vy = readHost().verticalSpeed;
    const float s = inv ? -1.0f : 1.0f;
    // Inverted flight flips both the requested rate and the returned command, so the elevator
    // keeps its sense relative to the model.
    const float o = vSpeedPID.updatePID(s * targetVertSpeed - vy, vy);
    return inv ? o : -o;
}

void SimReceiver::planeAltitudeHold(const Host& host, float dt, bool engaging) {
    if (engaging) {
        // Engaging afresh: the centred time and a held height from an earlier spell do not count.
        levelTime1 = 0;
        heightSet = false;
    }
    const float ve = getCurveValue(readChanel(12), msValPlanes, msPts);
    // The throttle stick slides the held height: at -0.6 it lies halfway between -5 and 0, so the
    // height sinks by 2.5 m per second. Between -0.2 and 0.5 it stays put.
    const float vt = getCurveValue(readChanel(13), msTrotValPlanes, msTrotPts);
    if (std::fabs(ve) < 0.01f) {
        levelTime1 += dt;
        // The height is captured once, after the stick has been centred for longer than levelTime,
        // which gives a climb or dive time to die out first.
        if (levelTime1 > levelTime && !heightSet) {
            heightSet = true;
            desiredHeight = host.height;
        }
        pCtl1 = pCtl2 = 0;
        if (heightSet) {
            desiredHeight += vt * dt;
            pCtl1 = autoAltitudeHoldCtrl(desiredHeight);
        } else {
            // Until a height is captured the target rate is practically 0, which levels the flight
            // path off.
            pCtl2 = autoVertSpeedCtrl(-ve);
        }
    } else {
        levelTime1 = 0;
        heightSet = false;
        pCtl1 = 0;
        // Positive elevator asks for descent, hence the sign: full stick gives ve = 16 and a
        // target of -16 m/s.
        pCtl2 = autoVertSpeedCtrl(-ve);
    }
    const float c = autoElevatorCoef;
    eTmp1 = mathf::clamp(finiteOr(eTmp1 * (1 - c) + c * (pCtl1 + pCtl2), 0), -1.0f, 1.0f);
}

void SimReceiver::PlaneController(float dt) {
    // Cleared ahead of the early return for the same reason as in HeliController, along with the
    // helicopter's flag.
    const bool altitudeHoldWasOn = std::exchange(altitudeHoldRan_, false);
    heightHoldRan_ = false;
    if (!sampleInputs()) return;
    const Host host = readHost();

    const Attitude att = attitudeCheck(host.up);
    // World up lies along -x when the nose points straight up, so both hover angles are 0 there.
    // In level flight hy is 90 and the hover assist stays out.
    const pf::Vec3 back{-1, 0, 0};
    const float v = host.up.z < 0 ? -att.ayz : att.ayz;
    const float hy = signedAngle(pf::Vec3{host.up.x, host.up.y, 0}.normalized(), back, host.up.y);
    const float hz = signedAngle(pf::Vec3{host.up.x, 0, host.up.z}.normalized(), back, host.up.z);

    if (autoAileronControl == 1) {
        const float c = autoAileronCoef;
        setGains(xPID, 0.009f, 0, 0.1f);
        setGains(zPID, 0.009f, 0, 0.1f);
        // Stick 0.5 asks for a 45 degree bank, where the error is 0. With coefficient 0, the
        // default, the blend returns the stick unchanged.
        aTmp1 = aTmp1 * (1 - c) + c * xPID.updatePID(aTmp1 * 90 - v, -v);
    }
    if (hy < 45 && hz < 45 && autoHover == 1) {
        const float h = autoHoverCoef;
        setGains(xPID, 0.1f, 0, 0.2f);
        setGains(zPID, 0.1f, 0, 0.2f);
        eTmp1 = eTmp1 * (1 - h) + h * zPID.updatePID(eTmp1 * 90 - hy, -hy);
        rTmp1 = rTmp1 * (1 - h) + h * xPID.updatePID(rTmp1 * 90 - hz, -hz);
    }
    if (autoElevatorControl == 1) {
        planeAltitudeHold(host, dt, !altitudeHoldWasOn);
        altitudeHoldRan_ = true;
    }

    // The gyros take the assisted values rather than the raw sticks, so they have to follow every
    // assist.
    aCtl = gyroSetA.run(gyroX, dt, aTmp1, -host.omega.x);
    eCtl = gyroSetE.run(gyroZ, dt, eTmp1, host.omega.z);
    const float rGyro = gyroSetR.run(gyroY, dt, rTmp1, -host.omega.y);
    tCtl = tTmp1;
    pCtl = pTmp1;
    const float g = cyclicGyroCoef;
    eCtl = eCtl * g + eTmp1 * (1 - g);
    aCtl = aCtl * g + aTmp1 * (1 - g);
    rCtl = rGyro * g + rTmp1 * (1 - g);
    // Comes last because the blends above can leave the range when a coefficient lies outside
    // 0..1.
    settleOutputs();
}

// --- curves ----------------------------------------------------------------------------------------

float SimReceiver::getCurveValue(float f, std::span<const float> c, std::span<const float> p) {
    return pointCurveValue(f, c, p);
}

}  // namespace rcsim

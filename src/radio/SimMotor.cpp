/*
 * Simulates a motor's speed from throttle, a power curve and the loads on its four driveshafts.
 * Parts on the shafts report torque and inertia through getDrifeshaftRPM and get the shaft speed
 * back; the loads are stored, and each fixed step sums them, works out torque and integrates the
 * speed. Two speeds are kept: currentRPM1 on the internal scale of maxRPM1, which the physics
 * uses, and currentRPM, rescaled to maxRPM and faded, which the shafts see.
 */
#include "radio/SimMotor.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace rcsim {

using platform::mathf::finiteOr;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kWattsPerHp = 746;
constexpr float kHpTorqueFactor = 5252;  ///< hp × 5252 / rpm = pound-feet
constexpr float kMaxAcceleration = 1000;
constexpr float kMaxReportedRpm = 1000;  ///< an infinite reported speed becomes ±this
constexpr float kFreewheelTorqueThrottle = 0.1f;
constexpr std::size_t kMaxCurvePoints = 99;

/// Shaft index for a shaft number 1..4 (minus 1, truncated toward zero); -1 outside.
int shaftIndex(float shaftIdNumber) {
    // Truncation lets any number above 0 and below 5 through: 0.5 gives index 0 and 4.9 gives 3.
    // The negated range test also turns NaN away.
    const float index = std::trunc(shaftIdNumber - 1);
    if (!(index >= 0 && index < static_cast<float>(SimMotor::shaftN))) return -1;
    return static_cast<int>(index);
}

/// Reads a number key; a value that is not finite keeps the current one.
float finiteParam(const ParamsRecord& pr, float current, std::string_view key) {
    const float value = pr.getParamNum(current, key);
    return std::isfinite(value) ? value : current;
}

}  // namespace

SimMotor::SimMotor(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

void SimMotor::Start() {
    SimPart::Start();
    currentVelocity = 0;
    currentPowerWatts = 0;
    timeWorking = 0;
    currentRPM = 0;
    throtControl = -1;
    // The ratios and one-way flags return to these defaults at each start, so a key that is absent
    // does not inherit an earlier setting.
    gearRatio = {1, 5, 1, 1};
    oneWayBB = {1, 0, 0, 0};
    oneWayVelocity = {};
    oneWayRPM = {};
    shaftRPM = {};
    if (pr() != nullptr) readKeys();
    // Hands the throttle source to the base part's input link, whose controllingPart() the step
    // reads. It must follow readKeys, which may change both names.
    setInputName(inputThrotName);
    setInputType(inputThrotType);
}

void SimMotor::readKeys() {
    // The record is used without a null check; Start calls this only when there is one.
    const ParamsRecord& p = *pr();
    transformType = finiteParam(p, transformType, "transformType");
    breakPartName = p.getParamVal(breakPartName, "breakPartName");
    cutoffTrim = finiteParam(p, cutoffTrim, "cutoffTrim");
    setDebug(finiteParam(p, debug(), "debug"));
    static constexpr std::array<std::string_view, shaftN> ratioKeys = {"driveshaft1GearRatio", "driveshaft2GearRatio",
                                                                       "driveshaft3GearRatio", "driveshaft4GearRatio"};
    static constexpr std::array<std::string_view, shaftN> oneWayKeys = {"driveshaft1OneWayBB", "driveshaft2OneWayBB",
                                                                        "driveshaft3OneWayBB", "driveshaft4OneWayBB"};
    for (std::size_t i = 0; i < shaftN; ++i) gearRatio[i] = finiteParam(p, gearRatio[i], ratioKeys[i]);
    for (std::size_t i = 0; i < shaftN; ++i) oneWayBB[i] = finiteParam(p, oneWayBB[i], oneWayKeys[i]);
    if (gearRatio[0] == 0) {
        // Every load is referred to the motor through shaft 1: a zero ratio there cannot be used.
        pf::Log::error("SimMotor " + name() + ": driveshaft1GearRatio 0 cannot be used, keeping 1");
        gearRatio[0] = 1;
    }
    engineBrakingCoef = finiteParam(p, engineBrakingCoef, "engineBrakingCoef");
    inputThrotChanel = finiteParam(p, inputThrotChanel, "inputThrotChanel");
    inputThrotName = p.getParamVal(inputThrotName, "inputThrotName");
    inputThrotType = p.getParamVal(inputThrotType, "inputThrotType");
    maxRPM = finiteParam(p, maxRPM, "maxRPM");
    motorRotatingMass = finiteParam(p, motorRotatingMass, "motorRotatingMass");
    motorRotatingMassDiam = finiteParam(p, motorRotatingMassDiam, "motorRotatingMassDiam");
    readPowerCurve();
}

// Collects the new curve in a local list and installs it only when complete, so a rejected list
// leaves the present curve whole.
void SimMotor::readPowerCurve() {
    const auto* list = pr()->values("powerCurveWatts");
    if (list == nullptr) return;
    if (list->size() > kMaxCurvePoints) {
        pf::Log::error("SimMotor " + name() + ": powerCurveWatts has 100 or more values, keeping the default curve");
        return;
    }
    std::vector<float> curve;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const float value = pr()->getParamNum("powerCurveWatts", static_cast<int>(i));
        // An entry that reads as P_ERR ends the curve, and the values before it are kept.
        if (value == ParamsRecord::P_ERR) break;
        if (!std::isfinite(value)) {
            pf::Log::error("SimMotor " + name() +
                           ": powerCurveWatts holds a value that is not finite, keeping the default curve");
            return;
        }
        curve.push_back(value);
    }
    if (curve.empty()) {
        pf::Log::error("SimMotor " + name() + ": powerCurveWatts has no number, keeping the default curve");
        return;
    }
    powerCurveWatts = std::move(curve);
}

// Interpolates over points spaced evenly from -1 to 1. With five points, x = 0.25 lies at position
// 2.5, halfway between the third and fourth.
float SimMotor::powerAt(float x) const {
    x = std::clamp(x, -1.0f, 1.0f);
    const std::size_t n = powerCurveWatts.size();
    if (n == 0) return x;
    if (n == 1) return powerCurveWatts[0];
    const float pos = (x + 1) * 0.5f * static_cast<float>(n - 1);
    const auto r = static_cast<std::size_t>(std::floor(pos));
    // At the upper end there is no next point to interpolate towards.
    if (r >= n - 1) return powerCurveWatts[n - 1];
    return powerCurveWatts[r] + (powerCurveWatts[r + 1] - powerCurveWatts[r]) * (pos - static_cast<float>(r));
}

void SimMotor::FixedUpdate(float dt) {
    // A step with an invalid time changes nothing at all.
    if (!std::isfinite(dt) || dt < 0) return;

    timeWorking += dt;
    // timeWorking also multiplies the reported speed at the end of the step, so that speed fades
    // in after Start; once past startDelay the factor is set to 1.
    if (timeWorking > startDelay) timeWorking = 1;

    // Throttle: a source that is not finite reads idle.
    float t = throtControl;
    // Without a source the last throttle stays in force, which is idle after Start.
    if (const SimPart* source = controllingPart()) {
        t = source->getControlData(inputThrotChanel);
        if (!std::isfinite(t)) t = -1;
        throtControl = t;
    }
    t = std::clamp(t, -1.0f, 1.0f);
    // Taken before the cutoff trim, so curThrot follows the stick while throtControl holds the
    // trimmed value.
    curThrot = (t + 1) * 0.5f;
    // The trim lifts the lowest throttle: 0.1 gives a floor of -0.9, a power fraction of 0.05. The
    // second clamp is needed because a trim above 2 would lift the floor past full throttle.
    if (t < cutoffTrim - 1) t = cutoffTrim - 1;
    t = std::clamp(t, -1.0f, 1.0f);
    throtControl = t;
    const float fraction = (t + 1) * 0.5f;

    float r1 = currentRPM1;
    // The speed is a divisor in the torque below, so it counts as at least 1 here, which also lets
    // the motor pull away from rest. The negated test catches NaN as well.
    if (!(r1 >= 1)) {
        r1 = 1;
        currentRPM1 = 1;
    }

    // Maps 0 to maxRPM1 onto the curve's -1 to 1, so half speed reads the middle of the curve.
    const float pMax = powerAt(2 * r1 / maxRPM1 - 1);
    currentMaxPowerWatts = pMax;
    float power = pMax * fraction;

    // Governor: full power up to 0.95 of the throttle's speed, none from 1.05 of it.
    float fade = 0;
    // At zero throttle the division is skipped and the fade stays 0.
    if (fraction > 0) {
        const float g = std::clamp((std::fabs(r1) / maxRPM1) / fraction, 0.95f, 1.05f);
        // At a speed exactly matching the throttle the ratio is 1 and the fade is (1 - 0.95) /
        // -0.1 + 1 = 0.5.
        fade = (g - 0.95f) / (0.95f - 1.05f) + 1;
    }
    power *= fade;
    currentPowerWatts = power;

    // These are the loads each shaft last reported; they stay in force until that shaft reports
    // again.
    totalAppliedTorque = 0;
    totalRotMI = 0;
    for (std::size_t i = 0; i < shaftN; ++i) {
        totalAppliedTorque += appliedT[i];
        totalRotMI += rotMI[i];
    }
    // The motor's own inertia counts only when a shaft carries some. With a total of 0 the
    // acceleration below stays 0 and the speed is held.
    if (totalRotMI > 0) totalRotMI += motorMI;

    // For example 746 W at 5252 rpm is 1 pound-foot.
    float torque = (power / kWattsPerHp) * kHpTorqueFactor / std::fabs(r1);
    // Without drive, the motor brakes with a share of the full power at this speed: a coefficient
    // of 0.1 in the example above gives -0.1.
    if (torque == 0 && r1 >= 1) torque = -engineBrakingCoef * (pMax / kWattsPerHp) * kHpTorqueFactor / r1;
    currentTorque = finiteOr(torque, 0);

    float acc = 0;
    // The torque is brought from the maxRPM scale to the internal one and through shaft 1, the
    // same reference the stored loads use.
    if (totalRotMI != 0) acc = (currentTorque * (maxRPM1 / maxRPM) / gearRatio[0] - totalAppliedTorque) / totalRotMI;
    if (!std::isfinite(acc)) acc = 0;
    acc = std::clamp(acc, -kMaxAcceleration, kMaxAcceleration);

    // Load and braking can stop the motor but not turn it backwards.
    currentVelocity = std::max(currentVelocity + acc * dt, 0.0f);
    // std::max keeps a NaN passed as its first argument, so it has to be caught afterwards.
    if (!std::isfinite(currentVelocity)) currentVelocity = 0;
    // Converts rad/s to rpm: 100 rad/s is about 955 rpm.
    r1 = currentVelocity * 30 / kPi;
    currentRPM1 = r1;
    currentEnergy = 0.5f * totalRotMI * currentVelocity * currentVelocity;

    float rpm = maxRPM * r1 / maxRPM1;
    if (std::isnan(rpm)) rpm = 0;
    if (std::isinf(rpm)) rpm = rpm > 0 ? kMaxReportedRpm : -kMaxReportedRpm;
    // The start fade and the transform factor touch only this reported speed; the integrated
    // velocity runs on without them.
    currentRPM = finiteOr(rpm * timeWorking * getTransEngineCoef(), 0);

    if (debug() == 2) logStep(acc);
}

void SimMotor::logStep(float acc) const {
    pf::Log::debug("currentMaxPowerWatts=" + std::to_string(currentMaxPowerWatts) +
                   " currentPowerWatts=" + std::to_string(currentPowerWatts));
    pf::Log::debug("1currentTorque=" + std::to_string(currentTorque));
    pf::Log::debug("acc=" + std::to_string(acc) + " totalAppliedTorque=" + std::to_string(totalAppliedTorque) +
                   " totalRotMI=" + std::to_string(totalRotMI));
    pf::Log::debug("SimMotor: updCtrls: thr=" + std::to_string(throtControl) + " rpm=" + std::to_string(currentRPM) +
                   " rpm1=" + std::to_string(currentRPM1) + " name=" + name());
}

// Stores the caller's load for the next step and returns the shaft speed from the motor's latest
// step. On a one-way shaft the driven side has its own speed and can outrun the motor.
float SimMotor::getDrifeshaftRPM(float shaftIdNumber, float rMI, float appliedTorque, float fdt) {
    const int index = shaftIndex(shaftIdNumber);
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    // A load that is not finite registers as none.
    appliedTorque = finiteOr(appliedTorque, 0);
    rMI = finiteOr(rMI, 0);
    // Refers a load to the motor through shaft 1: with the default ratios 1 and 5, a torque of 2
    // on shaft 2 counts as 10.
    const float toMotor = gearRatio[i] / gearRatio[0];

    appliedT[i] = finiteOr(toMotor * appliedTorque, 0);
    if (appliedTorque < 0 && oneWayBB[i] == 1) appliedT[i] = 0;  // a driving load cannot drive the motor
    rotMI[i] = finiteOr(toMotor * rMI, 0);
    shaftRPM[i] = finiteOr(currentRPM * gearRatio[i], 0);

    if (oneWayBB[i] == 1) {
        // While the shaft is the faster side and the load does not push, the bearing locks and the
        // driven side takes the shaft's speed.
        if (appliedTorque >= 0 && oneWayRPM[i] < shaftRPM[i]) {
            oneWayRPM[i] = shaftRPM[i];
            oneWayVelocity[i] = oneWayRPM[i] * kPi / 30;
        } else {
            // Freewheeling, the driven side is slowed by its own load: torque 2, inertia 4 and a
            // 0.02 s step take off 0.01 rad/s. A negative torque speeds it up.
            const float change = -appliedTorque / rMI * finiteOr(fdt, 0);
            if (std::isfinite(change)) oneWayVelocity[i] += change;  // no inertia: it keeps its speed
            oneWayRPM[i] = oneWayVelocity[i] * 30 / kPi;
        }
        // The caller gets the faster of the two sides.
        if (oneWayRPM[i] > shaftRPM[i]) shaftRPM[i] = oneWayRPM[i];
    }
    if (debug() == 1)
        pf::Log::debug(name() + " shaft=" + std::to_string(shaftIdNumber) + " rpm=" + std::to_string(shaftRPM[i]) +
                       " ow rpm=" + std::to_string(oneWayRPM[i]) + " tq=" + std::to_string(appliedTorque) +
                       " pwr=" + std::to_string(shaftRPM[i] * appliedTorque * kWattsPerHp / kHpTorqueFactor) +
                       " g/r=" + std::to_string(gearRatio[i]));
    return shaftRPM[i];
}

// Reads the geared motor speed without registering a load; the loads stored earlier stay, and the
// one-way side is not consulted.
float SimMotor::getDrifeshaftRPM(float shaftIdNumber) {
    const int index = shaftIndex(shaftIdNumber);
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    shaftRPM[i] = finiteOr(currentRPM * gearRatio[i], 0);
    return shaftRPM[i];
}

float SimMotor::getTorque(float shaftIdNumber) const {
    const int index = shaftIndex(shaftIdNumber);
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    // At low throttle a one-way shaft reports no torque, whatever load is stored.
    if (oneWayBB[i] == 1 && (throtControl + 1) * 0.5f < kFreewheelTorqueThrottle) return 0;
    if (gearRatio[i] == 0) return 0;  // a shaft that does not turn carries no load back
    // Undoes the gearing applied on storing: 10 at the motor through ratios 1 and 5 is 2 on the
    // shaft again.
    return appliedT[i] * gearRatio[0] / gearRatio[i];
}

// The factor for the model's current transformation; without a model, or for a transformType that
// matches none of these, the speed is left unscaled.
float SimMotor::getTransEngineCoef() const {
    const ModelControl* model = mctx();
    if (model == nullptr) return 1;
    if (transformType == ModelControl::TRANSFORM_HELI_ENG) return model->transHeliEngine;
    if (transformType == ModelControl::TRANSFORM_PLANE_ENG) return model->transPlaneEngine;
    // The boat engine also keeps running at 0.3 of the car factor.
    if (transformType == ModelControl::TRANSFORM_BOAT_ENG) return model->transBoatEngine + 0.3f * model->transCarEngine;
    if (transformType == ModelControl::TRANSFORM_CAR_ENG) return model->transCarEngine;
    if (transformType == ModelControl::TRANSFORM_DRONE_ENG) return model->transDroneEngine;
    return 1;
}

}  // namespace rcsim

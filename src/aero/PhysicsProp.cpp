/*
 * Turns shaft speed and blade pitch into forces on the model's rigid body. Init must read the
 * motor and stick names before the two find methods can match them. Each step then works in a
 * fixed order: water contact, stick inputs, air speed, shaft speed, thrust and load torque, and
 * last the mount torque, damping and gyro forces. Two values cross from one step to the next:
 * propRPM, used for the zero pitch before it is renewed, and propTorque, handed to the gearbox as
 * its load. Forces built here go through addWorldForce, which drops those that are not finite.
 */
#include "aero/PhysicsProp.h"

#include "aero/PropCalc.h"
#include "aero/Wind.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "radio/GearBoxInterface.h"

#include "platform/io/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

namespace rcsim {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kInch = 0.0254f;
constexpr float kInchShort = 0.025f;  // the inch of ground effect and coning
constexpr float kPound = 0.45359f;
// A ptOld.x of this value means there is no earlier position to take a speed from.
constexpr float kNotSetX = 999.0f;
constexpr float kMinSpeedStep = 0.001f;  // s, lower bound of the step in the speed difference
constexpr float kWaterProbeRise = 100.0f;
constexpr pf::LayerMask kWaterMask = pf::LayerMask{1} << ModelControl::LAYER_WATER_COLLIDER;

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(const pf::Vec3& v) {
    std::ostringstream out;
    out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return out.str();
}

template <class... Values>
std::string line(const Values&... values) {
    std::ostringstream out;
    (out << ... << values);
    return out.str();
}

}  // namespace

PhysicsProp::PhysicsProp() : PhysicsProp("propeller", "noname") {}

PhysicsProp::PhysicsProp(std::string type, std::string name) {
    setType(std::move(type));
    setName(std::move(name));
}

// Moment of inertia k m r², from pounds and inches to kg m². With k = 0.5, 1 lb and 10 in, r is
// 0.127 m and the result is about 0.00366.
float PhysicsProp::computeMI(float k, float mass, float diam) {
    const float r = diam * kInch * 0.5f;
    return k * mass * kPound * r * r;
}

// Kinetic energy in joules. The propeller of the example above at 600 rpm turns at 62.8 rad/s and
// holds about 7.2 J.
float PhysicsProp::computeEnergyJ1(float k, float mass, float diam, float rpm) {
    const float omega = rpm / 60.0f * kTwoPi;
    return 0.5f * computeMI(k, mass, diam) * omega * omega;
}

// Clears NaN alone; an infinite component passes and makes addWorldForce drop the whole force. It
// has to run before the force is rotated, as a rotation would spread one NaN over the other axes.
pf::Vec3 PhysicsProp::checkNum(const pf::Vec3& v) {
    return {std::isnan(v.x) ? 0.0f : v.x, std::isnan(v.y) ? 0.0f : v.y, std::isnan(v.z) ? 0.0f : v.z};
}

// --- set-up --------------------------------------------------------------------------------------

void PhysicsProp::Init() {
    const ParamsRecord* record = pr();
    if (record == nullptr) return;
    isDummy = record->pType == ParamsRecord::T_DUMMYPROP;
    const auto num = [record](float& field, std::string_view key) { field = record->getParamNum(field, key); };
    const auto word = [record](std::string& field, std::string_view key) {
        field = record->getParamVal(field, key, 0);
    };
    // The base class keeps transformType and debug private, so each goes through a local copy and
    // its setter.
    float transform = transformType();
    num(transform, "transformType");
    setTransformType(transform);
    float level = debug();
    num(level, "debug");
    setDebug(level);
    num(waterDist, "waterDist");
    num(waterCoef, "waterCoef");
    num(inputAileChanel, "inputAileChanel");
    word(inputAileName, "inputAileName");
    word(inputAileType, "inputAileType");
    num(inputElevChanel, "inputElevChanel");
    word(inputElevName, "inputElevName");
    word(inputElevType, "inputElevType");
    word(airfoilDataName, "airfoilDataName");
    word(breakPartName, "breakPartName");
    num(controlSound, "controlSound");
    num(groundDistanceCoef, "groundDistanceCoef");
    num(groundLiftCoef, "groundLiftCoef");
    num(groundDisturbanceCoef, "groundDisturbanceCoef");
    num(inputMotorDriveshaftNumber, "inputMotorDriveshaftNumber");
    word(inputMotorName, "inputMotorName");
    // The same key can carry a second motor name. When it is absent the name is empty, and
    // findGearBoxPart then binds no second gearbox.
    inputMotorName1 = record->getParamVal("inputMotorName", 1).value_or("");
    word(inputMotorType, "inputMotorType");
    num(propAccelerationRPMStart, "propAccelerationRPMStart");
    num(propAccelerationRotSec, "propAccelerationRotSec");
    num(propAccelerationTorqCoef, "propAccelerationTorqCoef");
    num(propConningCoef, "propConningCoef");
    num(propConningDragCoef, "propConningDragCoef");
    num(propDiamInch, "propDiamInch");
    num(propDirection, "propDirection");
    num(propDragAdjustment, "propDragAdjustment");
    num(propInducedDragAdjustment, "propInducedDragAdjustment");
    num(propLiftAdjustment, "propLiftAdjustment");
    num(propMass, "propMass");
    num(propMaxRPM, "propMaxRPM");
    num(propPitchDegree, "propPitchDegree");
    num(propPitchDegreeMax, "propPitchDegreeMax");
    num(propPitchDegreeMin, "propPitchDegreeMin");
    num(propPitchInch, "propPitchInch");
    num(propStepInch, "propStepInch");
    num(propPrecessionForce, "propPrecessionForce");
    num(propTorqCoef, "propTorqCoef");
    num(propVer, "propVer");
    num(propTorqMaxSpeed, "propTorqMaxSpeed");
    num(propWindmillAdjustment, "propWindmillAdjustment");
    word(renderGroupName, "renderGroupName");
    num(renderStyle, "renderStyle");
    num(translationalMaxSpeedMs, "translationalMaxSpeedMs");
    num(translationalThrustCoef, "translationalThrustCoef");
    readDampingKeys();
    // Replaces any renderGroupName read above and must come before bindVisuals.
    if (isDummy) renderGroupName = name();
    bindVisuals();
    if (!isDummy) {
        // The controller supplies the paths, so it has to be set before Init or no airfoil data is
        // read. The fresh Airfoil drops what an earlier Init loaded.
        if (const ModelControl* owner = mctx()) {
            af = Airfoil();
            af.readAirfoils(owner->appDataPath, owner->modelDirName, airfoilDataName);
        }
    }
    if (debug() >= 1) pf::Log::info("PhysicsProp: Init " + name());
}

// A motor needs the right type and one of the two names, and the last match wins for each slot.
// Both slots can hold the same motor.
void PhysicsProp::findGearBoxPart(const ControlSources& motors) {
    if (debug() >= 1) pf::Log::info("PhysicsProp: findGearBoxPart: ");
    if (!motors) return;
    for (ControlDataInterface* motor : *motors) {
        auto* drive = dynamic_cast<GearBoxInterface*>(motor);
        const bool typeMatches = motor->type() == inputMotorType;
        const bool main = typeMatches && motor->name() == inputMotorName;
        const bool plane = typeMatches && !inputMotorName1.empty() && motor->name() == inputMotorName1;
        if (debug() >= 1)
            pf::Log::info(line("PhysicsProp: findGearBoxPart: ", main || plane ? "FOUND! name=" : "look at  name=",
                               name(), " ", type(), " cpart name,type=", motor->name(), " ", motor->type()));
        // A part may match by name and type and still not be a gearbox; it is then passed over,
        // although the log line calls it found.
        if (drive == nullptr) continue;
        if (main) controllingPartGearBox0.set(drive);
        if (plane) controllingPartGearBox1.set(drive);
    }
}

// A part must match in both name and type. The two tests are independent, so one radio part can
// serve both inputs.
void PhysicsProp::findControllingPart(const ControlSources& parts) {
    if (debug() >= 1) pf::Log::info("PhysicsProp: findControllingPart: " + name());
    if (!parts) return;
    for (ControlDataInterface* part : *parts) {
        if (part->name() == inputAileName && part->type() == inputAileType) {
            controllingPartAile.set(part);
            if (debug() >= 1)
                pf::Log::info(line("main rotor aile control found: tr name=", name(), " inputAileName=", inputAileName,
                                   " inputAileType=", inputAileType));
        }
        if (part->name() == inputElevName && part->type() == inputElevType) {
            controllingPartElev.set(part);
            if (debug() >= 1)
                pf::Log::info(line("main rotor elev control found: tr name=", name(), " inputElevName=", inputElevName,
                                   " inputElevType=", inputElevType));
        }
    }
}

void PhysicsProp::start() {
    if (const ParamsRecord* record = pr()) isDummy = record->pType == ParamsRecord::T_DUMMYPROP;
}

// The factor on shaft speed for convertible models. A model that cannot convert gets 1, while on
// one that can, a part with none of the listed codes gets 0 and stands still. A boat drive also
// runs at 0.3 of the car share: boat 0 and car 1 give 0.3.
float PhysicsProp::getTransEngineCoef() const {
    const ModelControl* owner = mctx();
    if (owner == nullptr || owner->modelTransCapab == 0) return 1;
    const float t = transformType();
    if (t == ModelControl::TRANSFORM_HELI_ENG) return owner->transHeliEngine;
    if (t == ModelControl::TRANSFORM_PLANE_ENG) return owner->transPlaneEngine;
    if (t == ModelControl::TRANSFORM_BOAT_ENG) return owner->transBoatEngine + 0.3f * owner->transCarEngine;
    if (t == ModelControl::TRANSFORM_CAR_ENG) return owner->transCarEngine;
    if (t == ModelControl::TRANSFORM_DRONE_ENG) return owner->transDroneEngine;
    return 0;
}

// --- the physics step ------------------------------------------------------------------------------

void PhysicsProp::physicsStep(float dt) {
    // The methods below dereference mctx() without a check of their own and rely on this one.
    if (isDummy || mctx() == nullptr) return;
    // The negated comparison also catches a NaN step. Past this point fdt is positive and finite,
    // which the divisions by it need.
    if (!(dt > 0) || !std::isfinite(dt)) {
        logOnce(loggedBadStep_, "skips steps without a finite length (logged once)");
        return;
    }
    computeWaterFactor();
    fdt = dt;
    readInputs();
    // A positive propStepInch fixes the pitch in inches; otherwise it follows from the blade
    // angle, which may change in flight. This value feeds relativePropPitch and so the wash speed,
    // while thrust and torque use propPitchDegree.
    propPitchInch = propStepInch > 0 ? propStepInch : PropCalc::getPitchInch(propDiamInch, propPitchDegree);
    computeSpeeds();
    // Without a gearbox this step leaves propRPM and propMountTorque as they are.
    if (controllingPartGearBox) computePropRPM();
    applyThrustForce();
    applyTorqForce();
    applyStabForces();
    applyGyroForces();
    if (debug() >= 2) logStep();
}

// Gives a boat propeller's share of thrust and torque by its depth under water; other kinds keep
// 1. With waterDist 0.1, waterCoef 1 and a depth of 0.05 the factor is 0.5, and from waterDist
// downwards it stays at waterCoef. A waterDist of 0 or less returns 0 before the division.
void PhysicsProp::computeWaterFactor() {
    waterCoef1 = 1;
    if (transformType() != ModelControl::TRANSFORM_BOAT_ENG) return;
    waterCoef1 = 0;
    if (waterDist <= 0) return;
    // The ray starts above the node and ends at it, so it can only meet water that lies over the
    // propeller. A hit at the node's own height counts as dry.
    const pf::Vec3 origin = node().position() + pf::Vec3(0, kWaterProbeRise, 0);
    const auto hit = pf::Physics::raycast(engine(), origin, pf::Vec3(0, -1, 0), kWaterProbeRise, kWaterMask);
    if (!hit || hit->distance - kWaterProbeRise >= 0) return;
    const float depth = kWaterProbeRise - hit->distance;
    waterCoef1 = waterCoef * std::min(waterDist, depth) / waterDist;
}

// The aileron is negated here and the elevator is not, so later code sees ailControl with the
// opposite sign to its channel. An unbound or non-finite input reads as 0.
void PhysicsProp::readInputs() {
    const ControlDataInterface* aile = controllingPartAile.get();
    const ControlDataInterface* elev = controllingPartElev.get();
    ailControl = aile != nullptr ? -aile->getControlData(inputAileChanel) : 0.0f;
    elevControl = elev != nullptr ? elev->getControlData(inputElevChanel) : 0.0f;
    if (!std::isfinite(ailControl)) ailControl = 0;
    if (!std::isfinite(elevControl)) elevControl = 0;
}

void PhysicsProp::computeSpeeds() {
    ModelControl& owner = *mctx();
    pt = node().position();
    if (Wind* wind = owner.wind.get()) {
        const pf::Vec3 w = wind->getWindVect(pt);
        // A wind sample that is not finite leaves the last good one in use.
        if (finite(w)) windVect = w;
    }
    // The speed comes from the node's own movement, so it includes what the body's rotation adds
    // at this point. On the first step there is no earlier position and worldSpeedVect keeps its
    // value.
    if (ptOld.x != kNotSetX) worldSpeedVect = (pt - ptOld) / std::max(fdt, kMinSpeedStep) + windVect;
    ptOld = pt;
    localSpeedVect = node().inverseTransformDirection(worldSpeedVect);
    localSpeedVectNorm = localSpeedVect.normalized();
    // The shaft lies along the node's y axis, so y is the speed through the disc, and x and z lie
    // in its plane.
    frontalSpeedMs = localSpeedVect.y;
    zeroPropPitch = PropCalc::getPropPitchInch(frontalSpeedMs, propRPM);
    zeroPropPitchDeg = PropCalc::getPitchDegree(propDiamInch, zeroPropPitch);
    relativePropPitch = propPitchInch - zeroPropPitch;
    relativePropPitchDegree = propPitchDegree - zeroPropPitchDeg;
    // The controller holds one such value, so if several parts set controlSound to 1, the last to
    // step wins.
    if (controlSound == 1) owner.relativePropPitchDegree = relativePropPitchDegree;
    if (debug() >= 1)
        pf::Log::info(line("1worldSpeedVect=", text(worldSpeedVect), " localSpeedVect=", text(localSpeedVect)));
    if (debug() >= 2)
        pf::Log::info(line(" speed=", worldSpeedVect.magnitude(), " zeroPropPitch=", zeroPropPitch,
                           " propRPM=", propRPM, " frontalSpeedMs=", frontalSpeedMs));
}

void PhysicsProp::computePropRPM() {
    const ModelControl& owner = *mctx();
    GearBoxInterface& drive = *controllingPartGearBox.get();
    propMI = computeMI(0.5f, propMass, propDiamInch);
    // The load is the torque of the previous step. A negative one means the air drives the
    // propeller, and propWindmillAdjustment scales how much of that reaches the drive.
    const float load = propTorque < 0 ? propTorque * propWindmillAdjustment : propTorque;
    propRPM = drive.getDrifeshaftRPM(inputMotorDriveshaftNumber, propMI, load, fdt);
    propMountTorque = drive.getTorque(inputMotorDriveshaftNumber);
    if (std::isinf(propRPM)) propRPM = 0;
    // Zeroing matters beyond this step, as a NaN speed would otherwise pass into the thrust, the
    // torque and the next load.
    if (std::isnan(propRPM)) {
        propRPM = 0;
        logOnce(loggedBadRpm_, "takes a drive speed that is not a number as 0 (logged once)");
    }
    if (!std::isfinite(propMountTorque)) propMountTorque = 0;
    // A crashed main rotor turns on at 30 rpm without torque. The propeller and tail rotor test
    // comes second, so when both apply the speed ends at 0.
    if (owner.modelCrash > 0 && owner.mainRotorCrash == 1) {
        propMountTorque = 0;
        propRPM = 30;
    }
    if (owner.modelCrash > 0 && (owner.propCrash == 1 || owner.tailRotorCrash == 1)) {
        propMountTorque = 0;
        propRPM = 0;
    }
    // Keeps the drone's speed as it was before the conversion share scales it.
    if (transformType() == ModelControl::TRANSFORM_DRONE_ENG) propRPM1 = propRPM;
    propRPM *= getTransEngineCoef();
    const float omega = propRPM * kPi / 30.0f;
    const float turn = omega * fdt;
    // At 600 rpm omega is 62.8 rad/s, so a step of 0.02 s turns the blade by 1.26 rad. The result
    // of fmod may be negative, which the next line brings back into 0..2π.
    propPosition = std::fmod(propPosition + (propDirection == 0 ? -turn : turn), kTwoPi);
    if (propPosition < 0) propPosition += kTwoPi;
    if (!std::isfinite(propPosition)) propPosition = 0;
    propEnergy = 0.5f * propMI * omega * omega;
}

void PhysicsProp::applyThrustForce() {
    const ModelControl& owner = *mctx();
    propThrust =
        waterCoef1 * propLiftAdjustment *
        PropCalc::getPropThrustNt(propDiamInch, propPitchDegree, propRPM, propLiftAdjustment, frontalSpeedMs, af);
    propWashSpeedMs = PropCalc::getPropSpeedMS(relativePropPitch, propRPM);
    propTorque = waterCoef1 * PropCalc::getPropTorque(propDiamInch, propPitchDegree, propRPM, propDragAdjustment,
                                                      propInducedDragAdjustment, frontalSpeedMs, af);
    // Taken before the translational, crash and ground changes below, so the version 1 mount
    // torque does not follow them.
    if (propVer == 1) propTorqueV1 = 0.1f * propThrust;
    // Lets a derived kind change the load; the main rotor adds its cyclic drag here.
    propTorque = adjustPropTorque(propTorque);
    if (!std::isfinite(propTorque)) propTorque = 0;  // a propeller without a diameter divides 0 by 0
    propHP = PropCalc::getHPFromTorque(propTorque, propRPM);
    if (translationalThrustCoef != 0 && translationalMaxSpeedMs > 0) {
        const float across = std::fabs(localSpeedVect.x * localSpeedVect.x + localSpeedVect.z * localSpeedVect.z);
        propThrust *= 1 + translationalThrustCoef * std::min(translationalMaxSpeedMs, across) / translationalMaxSpeedMs;
    }
    if (owner.mainRotorCrash == 1 || owner.propCrash == 1) propThrust = propTorque = 0;
    if (!std::isfinite(propThrust)) propThrust = 0;

    pf::Vec3 p = pf::Vec3::zero();
    // The ground distance is measured from the hub, so this must come before coning moves the
    // point of attack.
    propThrust = computeGroundEffectAtPos(p, propThrust);
    p = computeConningAtPos(p);

    pf::Vec3 force(0, propThrust, 0);
    if (propConningCoef != 0) {
        // Below 0.1 m/s there is no side force. Above it the force opposes the movement in the
        // disc's plane: 10 N of thrust, a coefficient of 1 and flight along +x give 0.3 N towards
        // -x.
        const float k = localSpeedVect.magnitude() < 0.1f ? 0.0f : 1.0f;
        const float side = k * std::fabs(propThrust) * propConningDragCoef * -0.03f;
        force.x = localSpeedVectNorm.x * side;
        force.z = localSpeedVectNorm.z * side;
    }
    const pf::Vec3 worldForce = node().transformDirection(checkNum(force));
    addWorldForce(worldForce, node().transformPoint(p));
    // The wash follows the direction of the applied force, side force included, so it turns round
    // when the thrust becomes negative.
    propWashVect = worldForce.normalized() * propWashSpeedMs;
    if (!finite(propWashVect)) propWashVect = pf::Vec3::zero();
    if (debug() >= 1) {
        pf::Log::info(line("worldSpeed=", worldSpeedVect.magnitude(), " trot=", 0));
        pf::Log::info(line(name(), " pitch=", propPitchInch, " rpm=", propRPM, " propThrust=", propThrust,
                           " thr.mag=", worldForce.magnitude(), " tork=", propTorque,
                           " relPropPitch=", relativePropPitch, " propWashSpeed=", propWashSpeedMs));
    }
}

float PhysicsProp::computeGroundEffectAtPos(const pf::Vec3& p, float thrust) {
    if (groundDistanceCoef == 0) return thrust;
    // Raised in the field itself, so nearness to the ground never weakens the thrust.
    groundLiftCoef = std::max(groundLiftCoef, 1.0f);
    const float d = groundDistanceCoef * propDiamInch * kInchShort * 0.5f;
    if (!(d > 0)) return thrust;  // no reach: nothing to scale by
    const float a = tiltDegrees();
    // Beyond 30 degrees from upright or inverted the disc no longer faces the ground, and the
    // thrust stays unchanged.
    if (a > 30 && a < 150) return thrust;
    const float h = std::clamp(mctx()->getGroundDistance(node().transformPoint(p)), d, 3 * d);
    // The gain is full up to d and fades linearly to nothing at 3 d. With d = 0.5, a height of 1.0
    // and groundLiftCoef 1.4, half of the 0.4 remains and the thrust grows by a factor of 1.2.
    return thrust + (1 - (h - d) / (2 * d)) * (groundLiftCoef - 1) * thrust;
}

pf::Vec3 PhysicsProp::computeConningAtPos(const pf::Vec3& p) {
    if (propConningCoef == 0) return p;
    groundLiftCoef = std::max(groundLiftCoef, 1.0f);
    const pf::Vec3 up = node().inverseTransformDirection(pf::Vec3::up());
    const float a = tiltDegrees();
    if (a > 60 && a < 120) return p;
    const float r = propDiamInch * kInchShort * 0.5f;
    // A positive up.x means the +x side is the higher one, so the point moves towards the low
    // side, where upward thrust levels the disc. For 10 in, a lean of 30 degrees and a coefficient
    // of 1, the shift is 0.125 x 0.5 = 0.0625.
    return {p.x - r * up.x * propConningCoef, 0, p.z - r * up.z * propConningCoef};
}

// Adds torque while the shaft speeds up, and only then. It also changes state: below the start
// speed it lifts a negative propRPM to 0, and above it stores the speed for the next difference,
// so it should run once per step.
float PhysicsProp::adjustAccelerationPropTorque(float t) {
    if (propAccelerationTorqCoef == 0) return t;
    if (propRPM < propAccelerationRPMStart) {
        propRPM = std::max(propRPM, 0.0f);
        return t;
    }
    // A stored 0 means there is no earlier speed yet; without this the first difference would be
    // the whole shaft speed.
    if (oldPropRPM == 0) {
        oldPropRPM = propRPM;
        return t;
    }
    const float delta = propRPM - oldPropRPM;
    oldPropRPM = propRPM;
    if (delta <= 0) return t;
    const float a = std::min(delta / fdt, propAccelerationRotSec);
    // The extra torque grows with the square of the acceleration and is smoothed, one fifth new to
    // four fifths old. A rise of 2 rpm in 0.02 s gives a = 100; with a coefficient of 1 and propMI
    // 0.01 the new part is 0.5, so avgD goes from 0 to 0.1.
    avgD = 0.8f * avgD + 0.2f * (propAccelerationTorqCoef * a * propMI * a * 0.005f);
    return t + avgD;
}

void PhysicsProp::applyTorqForce() {
    // Fades the mount torque with speed along the shaft: at a propTorqMaxSpeed of 20 and a speed
    // of 5 it is 0.75, and from 20 on it is 0. A limit of 0 or less turns fading off and avoids
    // the division.
    const float fade =
        propTorqMaxSpeed > 0
            ? (propTorqMaxSpeed - std::min(propTorqMaxSpeed, std::fabs(frontalSpeedMs))) / propTorqMaxSpeed
            : 1.0f;
    // Version 1 takes its torque from the thrust, but only while the drive delivers some.
    if (propVer == 1 && propMountTorque != 0) propMountTorque = propTorqueV1;
    const float t = (propDirection == 1 ? 1.0f : -1.0f) * fade * adjustAccelerationPropTorque(propMountTorque);
    const float half = 0.5f * propTorqCoef * t;
    // Two opposite forces 0.3 either side of the hub turn the body about the shaft without pushing
    // it.
    addNodeForce({-half, 0, 0}, {0, 0, 0.3f});
    addNodeForce({half, 0, 0}, {0, 0, -0.3f});
}

// The sign of propPrecessionForce picks the kind of effect and its size the strength, so both
// methods receive a positive value; 0 applies neither.
void PhysicsProp::applyGyroForces() {
    if (propPrecessionForce > 0) applyGyroPrecForces(kGyroDegSecLimit, propPrecessionForce);
    if (propPrecessionForce < 0) applyGyroStabForces(kGyroDegSecLimit, -propPrecessionForce);
}

// --- helpers ---------------------------------------------------------------------------------------

pf::RigidBody* PhysicsProp::rigidBody() const {
    const ModelControl* owner = mctx();
    return owner != nullptr ? owner->body.get() : nullptr;
}

// 0 is upright, 90 on edge and 180 inverted, which is why the callers' limits lie evenly on both
// sides of 90.
float PhysicsProp::tiltDegrees() const {
    return pf::Vec3::angle(node().inverseTransformDirection(pf::Vec3::up()), pf::Vec3::up());
}

void PhysicsProp::addNodeForce(const pf::Vec3& localForce, const pf::Vec3& localPoint) {
    addWorldForce(node().transformDirection(localForce), node().transformPoint(localPoint));
}

void PhysicsProp::addWorldForce(const pf::Vec3& force, const pf::Vec3& point) {
    pf::RigidBody* body = rigidBody();
    if (body == nullptr) return;
    // One value that is not finite would spoil the body's motion for all later steps, so the force
    // is dropped here.
    if (!finite(force) || !finite(point)) {
        logOnce(loggedBadForce_, "skips a force that is not finite (logged once)");
        return;
    }
    body->addForceAtPosition(force, point);
}

// Each caller passes its own flag, so one kind of warning does not silence another.
void PhysicsProp::logOnce(bool& logged, const char* what) const {
    if (logged) return;
    logged = true;
    pf::Log::warning(line("PhysicsProp: ", name(), " ", what));
}

void PhysicsProp::logStep() const {
    pf::Log::info(line(name(), " rpm=", propRPM, " thrust gm=", propThrust * 1000 / 9.8f, " deg=", propPitchDegree,
                       " rel deg=", relativePropPitchDegree));
    pf::Log::info(
        line(name(), " tq=", propTorque, " eng tq=", 0, " pwr=", propHP * 745, " enrgy=", propEnergy / 36000));
    pf::Log::info(line("applyThrustForce ", name(), " propPitchDegree=", propPitchDegree, " propRPM=", propRPM,
                       " frontalSpeedMs=", frontalSpeedMs));
    pf::Log::info(line(name(), " thrustNt=", propThrust, " torque=", propTorque, " applyThrustForce"));
}

}  // namespace rcsim

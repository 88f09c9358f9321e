/*
 * Adds cyclic control, a flybar and a visual disc tilt on top of the tail rotor's step. Each step
 * first lets the base refresh fdt, the stick inputs and propRPM, then moves the flybar with the
 * head's turn and the stick, and applies the stick less the flybar's feedback as two force
 * couples. The cyclic drag worked out here reaches the torque only in the next step, because the
 * base has by then already called adjustPropTorque. A result that is not finite is turned into 0
 * before it is kept or applied.
 */
#include "aero/PhysicsMainRotor.h"

#include "modelfiles/ParamsRecord.h"

#include "platform/io/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>

namespace rcsim {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kCyclicForce = 0.3f;          // N of each couple force at full cyclic, speed and coefficient
constexpr float kPaddleDegrees = 10;          // flybar input per unit of stick and paddle coefficient
constexpr float kFlyBarLagPerWeight = 0.15f;  // s of lag time constant per unit of flybar weight
constexpr float kTiltBodyShare = 0.8f;        // share of the body's turn shown as disc tilt
constexpr float kTiltScale = 5;
constexpr float kConningDegrees = 130;  // relative blade angle of full visual coning
constexpr float kNoTilt = 0.0001f;      // rad, turns below this show no tilt direction

template <class... Values>
std::string line(const Values&... values) {
    std::ostringstream out;
    (out << ... << values);
    return out.str();
}

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

PhysicsMainRotor::PhysicsMainRotor() : Cloneable("mainrotor", "noname") {}

void PhysicsMainRotor::Init() {
    // Runs first because the check below needs propMaxRPM, which is a propeller key.
    PhysicsTailRotor::Init();
    const ParamsRecord* record = pr();
    if (record == nullptr) return;
    const auto num = [record](float& field, std::string_view key) { field = record->getParamNum(field, key); };
    num(visualRotorDiskTiltCoef, "visualRotorDiskTiltCoef");
    num(visualRotorConningCoef, "visualRotorConningCoef");
    num(cyclicDragCoef, "cyclicDragCoef");
    num(cyclicForceCoef, "cyclicForceCoef");
    num(rotorFlexCoef, "rotorFlexCoef");
    num(flybarTiltAngle, "flybarTiltAngle");
    num(flybarHillerCoef, "flybarHillerCoef");
    num(flybarPaddleCoef, "flybarPaddleCoef");
    num(flybarWeightCoef, "flybarWeightCoef");
    num(bladeFlapCoef, "bladeFlapCoef");
    num(bladeFlapDegree, "bladeFlapDegree");
    // Written as a negated comparison so that a NaN full speed is reported too.
    if (!(propMaxRPM > 0))
        pf::Log::warning("PhysicsMainRotor: " + name() + " has no full speed (propMaxRPM <= 0): no cyclic force");
    if (debug() >= 1) pf::Log::info("PhysicsMainRotor: Init: " + name());
}

void PhysicsMainRotor::findControllingPart(const ControlSources& parts) {
    PhysicsTailRotor::findControllingPart(parts);
    if (debug() >= 1)
        pf::Log::info(line("PhysicsMainRotor: findControllingPart:  looks for ", inputAileName, " ", inputAileType,
                           " and ", inputElevName, " ", inputElevType));
}

PhysicsMainRotor::Cyclic PhysicsMainRotor::cyclicFor(float speedShare, float fx, float fz) const {
    const float k = speedShare * cyclicForceCoef * kCyclicForce;
    return {finiteOrZero(k * (elevControl - 2 * fz)), finiteOrZero(k * (ailControl - 2 * fx))};
}

void PhysicsMainRotor::physicsStep(float dt) {
    PhysicsTailRotor::physicsStep(dt);
    // The steps below depend on fdt and the inputs, which PhysicsProp::physicsStep leaves at their
    // old values when it returns early.
    if (!propellerStepped(dt)) return;
    if (debug() >= 2) logInputs();
    calcMainRotorTilt();
    stepFlyBar();
    const float fx = pFlyBar.getXAngle() * flybarHillerCoef;
    const float fz = pFlyBar.getZAngle() * flybarHillerCoef;
    if (debug() >= 2) pf::Log::info(line(" ailControl=", ailControl * 1000, " elevControl=", elevControl * 1000));
    const float s = speedShare();
    const Cyclic cyclic = cyclicFor(s, fx, fz);
    // The cap of 1 holds for both sticks together: full aileron and elevator at full speed give
    // 0.5 with a coefficient of 1, a torque factor of 1.5.
    cyclicDragForce =
        finiteOrZero(cyclicDragCoef * std::min(std::fabs(s * elevControl) + std::fabs(s * ailControl), 1.0f) * 0.5f);
    if (debug() >= 2) pf::Log::info(line("aelForce=", cyclic.aelForce * 1000, " elevForce=", cyclic.elevForce * 1000));
    applyCyclicForces(cyclic.elevForce, cyclic.aelForce);
}

// The sign of propRPM is dropped, so a rotor turning backwards keeps its cyclic direction. There
// is no upper cap: above propMaxRPM the couples grow past their full-speed size.
float PhysicsMainRotor::speedShare() const {
    return propMaxRPM > 0 ? finiteOrZero(std::fabs(propRPM) / propMaxRPM) : 0.0f;
}

// The body's world angular velocity is turned into the node's axes, since the flybar works in the
// head's frame. Without a body the bar still answers the stick.
void PhysicsMainRotor::stepFlyBar() {
    const pf::RigidBody* body = rigidBody();
    const pf::Vec3 turn =
        body != nullptr ? node().inverseTransformDirection(body->angularVelocity()) * fdt : pf::Vec3::zero();
    const float paddle = flybarPaddleCoef * kPaddleDegrees * pFlyBar.oneDeg;
    pFlyBar.updateV3(fdt, turn, paddle * ailControl, paddle * elevControl, flybarWeightCoef * kFlyBarLagPerWeight);
}

// Each pair of opposite forces cancels as a net force and leaves only a moment. The third force of
// each set, at the hub, is the only net push, towards the side the disc leans to, and is zero
// while rotorFlexCoef is 0.
void PhysicsMainRotor::applyCyclicForces(float elevForce, float aelForce) {
    addNodeForce({0, elevForce, 0}, {1, 0, 0});
    addNodeForce({0, -elevForce, 0}, {-1, 0, 0});
    addNodeForce({rotorFlexCoef * -elevForce, 0, 0}, {0, 0, 0});
    addNodeForce({0, -aelForce, 0}, {0, 0, 1});
    addNodeForce({0, aelForce, 0}, {0, 0, -1});
    addNodeForce({0, 0, rotorFlexCoef * aelForce}, {0, 0, 0});
}

void PhysicsMainRotor::calcMainRotorTilt() {
    rotFlexCoef = finiteOrZero(relativePropPitchDegree / kConningDegrees * visualRotorConningCoef);
    const pf::RigidBody* body = rigidBody();
    const pf::Vec3 spin = body != nullptr ? body->angularVelocity() : pf::Vec3::zero();
    rotXOld = spin.x * fdt;
    rotZOld = spin.z * fdt;
    // fmod keeps the sign of its first operand, so a negative speed needs the added turn below to
    // stay within 0..2π.
    mainRotorStep = std::fmod(mainRotorStep + propRPM / 60 * fdt * pi2, pi2);
    if (mainRotorStep < 0) mainRotorStep += pi2;
    mainRotorStep = finiteOrZero(mainRotorStep);
    const float x = kTiltBodyShare * rotXOld;
    const float z = kTiltBodyShare * rotZOld;
    const float h = std::sqrt(x * x + z * z);
    float a = h > kNoTilt ? std::asin(std::clamp(x / h, -1.0f, 1.0f)) : 0.0f;
    // Completes the asin to the full circle, so that sin a = x / h and cos a = z / h in every
    // quadrant.
    if (z < 0) a = -kPi - a;
    const float b = propPosition + a + kPi;
    // For example, 1 rad/s about x over 0.02 s gives x = h = 0.016 and, with a coefficient of 1, r
    // = 0.08. At blade angle 0, b is 3π/2 and the tilt is (-0.08, 0, 0).
    const float r = visualRotorDiskTiltCoef * kTiltScale * h;
    const pf::Vec3 tilt(r * std::sin(b), propPosition, r * std::cos(b));
    mainRotTilt_ = finite(tilt) ? tilt : pf::Vec3::zero();
}

void PhysicsMainRotor::logInputs() const {
    pf::Log::info(line("MainRotor ", name(), " ailControl=", ailControl, " elevControl=", elevControl,
                       " Aileron: ", controllingPartAile ? "Found:" : "Not Found:", " ", inputAileName, " ",
                       inputAileType, " Elevator: ", controllingPartElev ? "Found:" : "Not Found:", " ", inputElevName,
                       " ", inputElevType));
}

}  // namespace rcsim

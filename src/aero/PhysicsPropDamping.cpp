// The stabilisation damping and the gyroscopic forces of a propeller: force
// couples that oppose the model's rotation or imitate a spinning disc.

#include "aero/PhysicsProp.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"

#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rcsim {

namespace {

constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

/// 1 away from a ramp's limit, falling to 0 at it; 1 for a negative limit (no ramp), 0 for a limit of 0.
float ramp(float limit, float x) {
    // The excess over the limit is cut off, so the result stops at 0: with a limit of 20, x = 5
    // gives 0.75 and x = 30 gives 0.
    if (limit > 0) return 1 - std::min(x, limit) / limit;
    return limit < 0 ? 1.0f : 0.0f;
}

}  // namespace

void PhysicsProp::readDampingKeys() {
    const ParamsRecord* record = pr();
    if (type() != "propeller" && type() != "mainrotor") {
        // Zero in both coefficients makes applyStabForces return before it adds a force.
        propDampCoef = propDampCoef1 = 0;
        return;
    }
    propDampCoef = record->getParamNum(propDampCoef, "propDampCoef");
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    propDampCoef1 = std::clamp(record->getParamNum(propDampCoef1, "propDampCoef1"), 0.0f, std::max(propDampCoef, 0.0f));
    xRotDampCoef = record->getParamNum(xRotDampCoef, "xRotDampCoef");
    // The y and z keys fall back to the x value just read, so x must be read first.
    yRotDampCoef = record->getParamNum(xRotDampCoef, "yRotDampCoef");
    zRotDampCoef = record->getParamNum(xRotDampCoef, "zRotDampCoef");
    dampSpeedMS = record->getParamNum(dampSpeedMS, "dampSpeedMS");
    dampRotDegSec = record->getParamNum(dampRotDegSec, "dampRotDegSec");
    // The ramp compares this with a rate in rad/s and ends at half the key's rate: 360 gives 3.14
    // rad/s. Zero or less means no ramp.
    dampRotRS = dampRotDegSec > 0 ? dampRotDegSec * std::numbers::pi_v<float> / 360.0f : -1.0f;
    dampVertDeg = record->getParamNum(dampVertDeg, "dampVertDeg");
}

void PhysicsProp::setPropDampingAdjustment(float f) {
    propDampAdjustmentCoef = std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
}

void PhysicsProp::applyStabForces() {
    pf::RigidBody* body = rigidBody();
    if (body == nullptr) return;
    const pf::Vec3 omega = body->angularVelocity();
    // The smallest ramp wins, so reaching one limit is enough to leave only propDampCoef1.
    const float m = std::min({ramp(dampVertDeg, tiltDegrees()), ramp(dampRotRS, omega.magnitude()),
                              ramp(dampSpeedMS, body->velocity().magnitude())});
    // Blends from propDampCoef1 at m = 0 to propDampCoef at m = 1: 0.2 and 1 with m = 0.5 give
    // 0.6.
    const float d = propDampAdjustmentCoef * (propDampCoef1 + m * (propDampCoef - propDampCoef1));
    // Written as a negation so that a NaN also returns.
    if (!(d > 0)) return;
    const pf::Node& frame = body->node();
    const pf::Vec3 w = frame.inverseTransformDirection(omega);
    const float engineSpeed = mctx()->rpm;
    // Opposite forces at mirrored points of the body's frame cancel as a push and leave a pure
    // torque.
    const auto couple = [&](const pf::Vec3& force, const pf::Vec3& point) {
        addWorldForce(frame.transformDirection(force), frame.transformPoint(point));
        addWorldForce(frame.transformDirection(-force), frame.transformPoint(-point));
    };
    if (zRotDampCoef > 0) {
        // Damping about z fades as the elevator input grows and is gone at full deflection, so it
        // doesn't fight the pilot. The 0.5 shares the torque between the couple's two forces.
        const float f = (1 - std::fabs(elevControl)) * d * w.z * zRotDampCoef * engineSpeed * 0.5f;
        couple({0, -f, 0}, {1, 0, 0});
    }
    if (yRotDampCoef > 0) {
        const float f = d * w.y * yRotDampCoef * engineSpeed * 0.5f;
        couple({0, 0, f}, {1, 0, 0});
    }
    if (xRotDampCoef != 0) {
        const float f = (1 - std::fabs(ailControl)) * d * w.x * xRotDampCoef * engineSpeed * 0.5f;
        couple({0, f, 0}, {0, 0, 1});
    }
}

void PhysicsProp::applyGyroPrecForces(float degSecLimit, float gyroForceMax) {
    const pf::RigidBody* body = rigidBody();
    // Both values are divisors below; the negated tests also reject NaN.
    if (body == nullptr || !(propMaxRPM > 0) || !(degSecLimit > 0)) return;
    const float g = propRPM / propMaxRPM * gyroForceMax;
    float zRate = body->angularVelocity().z * kDegPerRad;
    // A z rate beyond the limit counts as none, while the y rate is held at the limit.
    if (std::fabs(zRate) > degSecLimit) zRate = 0;
    const float yRate = std::clamp(mctx()->localAngularVelocity.y * kDegPerRad, -degSecLimit, degSecLimit);
    const float fz = g * zRate / degSecLimit;
    // The z rate acts as a couple about x, and the y rate below as one about z: the response comes
    // a quarter turn away, as in a spinning disc.
    addNodeForce({0, -fz, 0}, {0, 0, 1});
    addNodeForce({0, fz, 0}, {0, 0, -1});
    const float fy = g * yRate / degSecLimit;
    addNodeForce({0, -fy, 0}, {1, 0, 0});
    addNodeForce({0, fy, 0}, {-1, 0, 0});
}

void PhysicsProp::applyGyroStabForces(float degSecLimit, float gyroForceMax) {
    if (rigidBody() == nullptr || !(propMaxRPM > 0) || !(degSecLimit > 0)) return;
    const float g = propRPM / propMaxRPM * gyroForceMax;
    const pf::Vec3& local = mctx()->localAngularVelocity;
    float zRate = local.z * kDegPerRad;
    if (std::fabs(zRate) > degSecLimit) zRate = 0;
    const float yRate = std::clamp(local.y * kDegPerRad, -degSecLimit, degSecLimit);
    // At half of propMaxRPM, a gyroForceMax of 10 and a tenth of the limit rate, each force is
    // 0.5.
    const float fz = g * zRate / degSecLimit;
    // Here the arm lies along x, so this couple opposes the z rotation itself, unlike in
    // applyGyroPrecForces.
    addNodeForce({0, -fz, 0}, {1, 0, 0});
    addNodeForce({0, fz, 0}, {-1, 0, 0});
    const float fy = g * yRate / degSecLimit;
    addNodeForce({0, fy, 0}, {0, 0, 1});
    addNodeForce({0, -fy, 0}, {0, 0, -1});
}

}  // namespace rcsim

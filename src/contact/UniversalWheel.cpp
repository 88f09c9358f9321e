/*
 * Simulates one wheel as a chain of steps that hand results on through member fields. A physics
 * step first captures the node's pose, then the suspension ray yields contact, normal load and
 * totalForce. Slip and friction add tyre forces to that total, and the last stage applies it to
 * the body and integrates the spin. The order matters: friction needs this step's load, and the
 * ground's pull on the spin needs the final longitudinal force. The per-frame update reads the
 * resulting travel and angle to pose the visible wheel.
 */
#include "contact/UniversalWheel.h"

#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace rcsim {

namespace {

constexpr float kDegreesPerSecondToRpm = 0.1666667f;   ///< 360 degrees per revolution, 60 s per minute
constexpr float kRpmToRadiansPerSecond = 0.10471976f;  ///< 2π / 60
constexpr float kSlipScale = 2.0f;
constexpr float kDamperScale = 0.1f;
constexpr float kGroundGrip = 50.0f;         ///< spin pull of the longitudinal force, per kg
constexpr float kMinTravelOfRadius = 0.01f;  ///< a shorter travel gives a fixed compression
constexpr float kShortTravelCompression = 0.1f;
constexpr float kAirReactionScale = 2.0f;
constexpr float kMinFluentSpeed = 8.0f;
constexpr float kFluentSpeedRange = 32.0f;
constexpr float kVisualYawOffset = 90.0f;  ///< degrees

float signOf(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}

bool isFinite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool onWater(const pf::RaycastHit& ground) {
    const pf::Node* node = ground.node.get();
    // A ray that meets the water layer counts as a miss, and no second ray looks for ground below
    // it.
    return node != nullptr && node->layer() == ModelControl::LAYER_WATER_COLLIDER;
}

}  // namespace

bool UniversalWheel::GetGroundHit(pf::RaycastHit& out) const {
    out = hit;
    return contact;
}

void UniversalWheel::UpdateFrictionCurves(bool defaultValues) {
    if (defaultValues) {
        forwardFrictionVars = defaultForwardFrictionVars();
        sidewaysFrictionVars = defaultSidewaysFrictionVars();
    }
    forwardFrictionCurve = FrictionCurve(forwardFrictionVars);
    sidewayFrictionCurve = FrictionCurve(sidewaysFrictionVars);
}

// Coefficients assigned before the start are replaced by the defaults. To use others, set the two
// vectors afterwards and call UpdateFrictionCurves(false).
void UniversalWheel::start() {
    UpdateFrictionCurves(true);
}

void UniversalWheel::fixedUpdate() {
    physicsStep(engine().time().deltaTime());
}

void UniversalWheel::update() {
    if (pf::Node* wheel = visualWheel.get()) placeVisualWheel(*wheel, engine().time().deltaTime());
}

void UniversalWheel::remapHandles(pf::HandleRemap& remap) {
    remap(rigidBody, visualWheel);
}

void UniversalWheel::physicsStep(float dt) {
    pf::RigidBody* body = rigidBody.get();
    // The negated comparison also rejects a NaN step. inert() comes last, so the radius warning is
    // logged only for a wheel with a body and a usable step.
    if (body == nullptr || !(dt > 0.0f) || !std::isfinite(dt) || inert()) return;
    // Written as a negation so that a NaN mass is raised as well; the spin formulas divide by
    // mass.
    if (!(mass >= kMinMass)) mass = kMinMass;
    deltaTime = dt;
    const pf::Node& self = node();
    transPos = self.position();
    myUp = self.up();
    myRight = self.right();
    myForward = self.forward();
    if (param2) computeSuspension(*body);
    if (param1 && contact) {
        computeSlip(*body);
        computeFriction();
    }
    if (param2) applyForcesAndSpin(*body);
}

bool UniversalWheel::inert() {
    if (radius > 0.0f && std::isfinite(radius)) return false;
    warnOnce(warnedRadius_, "radius is not above 0, the wheel is inert");
    return true;
}

void UniversalWheel::warnOnce(bool& warned, const char* what) {
    if (warned) return;
    warned = true;
    pf::Log::warning("UniversalWheel " + node().name() + ": " + what);
}

void UniversalWheel::computeSuspension(pf::RigidBody& body) {
    // The ray starts at the node and must reach the tyre's lowest point at full extension: radius
    // 0.35 and travel 0.2 give 0.55 m.
    const float reach = std::max(0.0f, radius + suspensionTravel);
    const auto ground = pf::Physics::raycast(engine(), transPos, -myUp, reach, collisionMask);
    if (ground && !onWater(*ground)) {
        applyGroundContact(*ground);
        if (affectOtherRigidbodies) pushGround(body);
    } else {
        loseContact();
    }
    updateSpinBookkeeping();
}

// Example with the default settings and a step of 0.02 s: a hit at 0.45 m leaves 0.10 m of travel,
// so compression is 1 - 0.10 / 0.2 = 0.5 and the spring gives 2000 N. If the last compression was
// 0.4, its speed is 5 per s and the damper adds 3000 * 5 * 0.1 = 1500 N, for a load of 3500 N.
void UniversalWheel::applyGroundContact(const pf::RaycastHit& ground) {
    contact = true;
    hit = ground;
    // Negative when the ground is nearer than the radius; the compression then exceeds 1 before
    // the clamp holds it at full.
    wheelDownTravel = ground.distance - radius;
    wheelPos = transPos - myUp * wheelDownTravel;
    // Must be saved before the new value is written, since the damper works on the difference.
    // After a spell in the air it is 0, so a landing counts as compression from full extension.
    lastPercentOfSpringCompression = percentOfSpringCompression;
    // The threshold keeps a tiny or zero travel out of the division: with radius 0.35 it is 0.0035
    // m.
    const float p = suspensionTravel > kMinTravelOfRadius * radius ? 1.0f - wheelDownTravel / suspensionTravel
                                                                   : kShortTravelCompression;
    percentOfSpringCompression = std::clamp(p, 0.0f, 1.0f);
    compressedSpringRate = springRate * percentOfSpringCompression + springRate * springPreload;
    compressionSpeed = (percentOfSpringCompression - lastPercentOfSpringCompression) / deltaTime;
    const float damperLoad = damping * compressionSpeed * kDamperScale;
    springForce = ground.normal * compressedSpringRate;
    dampingForce = ground.normal * damperLoad;
    suspensionTotalForce = springForce + dampingForce;
    totalForce = suspensionTotalForce;
    // The load is signed, because the damper term turns negative while the suspension extends.
    onGroundPressureForce = compressedSpringRate + damperLoad;
}

void UniversalWheel::pushGround(const pf::RigidBody& own) {
    pf::RigidBody* other = hit.body.get();
    // Skips static ground without a body, the wheel's own body and kinematic bodies.
    if (other == nullptr || other == &own || other->isKinematic()) return;
    const pf::Vec3 push = -myUp * onGroundPressureForce;
    if (isFinite(push)) other->addForceAtPosition(push, hit.point);
}

// Leaves the wheel hanging at full travel. hit and the pressure force keep their last values, so
// contact has to be checked before they are used.
void UniversalWheel::loseContact() {
    contact = false;
    wheelPos = transPos - myUp * suspensionTravel;
    wheelDownTravel = suspensionTravel;
    percentOfSpringCompression = 0.0f;
    sidewaySlip = 0.0f;
    forwardSlip = 0.0f;
    totalForce = pf::Vec3::zero();
}

void UniversalWheel::updateSpinBookkeeping() {
    lastRealRPM = realRPM;
    // rpm still holds the spin left by the previous step, as this step's drive and brake come
    // later. 360 degrees per s becomes 60 revolutions per minute.
    realRPM = rpm * kDegreesPerSecondToRpm;
    rotationAngle += rpm * deltaTime;
    RPMacc = (realRPM - lastRealRPM) / deltaTime;
}

void UniversalWheel::computeSlip(const pf::RigidBody& body) {
    const pf::Vec3 v = body.getPointVelocity(transPos);
    forwardVelocity = pf::Vec3::dot(v, myForward);
    sidewayVelocity = pf::Vec3::dot(v, myRight);
    sidewaySlip = sidewayVelocity * sidewaySlipCoef * kSlipScale;
    // Slip is ground speed minus rim speed, positive when the wheel turns too slowly. At 5 m/s,
    // 100 revolutions per minute and radius 0.35 the rim does 3.67 m/s, so the slip is about 2.67
    // with a coefficient of 1.
    forwardSlip = forwardSlipCoef * (forwardVelocity - realRPM * kRpmToRadiansPerSecond * radius) * kSlipScale;
    if (!std::isfinite(sidewaySlip)) sidewaySlip = 0.0f;
    if (!std::isfinite(forwardSlip)) forwardSlip = 0.0f;
}

void UniversalWheel::computeFriction() {
    // A tyre cannot pull on the ground, so a negative load counts as 0 here and gives no friction.
    const float load = std::max(0.0f, onGroundPressureForce);
    onGroundPressureForce = load;
    sidewayForce = myRight * (signOf(sidewaySlip) * sidewayFrictionCurve.evaluate(sidewaySlip) * load);
    if (maxSideForce > 0.0f) sidewayForce = pf::Vec3::clampMagnitude(sidewayForce, maxSideForce);
    forwardForce = myForward * (signOf(forwardSlip) * forwardFrictionCurve.evaluate(forwardSlip) * load);
    if (maxForwardForce > 0.0f) forwardForce = pf::Vec3::clampMagnitude(forwardForce, maxForwardForce);
    // The negation makes the forces oppose the slip, and the clamp limits their vector sum to the
    // load. With a load of 1000 N and 900 N on both axes, the sum of 1273 N shrinks to 1000 N,
    // about 707 N per axis. The friction coefficients scale the parts afterwards, so values above
    // 1 can exceed the load.
    const pf::Vec3 grip = pf::Vec3::clampMagnitude(-forwardForce - sidewayForce, load);
    sidewayForce = myRight * (pf::Vec3::dot(grip, myRight) * sidewayFrictionCoef);
    forwardForce = myForward * (pf::Vec3::dot(grip, myForward) * forwardFrictionCoef);
    totalForce = totalForce + sidewayForce + forwardForce;
}

void UniversalWheel::applyForcesAndSpin(pf::RigidBody& body) {
    if (contact) {
        if (isFinite(totalForce) && isFinite(wheelPos)) {
            body.addForceAtPosition(totalForce, wheelPos);
        } else {
            warnOnce(warnedForce_, "a non-finite wheel force was not applied");
        }
        followGround();
    } else if (RPMacc != 0.0f) {
        // deltaTime cancels the division inside RPMacc, so the torque depends on the change of
        // realRPM itself and not on the step length.
        const pf::Vec3 reaction = -myRight * (deltaTime * kAirReactionScale * RPMacc * mass * radius);
        if (isFinite(reaction)) {
            body.addTorque(reaction);
        } else {
            warnOnce(warnedForce_, "a non-finite wheel torque was not applied");
        }
    }
    // Taken after the ground has acted, so dropping a bad drive or brake result keeps the ground's
    // share of the change.
    const float spin = rpm;
    rpm += axisTorque / radius / mass * deltaTime;
    // The brake removes at most the spin that is left, so it stops the wheel without reversing it.
    rpm -= signOf(rpm) * std::min(std::fabs(rpm), axisBrake / radius / mass * deltaTime);
    if (!std::isfinite(rpm)) {
        warnOnce(warnedSpin_, "a non-finite drive or brake was ignored");
        rpm = spin;
    }
}

void UniversalWheel::followGround() {
    // A force of 100 N on 15 kg over 0.02 s changes the spin by 6.67 degrees per s.
    const float increment = deltaTime * signOf(forwardSlip) * forwardForce.magnitude() * kGroundGrip / mass;
    const float groundSpin =
        forwardVelocity * 60.0f / (2.0f * std::numbers::pi_v<float> * radius) / kDegreesPerSecondToRpm;
    // The gap to free rolling limits the change, so friction does not carry the wheel past the
    // ground speed. At 5 m/s and radius 0.35 free rolling is about 818.5 degrees per s; from 815
    // an increment of 6.67 is cut to about 3.5.
    const float toGround = groundSpin - rpm;
    const float lower = increment < 0.0f ? toGround : 0.0f;
    const float upper = increment < 0.0f ? 0.0f : toGround;
    float limited = increment;
    if (increment < lower) {
        limited = lower;
    } else if (increment > upper) {
        limited = upper;
    }
    if (std::isfinite(limited)) rpm += limited;
}

void UniversalWheel::placeVisualWheel(pf::Node& wheel, float frameTime) {
    if (fluentWheelMovement) {
        const float speed = kMinFluentSpeed + kFluentSpeedRange * std::clamp(visualWheelMoveSpeed, 0.0f, 1.0f);
        const pf::Vec3 current = wheel.localPosition();
        const pf::Vec3 target{current.x, -wheelDownTravel, current.z};
        // The clamp stops a long frame from overshooting the target. At the default speed setting
        // the rate is 24 per s, so a frame of 1/60 s covers 0.4 of the gap.
        wheel.setLocalPosition(pf::Vec3::lerp(current, target, std::clamp(speed * frameTime, 0.0f, 1.0f)));
    } else {
        if (wheelDownTravel > suspensionTravel) wheelDownTravel = suspensionTravel;
        wheel.setLocalPosition({0.0f, -wheelDownTravel, 0.0f});
    }
    const pf::Vec3 own = node().localRotation().eulerAngles();
    wheel.setLocalRotation(pf::Quat::euler(own.x, own.y + kVisualYawOffset, rotationAngle));
}

}  // namespace rcsim

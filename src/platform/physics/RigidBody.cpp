/*
 * Holds a body's settings together with its Bullet object and turns setter, motion and force calls
 * into work for the PhysicsWorld. Velocities go straight to Bullet, poses go to the node and reach
 * Bullet at a later sync, and forces are only summed in state_->forces until a step uses them.
 * Changes of mass, centre or inertia are reported to the world, and the getters of those derived
 * values ask for a sync first when they are out of date. world_ is set by awake() and stays null
 * if the engine has no PhysicsWorld, so every use of it is guarded.
 */
#include "platform/physics/RigidBody.h"

#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/Access.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <string>

namespace rcsim::platform {

using detail::toBt;
using detail::toVec3;

namespace {

// Bullet lets a body fall asleep only while both speeds stay under their limits; 0.1 rad/s is
// about 5.7 degrees per second.
constexpr float kSleepLinearSpeed = 0.1f;   ///< m/s below which a body may fall asleep
constexpr float kSleepAngularSpeed = 0.1f;  ///< rad/s

/// Inline for the force calls, which run many times a step.
bool isFiniteVector(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The body keeps a raw pointer to the compound, so the state owns both. There is no motion state,
// so poses have to be copied to and from the nodes explicitly. Mass 1 and inertia (1, 1, 1) are
// only starting values, but the mass must not be zero, or Bullet would create the body as static.
std::unique_ptr<detail::BodyState> makeState() {
    auto state = std::make_unique<detail::BodyState>();
    state->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, state->compound.get(), btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;  // the engine's drag law replaces Bullet's damping
    info.m_angularDamping = 0.0f;
    info.m_linearSleepingThreshold = kSleepLinearSpeed;
    info.m_angularSleepingThreshold = kSleepAngularSpeed;
    state->body = std::make_unique<btRigidBody>(info);
    state->body->setFlags(0);  // no gyroscopic term: ω changes only by torque, as the system code expects
    return state;
}

}  // namespace

RigidBody::RigidBody() : state_(makeState()) {}

// Copies the settings but builds a new Bullet body, so velocities, pending forces and sleep state
// stay behind with the original. world_ is not copied either; awake() looks it up for the copy. A
// new setting has to be added to this list by hand.
RigidBody::RigidBody(const RigidBody& other)
    : Cloneable(other),
      mass_(other.mass_),
      centerOfMass_(other.centerOfMass_),
      inertiaTensor_(other.inertiaTensor_),
      inertiaTensorRotation_(other.inertiaTensorRotation_),
      explicitCenterOfMass_(other.explicitCenterOfMass_),
      explicitInertiaTensor_(other.explicitInertiaTensor_),
      explicitInertiaRotation_(other.explicitInertiaRotation_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      maxAngularVelocity_(other.maxAngularVelocity_),
      kinematic_(other.kinematic_),
      useGravity_(other.useGravity_),
      continuous_(other.continuous_),
      state_(makeState()) {}

RigidBody::~RigidBody() = default;

void RigidBody::awake() {
    world_ = engine().module<PhysicsWorld>();
    if (world_ == nullptr) {
        Log::error("RigidBody on '" + node().name() + "': the engine has no PhysicsWorld; it does nothing");
        return;
    }
    // The user pointer leads from a Bullet object back to this component. It carries no type, so
    // the user index marks what kind of object it belongs to.
    state_->body->setUserPointer(this);
    state_->body->setUserIndex(detail::kBodyObject);
    // This is the node's own pose, with no shift for the centre of mass.
    state_->body->setCenterOfMassTransform(toBt(node().position(), node().rotation()));
}

void RigidBody::onEnable() {
    if (world_ != nullptr) world_->addBody(*this);
}

void RigidBody::onDisable() {
    if (world_ != nullptr) world_->removeBody(*this);
}

// Passes the verdict through so that setters can test and report in one line. The flag is shared
// by all kinds of input: after a bad force has been logged, a bad drag on the same body is dropped
// silently. Callers that refuse more than non-finite values start their text with "or", giving
// "non-finite or non-positive mass dropped".
bool RigidBody::acceptFinite(bool finite, const char* what) {
    if (finite) return true;
    if (!warnedNonFinite_)
        Log::warning(std::string("RigidBody on '") + node().name() + "': non-finite " + what +
                     " dropped (logged once)");
    warnedNonFinite_ = true;
    return false;
}

void RigidBody::massPropertiesChanged() {
    if (world_ != nullptr) world_->bodyMassChanged(*this);
}

// --- mass properties -------------------------------------------------------------------------

void RigidBody::setMass(float kg) {
    // NaN compares unequal to everything, so it gets past this line and is refused by the next
    // test.
    if (kg == mass_) return;
    if (!(std::isfinite(kg) && kg > 0.0f)) {
        acceptFinite(false, "or non-positive mass");
        return;
    }
    mass_ = kg;
    massPropertiesChanged();
}

Vec3 RigidBody::centerOfMass() const {
    // Unless the centre was set explicitly it follows from the colliders, and a pending change
    // would leave the stored value stale. An explicit value needs no sync.
    if (!explicitCenterOfMass_ && world_ != nullptr && state_->massDirty) world_->syncForQuery();
    return centerOfMass_;
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    // An equal value is skipped only if it is already explicit. Setting the value that happens to
    // be computed now must still pin it against later collider changes.
    if (explicitCenterOfMass_ && local == centerOfMass_) return;
    if (!acceptFinite(mathf::isFinite(local), "centre of mass")) return;
    centerOfMass_ = local;
    explicitCenterOfMass_ = true;
    massPropertiesChanged();
}

// centerOfMass_ keeps its old value until the world works out a new one.
void RigidBody::resetCenterOfMass() {
    explicitCenterOfMass_ = false;
    massPropertiesChanged();
}

Vec3 RigidBody::worldCenterOfMass() const {
    // Turns the local offset into world axes, then adds the node's position; scale plays no part.
    // With the node at (10, 0, 0) turned 90° about z, a centre of (1, 0, 0) gives (10, 1, 0).
    return node().position() + node().rotation() * centerOfMass();
}

Vec3 RigidBody::inertiaTensor() const {
    if (!explicitInertiaTensor_ && world_ != nullptr && state_->massDirty) world_->syncForQuery();
    return inertiaTensor_;
}

void RigidBody::setInertiaTensor(const Vec3& principal) {
    if (explicitInertiaTensor_ && principal == inertiaTensor_) return;
    if (!acceptFinite(mathf::isFinite(principal) && principal.x >= 0.0f && principal.y >= 0.0f && principal.z >= 0.0f,
                      "or negative inertia tensor"))
        return;
    inertiaTensor_ = principal;
    explicitInertiaTensor_ = true;
    massPropertiesChanged();
}

Quat RigidBody::inertiaTensorRotation() const {
    if (!explicitInertiaRotation_ && world_ != nullptr && state_->massDirty) world_->syncForQuery();
    return inertiaTensorRotation_;
}

void RigidBody::setInertiaTensorRotation(const Quat& rotation) {
    if (explicitInertiaRotation_ && rotation == inertiaTensorRotation_) return;
    if (!acceptFinite(mathf::isFinite(rotation), "inertia tensor rotation")) return;
    // Stored at unit length, so the early exit above compares with the normalised value, not with
    // what the caller passed.
    inertiaTensorRotation_ = rotation.normalized();
    explicitInertiaRotation_ = true;
    massPropertiesChanged();
}

// The moments and the rotation of their axes describe one tensor, so both return to computed
// values together.
void RigidBody::resetInertiaTensor() {
    explicitInertiaTensor_ = false;
    explicitInertiaRotation_ = false;
    massPropertiesChanged();
}

// --- drag ------------------------------------------------------------------------------------

void RigidBody::setDrag(float drag) {
    if (!acceptFinite(std::isfinite(drag) && drag >= 0.0f, "or negative drag")) return;
    // Nothing needs to be told: Bullet's own damping is zero, so no copy of this value has to be
    // kept in step.
    drag_ = drag;
}

void RigidBody::setAngularDrag(float drag) {
    if (!acceptFinite(std::isfinite(drag) && drag >= 0.0f, "or negative angular drag")) return;
    angularDrag_ = drag;
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
    // Unlike the other setters this one accepts infinity, which means no limit. NaN needs its own
    // test because NaN < 0 is false.
    if (std::isnan(radiansPerSecond) || radiansPerSecond < 0.0f) {
        acceptFinite(false, "or negative angular speed limit");
        return;
    }
    maxAngularVelocity_ = radiansPerSecond;
}

// --- motion ----------------------------------------------------------------------------------

Vec3 RigidBody::velocity() const {
    return toVec3(state_->body->getLinearVelocity());
}

void RigidBody::setVelocity(const Vec3& velocity) {
    if (!acceptFinite(mathf::isFinite(velocity), "velocity")) return;
    state_->body->setLinearVelocity(toBt(velocity));
    state_->velocitySet = true;
    // Without this a sleeping body would hold the new velocity but not move. Passing true skips
    // Bullet's check of the static and kinematic flags, and the call also restarts the sleep
    // timer.
    if (!kinematic_) state_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return toVec3(state_->body->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const Vec3& angularVelocity) {
    if (!acceptFinite(mathf::isFinite(angularVelocity), "angular velocity")) return;
    state_->body->setAngularVelocity(toBt(angularVelocity));
    state_->velocitySet = true;
    if (!kinematic_) state_->body->activate(true);
}

Vec3 RigidBody::getPointVelocity(const Vec3& worldPoint) const {
    // Bullet's linear velocity is that of the centre of mass, so the arm starts there. With
    // velocity (1, 0, 0), spin (0, 0, 2) and a point (1, 0, 0) from the centre, the result is (1,
    // 2, 0).
    return velocity() + Vec3::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 RigidBody::position() const {
    return node().position();
}

void RigidBody::setPosition(const Vec3& position) {
    if (!acceptFinite(mathf::isFinite(position), "position")) return;
    node().setPosition(position);  // the next sync sees the node move and teleports the body
    wakeUp();
}

Quat RigidBody::rotation() const {
    return node().rotation();
}

void RigidBody::setRotation(const Quat& rotation) {
    if (!acceptFinite(mathf::isFinite(rotation), "rotation")) return;
    node().setRotation(rotation.normalized());
    wakeUp();
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (world_ != nullptr) world_->bodySettingsChanged(*this);
}

void RigidBody::setUseGravity(bool useGravity) {
    if (useGravity == useGravity_) return;
    useGravity_ = useGravity;
    if (world_ != nullptr) world_->applyGravitySetting(*this);
    // A sleeping body is not simulated, so it would otherwise stay put despite the new setting.
    wakeUp();
}

void RigidBody::setContinuousCollision(bool continuous) {
    if (continuous == continuous_) return;
    continuous_ = continuous;
    if (world_ != nullptr) world_->applyContinuousSetting(*this);
}

bool RigidBody::isSleeping() const {
    // A kinematic body is reported as awake whatever Bullet's activation state says.
    return !kinematic_ && !state_->body->isActive();
}

void RigidBody::sleep() {
    if (kinematic_) return;
    // The velocities are cleared first, or the body would resume its old motion when woken. Forces
    // already added stay in the accumulator.
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    if (!kinematic_) state_->body->activate(true);
}

// --- forces ----------------------------------------------------------------------------------

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    // A kinematic body drops the force before the finite check, so bad input to it is not logged.
    if (kinematic_ || !acceptFinite(mathf::isFinite(force), "force")) return;
    detail::ForceAccumulator& f = state_->forces;
    // Each mode has its own sum, so neither the mass nor the step length is needed at the time of
    // the call.
    switch (mode) {
        case ForceMode::Force:
            f.force = f.force + force;
            break;
        case ForceMode::Acceleration:
            f.acceleration = f.acceleration + force;
            break;
        case ForceMode::Impulse:
            f.impulse = f.impulse + force;
            break;
        case ForceMode::VelocityChange:
            f.velocityChange = f.velocityChange + force;
            break;
    }
    f.any = true;
    state_->body->activate(true);
}

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) {
    // The force is turned with the rotation the node has now; turning the node before the step
    // does not turn it again.
    addForce(node().rotation() * force, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (kinematic_ || !acceptFinite(mathf::isFinite(torque), "torque")) return;
    detail::ForceAccumulator& f = state_->forces;
    switch (mode) {
        case ForceMode::Force:
            // A pure torque is the same about any point, so unlike the moments in
            // addForceAtPosition it needs no matching point sum.
            f.torque = f.torque + torque;
            break;
        case ForceMode::Acceleration:
            f.angularAcceleration = f.angularAcceleration + torque;
            break;
        case ForceMode::Impulse:
            f.angularImpulse = f.angularImpulse + torque;
            break;
        case ForceMode::VelocityChange:
            f.angularVelocityChange = f.angularVelocityChange + torque;
            break;
    }
    f.any = true;
    state_->body->activate(true);
}

void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    addTorque(node().rotation() * torque, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (kinematic_) return;
    // The moment is taken about the node's origin and moved to the centre of mass in the step, so the
    // centre (which a sync may still change) is not needed now. The node's position is finite, so a
    // non-finite point always makes the moment non-finite: checking the force and the moment covers
    // the point, and also refuses a moment too large for a float.
    const Vec3 moment = Vec3::cross(position - node().position(), force);
    if (!(isFiniteVector(force) && isFiniteVector(moment))) {
        acceptFinite(false, "force or its point");
        return;
    }
    detail::ForceAccumulator& f = state_->forces;
    switch (mode) {
        case ForceMode::Force:
            f.force = f.force + force;
            f.torque = f.torque + moment;
            // Not a second push: this records how much of the force has a moment taken about the
            // node's origin and so needs moving to the centre. Forces from addForce must stay out
            // of it. For a force (0, 10, 0) at (2, 0, 0) from the node the moment is (0, 0, 20);
            // with the centre at (0.5, 0, 0), moving it takes off (0, 0, 5) and leaves (0, 0, 15).
            f.pointForce = f.pointForce + force;
            break;
        case ForceMode::Acceleration:
            f.acceleration = f.acceleration + force;
            // The moment joins the sum that addTorque uses for the same mode, so each mode needs
            // its own point sum to go with it.
            f.angularAcceleration = f.angularAcceleration + moment;
            f.pointAcceleration = f.pointAcceleration + force;
            break;
        case ForceMode::Impulse:
            f.impulse = f.impulse + force;
            f.angularImpulse = f.angularImpulse + moment;
            f.pointImpulse = f.pointImpulse + force;
            break;
        case ForceMode::VelocityChange:
            f.velocityChange = f.velocityChange + force;
            f.angularVelocityChange = f.angularVelocityChange + moment;
            f.pointVelocityChange = f.pointVelocityChange + force;
            break;
    }
    f.any = true;
    state_->body->activate(true);
}

}  // namespace rcsim::platform

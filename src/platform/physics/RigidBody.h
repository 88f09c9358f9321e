#pragma once
// A moving body: one Bullet rigid body for its node. The colliders on its node
// and below it (down to the next rigid body) form its compound shape, whose
// parts follow their nodes every fixed step. After each step the node takes the
// body's pose; moving the node by hand teleports the body at the next step.
//
// Mass properties: mass (default 1 kg), centre of mass, a diagonal inertia
// tensor and its rotation. Until set, the centre of mass and the inertia follow
// from the colliders (uniform density; a convex mesh counts as its bounding
// box; no collider: the inertia of a unit cube of the body's mass). Setting a
// value equal to the current one costs nothing; a change applies at the next
// step and keeps the motion of the node.
//
// Drag: each step v ← v·max(0, 1 − drag·dt), ω likewise with angularDrag.
// Forces accumulate until the next step and wake the body; a non-finite vector
// is dropped (logged once per body). A kinematic body follows its node and
// ignores forces.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/ForceMode.h"
#include "platform/scene/Component.h"

#include <limits>
#include <memory>

namespace rcsim::platform {

class PhysicsWorld;

namespace detail {
struct BodyState;
struct Access;
}  // namespace detail

class RigidBody final : public Cloneable<RigidBody> {
public:
    RigidBody();
    /// Copies the settings (mass properties, drags, flags), not the motion.
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    // --- mass properties ----------------------------------------------------------------------
    float mass() const { return mass_; }  ///< kg
    /// Refuses (log line) a value that is not positive and finite.
    void setMass(float kg);
    /// m, in the node's frame (rotation and position, not scale).
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    /// Back to the value computed from the colliders.
    void resetCenterOfMass();
    /// m, world.
    Vec3 worldCenterOfMass() const;
    /// kg·m², principal moments; 0 on an axis means it cannot turn about it.
    Vec3 inertiaTensor() const;
    /// Refuses (log line) a negative or non-finite component.
    void setInertiaTensor(const Vec3& principal);
    /// Rotation of the principal axes in the node's frame.
    Quat inertiaTensorRotation() const;
    void setInertiaTensorRotation(const Quat& rotation);
    /// Tensor and rotation back to the values computed from the colliders.
    void resetInertiaTensor();

    // --- drag ---------------------------------------------------------------------------------
    float drag() const { return drag_; }  ///< 1/s
    /// Refuses (log line) a negative or non-finite value.
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }  ///< 1/s
    void setAngularDrag(float drag);
    /// rad/s; infinity (the default) means no limit.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond);

    // --- motion -------------------------------------------------------------------------------
    Vec3 velocity() const;  ///< m/s, world, of the centre of mass
    void setVelocity(const Vec3& velocity);
    Vec3 angularVelocity() const;  ///< rad/s, world
    void setAngularVelocity(const Vec3& angularVelocity);
    /// m/s, world velocity of the body's point at worldPoint (m).
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    /// Node pose (m); setting it teleports the body and its node at once.
    Vec3 position() const;
    void setPosition(const Vec3& position);
    Quat rotation() const;
    void setRotation(const Quat& rotation);

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    /// Swept collision against fast tunnelling (for small fast parts): a sphere about the centre of mass
    /// is swept, so a body whose centre of mass lies outside all its convex colliders is not swept.
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool continuous);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // --- forces (accumulate until the next step) ----------------------------------------------
    /// World vector, through the centre of mass.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Vector in the node's axes.
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// World vector at a world point (m): also a torque about the centre of mass. Refused whole when the
    /// force, the point or the moment is not finite.
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    /// World axis.
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    /// In the node's axes.
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

private:
    friend class PhysicsWorld;
    friend struct detail::Access;

    void awake() final;
    void onEnable() final;
    void onDisable() final;

    bool acceptFinite(bool finite, const char* what);
    void massPropertiesChanged();

    float mass_ = 1.0f;
    Vec3 centerOfMass_;
    Vec3 inertiaTensor_ = {1.0f, 1.0f, 1.0f};
    Quat inertiaTensorRotation_;
    bool explicitCenterOfMass_ = false;
    bool explicitInertiaTensor_ = false;
    bool explicitInertiaRotation_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = std::numeric_limits<float>::infinity();
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool continuous_ = false;
    bool warnedNonFinite_ = false;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace rcsim::platform

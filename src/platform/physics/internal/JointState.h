#pragma once
// Bullet side of a Joint and what a joint kind needs to make its constraint.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <LinearMath/btTransform.h>

#include <memory>

namespace rcsim::platform {
class RigidBody;
}

namespace rcsim::platform::detail {

struct JointState {
    std::unique_ptr<btTypedConstraint> constraint;  ///< null while the joint holds nothing
    bool registered = false;
    bool dirty = true;               ///< remake the constraint at the next sync
    RigidBody* body = nullptr;       ///< own body while the constraint exists
    RigidBody* connected = nullptr;  ///< connected body (null: the world)
    btTransform frameInNodeA;        ///< joint frame in the connected node's frame (or world)
    btTransform frameInNodeB;        ///< joint frame in the own node's frame
};

/// Input of Joint::buildConstraint: the two Bullet bodies (a = connected side or the world's fixed
/// body, b = own body) and the joint frame in each body's Bullet frame. The kind stores its
/// constraint in `constraint`.
struct JointBuild {
    btRigidBody& a;
    btRigidBody& b;
    btTransform frameInA;
    btTransform frameInB;
    std::unique_ptr<btTypedConstraint> constraint;
};

}  // namespace rcsim::platform::detail

#pragma once
// Reach into the Bullet side of the components, for the physics module's own
// sources only.

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/internal/BodyState.h"
#include "platform/physics/internal/ColliderState.h"
#include "platform/physics/internal/JointState.h"

namespace rcsim::platform::detail {

struct Access {
    static ColliderState& state(Collider& collider) { return *collider.state_; }
    static const ColliderState& state(const Collider& collider) { return *collider.state_; }
    static BodyState& state(RigidBody& body) { return *body.state_; }
    static const BodyState& state(const RigidBody& body) { return *body.state_; }
    static JointState& state(Joint& joint) { return *joint.state_; }
    static void build(Joint& joint, JointBuild& build) { joint.buildConstraint(build); }
};

}  // namespace rcsim::platform::detail

#pragma once
// Reach into the Bullet side of the components, for the physics module's own
// sources only.

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/internal/BodyState.h"
#include "platform/physics/internal/ColliderState.h"
#include "platform/physics/internal/JointState.h"
#include "platform/scene/Node.h"

namespace rcsim::platform::detail {

struct Access {
    static ColliderState& state(Collider& collider) { return *collider.state_; }
    static const ColliderState& state(const Collider& collider) { return *collider.state_; }
    static BodyState& state(RigidBody& body) { return *body.state_; }
    static const BodyState& state(const RigidBody& body) { return *body.state_; }
    static JointState& state(Joint& joint) { return *joint.state_; }
    static void build(Joint& joint, JointBuild& build) { joint.buildConstraint(build); }
    /// The body a collider belongs to by the tree as it is now: the nearest registered one up from its node.
    static RigidBody* ownerByTree(const Collider& collider) {
        for (Node* node = &collider.node(); node != nullptr; node = node->parent()) {
            RigidBody* body = node->getComponent<RigidBody>();
            if (body != nullptr && state(*body).registered) return body;
        }
        return nullptr;
    }
};

}  // namespace rcsim::platform::detail

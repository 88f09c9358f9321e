#pragma once
// What a component's onCollisionEnter / Stay / Exit receives: the pair of
// colliders from the receiver's side. Pointers and the contact span are valid
// during the callback only.

#include "platform/math/Vec3.h"

#include <span>

namespace rcsim::platform {

class Collider;
class Node;
class RigidBody;

struct ContactPoint {
    Vec3 point;                        ///< m, world, midway between the two surfaces
    Vec3 normal;                       ///< unit, world, from the other collider towards this one
    float separation = 0.0f;           ///< m; negative while the surfaces overlap
    Collider* thisCollider = nullptr;  ///< the receiver's collider
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* thisCollider = nullptr;  ///< the receiver's collider
    Collider* collider = nullptr;      ///< the other collider
    Node* node = nullptr;              ///< the other collider's node
    RigidBody* rigidbody = nullptr;    ///< the other collider's body; null for static scenery
    /// m/s, world: linear velocity of the other body relative to this side's (spin plays no part), taken
    /// before the contact is resolved (for an exit: as last seen).
    Vec3 relativeVelocity;
    std::span<const ContactPoint> contacts;  ///< empty for an exit
};

}  // namespace rcsim::platform

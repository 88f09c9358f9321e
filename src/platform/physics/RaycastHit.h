#pragma once
// Result of a ray cast. The handles read null once their object is destroyed,
// so a hit may be kept across steps.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {

class Collider;
class Node;
class RigidBody;

struct RaycastHit {
    Vec3 point;                 ///< m, world
    Vec3 normal;                ///< unit, world, the surface normal at point
    float distance = 0.0f;      ///< m from the ray's origin
    Handle<Collider> collider;  ///< the collider hit
    Handle<Node> node;          ///< the node carrying that collider
    Handle<RigidBody> body;     ///< the collider's body; null for static scenery
};

}  // namespace rcsim::platform

#pragma once
// Where a placed collider's shape is in the world and whether a point lies
// inside it (ray casts ignore colliders they start in).

#include <LinearMath/btTransform.h>

namespace rcsim::platform {
class Collider;
}

namespace rcsim::platform::detail {

class ColliderGeometry {
public:
    /// False when the collider has no shape in the world.
    static bool worldTransform(const Collider& collider, btTransform& transform);
    /// True when point lies strictly inside the (convex) shape at transform; never for a triangle mesh.
    static bool contains(const Collider& collider, const btTransform& transform, const btVector3& point);
};

}  // namespace rcsim::platform::detail

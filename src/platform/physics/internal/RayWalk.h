#pragma once
// The world's closest-hit ray query without Bullet's convex cast for boxes: the
// broadphase finds the objects along the ray, a box is met by an exact slab test
// in its own frame (the same face and fraction the GJK cast finds, at a small part
// of its cost), any other shape goes through Bullet's single-object ray test.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace rcsim::platform::detail {

/// Casts from `from` to `to` through every object of the world, reporting hits to `result`.
void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result);

}  // namespace rcsim::platform::detail

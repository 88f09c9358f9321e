#pragma once
// Physics queries by engine, for code that holds an engine rather than the
// PhysicsWorld: Physics::raycast(engine(), origin, direction, ...). Without a
// PhysicsWorld module every query finds nothing (with a log line).

#include "platform/physics/PhysicsWorld.h"

namespace rcsim::platform {

class Engine;

class Physics {
public:
    Physics() = delete;

    static std::optional<RaycastHit> raycast(Engine& engine, const Vec3& origin, const Vec3& direction,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             LayerMask layerMask = PhysicsWorld::kDefaultRaycastLayers);
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static void ignoreLayerCollision(Engine& engine, int layerA, int layerB, bool ignore = true);
};

}  // namespace rcsim::platform

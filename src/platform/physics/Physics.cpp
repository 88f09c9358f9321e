/*
 * Forwards ray casts and collision filters to the PhysicsWorld module of an engine, looked up anew
 * on each call.
 */
#include "platform/physics/Physics.h"

#include "platform/io/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"

namespace rcsim::platform {

namespace {

// Null tells the caller to do nothing; the warning is logged here, so the callers need none of
// their own.
PhysicsWorld* worldOf(Engine& engine) {
    PhysicsWorld* world = engine.module<PhysicsWorld>();
    if (world == nullptr) Log::warning("Physics: the engine has no PhysicsWorld");
    return world;
}

}  // namespace

std::optional<RaycastHit> Physics::raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance,
                                           LayerMask layerMask) {
    PhysicsWorld* world = worldOf(engine);
    if (world == nullptr) return std::nullopt;
    return world->raycast(origin, direction, maxDistance, layerMask);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    // The engine is taken from the first collider alone, so both must belong to the same one.
    if (PhysicsWorld* world = worldOf(a.engine())) world->ignoreCollision(a, b, ignore);
}

void Physics::ignoreLayerCollision(Engine& engine, int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* world = worldOf(engine)) world->ignoreLayerCollision(layerA, layerB, ignore);
}

}  // namespace rcsim::platform

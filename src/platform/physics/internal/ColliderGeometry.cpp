/*
 * Finds where a collider's Bullet shape stands in the world and tests whether a world point lies
 * inside it. The point test dereferences the shape unchecked, so a collider needs a shape before
 * it is called; a successful worldTransform proves that and supplies a matching transform.
 */
#include "platform/physics/internal/ColliderGeometry.h"

#include "platform/physics/internal/Access.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

namespace rcsim::platform::detail {

bool ColliderGeometry::worldTransform(const Collider& collider, btTransform& transform) {
    const ColliderState& state = Access::state(collider);
    if (state.shape == nullptr) return false;
    if (state.owner != nullptr) {
        const BodyState& body = Access::state(*state.owner);
        // A compound child stores its pose relative to the body, so the two are multiplied; a
        // negative index would name no child.
        if (state.childIndex < 0 || !body.inWorld) return false;
        transform = body.body->getWorldTransform() * body.compound->getChildTransform(state.childIndex);
        return true;
    }
    // Bullet gives an object its broadphase handle when it is added to the world, so null means
    // not placed.
    if (state.staticObject == nullptr || state.staticObject->getBroadphaseHandle() == nullptr) return false;
    transform = state.staticObject->getWorldTransform();
    return true;
}

bool ColliderGeometry::contains(const Collider& collider, const btTransform& transform, const btVector3& point) {
    const btCollisionShape& shape = *Access::state(collider).shape;
    const btVector3 local = transform.invXform(point);
    switch (collider.kind()) {
        case ColliderKind::Box: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return std::fabs(local.x()) < half.x() && std::fabs(local.y()) < half.y() &&
                   std::fabs(local.z()) < half.z();
        }
        case ColliderKind::Sphere: {
            const float radius = static_cast<const btSphereShape&>(shape).getRadius();
            return local.length2() < radius * radius;
        }
        case ColliderKind::ConvexMesh: {
            btGjkEpaSolver2::sResults results;
            // This query takes the world point and the transform, not the local point; a negative
            // distance means inside.
            return btGjkEpaSolver2::SignedDistance(point, 0.0f, static_cast<const btConvexShape*>(&shape), transform,
                                                   results) < 0.0f;
        }
        case ColliderKind::TriangleMesh:
            return false;
    }
    return false;
}

}  // namespace rcsim::platform::detail

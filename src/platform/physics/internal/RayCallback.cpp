/*
 * Picks the closest acceptable hit of a ray. needsCollision is the coarse test per object,
 * addSingleResult the final one per hit. An accepted hit lowers m_closestHitFraction, against
 * which later hits are measured, so hits may arrive in any order.
 */
#include "platform/physics/internal/RayCallback.h"

#include "platform/physics/Collider.h"
#include "platform/physics/internal/Access.h"
#include "platform/physics/internal/ColliderGeometry.h"
#include "platform/physics/internal/WorldState.h"
#include "platform/scene/Node.h"

namespace rcsim::platform::detail {

bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    // With a target the layer mask plays no part, here or in addSingleResult.
    if (target_ != nullptr || proxy == nullptr) return true;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == nullptr) return true;
    if (object->getUserIndex() == kStaticObject) {
        const auto* collider = static_cast<const Collider*>(object->getUserPointer());
        return collider != nullptr && inMask(*collider);
    }
    if (object->getUserIndex() != kBodyObject) return true;
    const BodyState& body = Access::state(*static_cast<RigidBody*>(object->getUserPointer()));
    // One child in the mask lets the whole body through, so addSingleResult must test the mask
    // again for the child that was hit.
    for (const Collider* collider : body.compoundChildren)
        if (inMask(*collider)) return true;
    return false;
}

bool RayCallback::inMask(const Collider& collider) const {
    return (layerMask_ & (std::uint32_t{1} << collider.node().layer())) != 0;
}

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    // A hit level with the present closest one loses, so the first of two equals stays; one
    // exactly at minFraction_ still counts.
    if (result.m_hitFraction >= m_closestHitFraction || result.m_hitFraction < minFraction_)
        return m_closestHitFraction;
    Collider* collider = target_;
    if (collider == nullptr) {
        const int index = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        collider = WorldState::colliderOf(result.m_collisionObject, index);
        if (collider == nullptr || !inMask(*collider)) return m_closestHitFraction;
    }
    btTransform transform;
    // A refused hit returns the old fraction unchanged, so a collider the ray starts in does not
    // hide the ones behind it.
    if (!ColliderGeometry::worldTransform(*collider, transform) ||
        ColliderGeometry::contains(*collider, transform, from_))
        return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    collider_ = collider;
    // Only the rotation is applied to a local normal, as a direction has no position.
    normal_ = normalInWorldSpace ? result.m_hitNormalLocal
                                 : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    normal_.safeNormalize();
    return m_closestHitFraction;
}

}  // namespace rcsim::platform::detail

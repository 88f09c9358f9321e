#pragma once
// Closest-hit ray callback with the engine's rules: colliders whose layer is not
// in the mask are skipped, and so is a convex collider the ray starts in. With a
// target it reports that collider only (ray against one collider). Objects with no
// collider in the mask are dropped before Bullet's narrow phase (the costly part).

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cstdint>

namespace rcsim::platform {
class Collider;
}

namespace rcsim::platform::detail {

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const btVector3& from, std::uint32_t layerMask, Collider* target)
        : from_(from), layerMask_(layerMask), target_(target) {
        // Bullet's default convex cast lands millimetres off a box face; the GJK cast meets it exactly.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    /// Meetings before this fraction of the cast are no hits (a cast started behind the ray's origin).
    void setMinFraction(btScalar fraction) { minFraction_ = fraction; }

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    Collider* collider() const { return collider_; }
    const btVector3& normal() const { return normal_; }

private:
    bool inMask(const Collider& collider) const;

    btVector3 from_;
    std::uint32_t layerMask_;
    Collider* target_;
    btScalar minFraction_ = 0;
    Collider* collider_ = nullptr;
    btVector3 normal_{0, 1, 0};
};

}  // namespace rcsim::platform::detail

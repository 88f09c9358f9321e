/*
 * Walks the broadphase along a ray and reports each hit to one result callback. The broadphase
 * calls process for the objects it finds; process asks the callback whether the object matters,
 * then sends boxes to the slab test and other shapes to Bullet. Both routes measure hits as a
 * fraction of the way between the same two end points, so they compete through the callback's
 * m_closestHitFraction.
 */
#include "platform/physics/internal/RayWalk.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <limits>

namespace rcsim::platform::detail {
namespace {

/// Where a segment first enters a box, if it starts outside it and gets there.
struct BoxEntry {
    btScalar fraction = 0;
    btVector3 normal{0, 1, 0};  ///< in the box's frame
};

/// Slab test of the segment a + t d, t in [0, 1], against the box of half extents `half` about the origin.
bool enterBox(const btVector3& a, const btVector3& d, const btVector3& half, BoxEntry& entry) {
    // The segment is in the box while it is within all three slabs, from the latest entry to the
    // earliest exit.
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar exit = std::numeric_limits<btScalar>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: a division would give infinity, or NaN for a start on the face.
        // Such an axis either rules the box out or sets no limit.
        if (d[i] == 0) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        const btScalar t1 = (-half[i] - a[i]) / d[i];
        const btScalar t2 = (half[i] - a[i]) / d[i];
        const btScalar near = std::min(t1, t2);
        exit = std::min(exit, std::max(t1, t2));
        // Strictly greater, so when two slabs are entered at once, at an edge, the lower axis
        // gives the normal.
        if (near > enter) {
            enter = near;
            axis = i;
        }
    }
    // A segment that starts inside meets the box at once: the convex cast's fraction 0, never a hit.
    if (axis < 0 || enter > exit || enter <= 0 || enter > 1) return false;
    entry.fraction = enter;
    entry.normal = btVector3(0, 0, 0);
    // The face met looks against the motion. Example: a = (−3, 0, 0), d = (4, 0, 0) and half
    // extents 1 give t1 = 0.5 and t2 = 1, so the fraction is 0.5 and the normal (−1, 0, 0).
    entry.normal[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

class RayWalk final : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
        : from_(from), to_(to), result_(result) {
        fromTransform_.setIdentity();
        fromTransform_.setOrigin(from);
        toTransform_.setIdentity();
        toTransform_.setOrigin(to);
        // What the broadphase's tree walk reads of the ray.
        const btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis without motion gets a large finite reciprocal in place of a division by
            // zero.
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
        }
        // The direction has unit length, so this is the length of the ray, not a fraction of it.
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be closer than fraction 0, so objects still to come are passed over.
        if (result_.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            hitBox(*object, static_cast<const btBoxShape&>(*shape));
        else
            btCollisionWorld::rayTestSingle(fromTransform_, toTransform_, object, shape, object->getWorldTransform(),
                                            result_);
        return true;
    }

private:
    void hitBox(const btCollisionObject& object, const btBoxShape& box) {
        const btTransform& pose = object.getWorldTransform();
        BoxEntry entry;
        // The start goes through the full inverse pose, the direction through the inverse rotation
        // only. Neither changes lengths, so a fraction found in the box's frame holds in the
        // world.
        if (!enterBox(pose.invXform(from_), pose.getBasis().transpose() * (to_ - from_), box.getHalfExtentsWithMargin(),
                      entry))
            return;
        if (entry.fraction >= result_.m_closestHitFraction) return;
        // The normal is turned to world space here, which is what the true below tells the
        // callback. There is no shape info, as a lone box has no part to name.
        btCollisionWorld::LocalRayResult hit(&object, nullptr, pose.getBasis() * entry.normal, entry.fraction);
        result_.addSingleResult(hit, true);
    }

    btVector3 from_;
    btVector3 to_;
    btTransform fromTransform_;
    btTransform toTransform_;
    btCollisionWorld::RayResultCallback& result_;
};

}  // namespace

void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
    RayWalk walk(from, to, result);
    world.getBroadphase()->rayTest(from, to, walk);
}

}  // namespace rcsim::platform::detail

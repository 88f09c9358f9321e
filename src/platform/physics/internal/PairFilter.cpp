/*
 * Decides from two broad-phase proxies whether Bullet keeps the pair. Each proxy is reduced to
 * three flags, read through the user index and user pointer of its collision object, and the
 * filter combines the flags of both sides.
 */
#include "platform/physics/internal/PairFilter.h"

#include "platform/physics/internal/Access.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace rcsim::platform::detail {

namespace {

struct Side {
    bool movable = false;  ///< a dynamic body
    bool body = false;
    bool trigger = false;
};

Side sideOf(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Side side;
    // The index tells what the user pointer points to, so it must be tested before the cast. An
    // object with neither index keeps all flags false and counts as scenery without a trigger.
    if (object->getUserIndex() == kBodyObject) {
        const auto& body = *static_cast<const RigidBody*>(object->getUserPointer());
        side.body = true;
        side.movable = !object->isStaticOrKinematicObject();
        side.trigger = Access::state(body).hasTrigger;
    } else if (object->getUserIndex() == kStaticObject) {
        side.trigger = static_cast<const Collider*>(object->getUserPointer())->isTrigger();
    }
    return side;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const Side a = sideOf(proxy0);
    const Side b = sideOf(proxy1);
    if (!a.body && !b.body) return false;
    if (a.movable || b.movable) return true;
    // Here neither side is dynamic and at least one is a body, so only a trigger gives the pair a
    // use.
    return a.trigger || b.trigger;
}

}  // namespace rcsim::platform::detail

#pragma once
// Bullet side of a Collider: its shape, where it is placed (a child of a body's
// compound or a static object of its own) and the caches of the per-step sync.

#include "platform/physics/internal/PoseChain.h"
#include "platform/physics/internal/ReceiverList.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>

namespace rcsim::platform {
class RigidBody;
}

namespace rcsim::platform::detail {

/// btCollisionObject::getUserIndex() of the objects we make: what the user pointer points at.
enum ObjectTag : int { kBodyObject = 1, kStaticObject = 2 };

struct ColliderState {
    std::uint32_t id = 0;                                ///< never reused within a world; pair keys use it
    bool registered = false;                             ///< enabled and known to the world
    bool pending = false;                                ///< waits for its owner to be resolved
    bool shapeDirty = true;                              ///< shape must be rebuilt from the settings
    bool placed = false;                                 ///< owned by a body's child list, or listed as static scenery
    bool staticDirty = false;                            ///< listed for a static-object rebuild
    RigidBody* owner = nullptr;                          ///< body whose compound it is in; null: static scenery
    int childIndex = -1;                                 ///< index in the owner's compound
    std::uint32_t tree = 0;                              ///< static: its entry in WorldState::staticTrees
    std::unique_ptr<btStridingMeshInterface> triangles;  ///< triangle-mesh data (owned by the shape's user)
    std::unique_ptr<btCollisionShape> shape;             ///< null when the settings give no shape
    std::unique_ptr<btCollisionObject> staticObject;     ///< for static scenery
    btVector3 builtScale{1, 1, 1};                       ///< |world scale| the shape was built for
    btTransform pose = btTransform::getIdentity();       ///< shape frame in the owner's node frame (static: world)
    PoseChain chain;                                     ///< node up to the owner's node (static: to the root)
    ReceiverList receivers;
};

}  // namespace rcsim::platform::detail

#pragma once
// Bullet side of a RigidBody: the btRigidBody with its compound shape, the
// principal frame (centre of mass and inertia axes) between the node and Bullet's
// body frame, and the forces accumulated until the next step.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/internal/PoseChain.h"
#include "platform/physics/internal/ReceiverList.h"
#include "platform/scene/Handle.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace rcsim::platform {
class Collider;
class RigidBody;
}  // namespace rcsim::platform

namespace rcsim::platform::detail {

struct ForceAccumulator {
    Vec3 force;                  ///< N
    Vec3 torque;                 ///< N·m
    Vec3 acceleration;           ///< m/s²
    Vec3 angularAcceleration;    ///< rad/s²
    Vec3 impulse;                ///< N·s
    Vec3 angularImpulse;         ///< N·m·s
    Vec3 velocityChange;         ///< m/s
    Vec3 angularVelocityChange;  ///< rad/s
    // Sums of the forces given at points, per mode: their moments above are about the node's origin.
    Vec3 pointForce;
    Vec3 pointAcceleration;
    Vec3 pointImpulse;
    Vec3 pointVelocityChange;
    bool any = false;

    void clear() { *this = ForceAccumulator(); }
};

struct BodyState {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children;          ///< every collider it owns
    std::vector<Collider*> compoundChildren;  ///< compound child index → collider (those with a shape)
    bool registered = false;                  ///< running and known to the world
    bool inWorld = false;                     ///< added to the Bullet world
    bool structureDirty = false;              ///< listed for a compound rebuild
    bool massDirty = true;                    ///< mass properties must be applied
    bool hasTrigger = false;                  ///< a child is a trigger (pairs with static triggers too)
    bool velocitySet = false;                 ///< velocity given by hand since the body was added
    bool fresh = true;                        ///< not stepped yet since it was added
    bool warnedConcave = false;
    int depth = 0;                                       ///< node depth: poses are written parents first
    Handle<RigidBody> donor;                             ///< body its colliders came from (a part breaking off)
    btTransform principal = btTransform::getIdentity();  ///< Bullet body frame in the node frame
    btVector3 nodeScale{1, 1, 1};                        ///< |lossy scale| of the node at the last sync
    PoseChain chain;                                     ///< node up to the root
    std::uint32_t subtreeVersion = 0;                    ///< node's transformVersion when its children were synced
    ForceAccumulator forces;
    ReceiverList receivers;
};

}  // namespace rcsim::platform::detail

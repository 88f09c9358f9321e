#pragma once
// Everything a PhysicsWorld owns on the Bullet side, plus its registries of
// bodies, colliders and joints. Members are declared in the order Bullet needs
// them to be built (and so torn down in reverse).

#include "platform/physics/internal/ContactTracker.h"
#include "platform/physics/internal/PairFilter.h"
#include "platform/physics/internal/SimulationWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {
class Collider;
class Joint;
class Node;
class RigidBody;
}  // namespace rcsim::platform

namespace rcsim::platform::detail {

/// A root of the scene that static colliders hang from, with its transform version at the last sync.
struct StaticTree {
    const Node* root;
    std::uint32_t version;
};

struct WorldState final : ContactSink {
    WorldState();
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    /// The contact pass between detection and solving: drops points of pairs that must not collide and
    /// of triggers (after noting them), sets friction and restitution from the materials, and hands every
    /// point to the contact tracker.
    void beforeSolve(btDispatcher& dispatcher) override;
    /// False when the layer matrix or an ignored pair keeps the two apart.
    bool collides(const Collider& a, const Collider& b) const;
    /// The collider of a contact or ray hit: the object's own (static) or its compound's child `index`.
    static Collider* colliderOf(const btCollisionObject* object, int index);

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    SimulationWorld world;
    /// The other side of joints tied to the world (never added to the world).
    btRigidBody fixedBody{0.0f, nullptr, nullptr};

    std::vector<RigidBody*> bodies;           ///< registered bodies
    std::vector<Collider*> staticColliders;   ///< registered colliders without a body
    std::vector<Collider*> pendingColliders;  ///< owner to be resolved
    std::vector<RigidBody*> dirtyBodies;      ///< compound to be rebuilt
    std::vector<Collider*> dirtyStatics;      ///< static object to be rebuilt
    std::vector<Joint*> joints;               ///< registered joints
    ContactTracker contacts;
    std::array<std::uint32_t, 32> layerMasks;                  ///< bit b of entry a: layers a and b collide
    std::vector<std::uint64_t> ignoredPairs;                   ///< sorted collider-id pair keys
    std::vector<StaticTree> staticTrees;                       ///< ColliderState::tree indexes it
    std::uint64_t treesEpoch = ~std::uint64_t{0};              ///< engine's transformEpoch when the tree versions were taken
    std::unordered_map<const Node*, std::uint32_t> treeIndex;  ///< scratch of listing the trees
    std::uint32_t nextColliderId = 1;
    bool treesStale = true;  ///< registrations or parents changed since the trees were listed
    bool massDirty = false;  ///< a body's mass properties wait to be applied
    bool jointsDirty = false;
    bool depthSorted = true;  ///< bodies are in node-depth order

private:
    void readPoint(btPersistentManifold& manifold, int index);
};

}  // namespace rcsim::platform::detail

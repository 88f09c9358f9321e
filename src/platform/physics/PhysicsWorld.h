#pragma once
// The physics of an engine: engine.addModule<PhysicsWorld>() before creating
// bodies and colliders. Each fixed step (physicsStep, after the fixedUpdate
// pass) it brings Bullet up to date with the scene (new and removed colliders,
// compound parts moved by their nodes, teleports, mass properties), applies
// drag and the accumulated forces, runs exactly one Bullet step of the fixed
// step, writes the bodies' poses to their nodes and then calls the collision
// and trigger callbacks. Outside a fixed step, queries see the scene as the
// nodes are now; inside one (fixedUpdate, callbacks) they see the world as the
// last step left it, so nothing is moved or rebuilt in the middle of the pass.
// A sync looks only at what moved: static colliders are grouped by the root of
// their tree and a tree whose root's transform version is unchanged is skipped.
//
// Layers: a collider's layer is its node's layer (0–31); a layer mask has bit n
// for layer n. Pairs of layers can be kept from colliding; so can two colliders.

#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/EngineModule.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace rcsim::platform {

class Collider;
class Joint;
class Node;
class RigidBody;

namespace detail {
struct BodyState;
struct WorldState;
class ContactTracker;
}  // namespace detail

using LayerMask = std::uint32_t;

class PhysicsWorld final : public EngineModule {
public:
    static constexpr LayerMask kAllLayers = 0xffffffffu;
    /// Every layer but 2 ("ignore ray cast").
    static constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << 2);
    static constexpr float kDefaultBounceThreshold = 2.0f;  ///< m/s

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    std::string_view name() const override { return "PhysicsWorld"; }

    void physicsStep(float dt) override;
    void onNodeDestroyed(Node& node) override;

    Vec3 gravity() const;  ///< m/s²
    /// Refuses (false + log line) a non-finite vector.
    bool setGravity(const Vec3& gravity);
    /// m/s: contacts approaching more slowly than this do not bounce.
    float bounceThreshold() const;
    void setBounceThreshold(float speed);

    /// Closest collider (triggers included) whose layer is in layerMask along the ray from origin in
    /// direction (any length) up to maxDistance (m; infinity: unlimited). A ray that starts inside a
    /// convex collider does not hit that collider. Non-finite input: no hit and a log line.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      LayerMask layerMask = kDefaultRaycastLayers);

    /// Keeps the two colliders from colliding with each other (or lets them again).
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;
    /// Keeps colliders of the two layers from colliding (or lets them again); layers 0–31.
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool isIgnoringLayerCollision(int layerA, int layerB) const;

    /// Brings Bullet up to date with the scene now (queries and physicsStep do it themselves); does
    /// nothing when nothing changed.
    void syncTransforms();

private:
    friend class Collider;
    friend class RigidBody;
    friend class Joint;
    friend class HingeJoint;
    friend class ConfigurableJoint;
    friend class detail::ContactTracker;

    // Registration by the components (see their onEnable / onDisable).
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void forgetCollider(Collider& collider);
    void colliderChanged(Collider& collider);
    void bodySettingsChanged(RigidBody& body);
    void bodyMassChanged(RigidBody& body);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    void jointChanged(Joint& joint);
    void applyGravitySetting(RigidBody& body);
    void applyContinuousSetting(RigidBody& body);

    // Bookkeeping of what the next sync must do.
    void markPending(Collider& collider);
    void markBodyDirty(RigidBody& body);
    void markStaticDirty(Collider& collider);
    void claimColliders(Node& node, const RigidBody& body);
    void unplace(Collider& collider);
    void detachJointsOf(RigidBody& body);

    // Bringing Bullet up to date.
    void syncForQuery();
    bool needsSync() const;
    bool treeMoved(std::uint32_t tree) const;
    void listStaticTrees();
    void refreshStaticTrees();
    void markMassDirty(detail::BodyState& body);
    void resolveOwners();
    void resolveOwner(Collider& collider);
    /// True when the body's depth in the scene changed.
    bool syncBodyPose(RigidBody& body);
    void syncStaticPose(Collider& collider);
    void rebuildDirty();
    void rebuildBody(RigidBody& body);
    void rebuildStatic(Collider& collider);
    void applyMassNumbers(RigidBody& body);
    void applyMassProperties(RigidBody& body);
    void rebuildJoints();
    void makeConstraint(Joint& joint);
    void updateJointFrames(RigidBody& body);

    // The step and the queries.
    void applyDragAndForces(RigidBody& body, float dt);
    void applyJointDrives(float dt);
    void writeBackPoses();
    float rayLength(const Vec3& origin, float maxDistance) const;

    std::unique_ptr<detail::WorldState> state_;
};

}  // namespace rcsim::platform

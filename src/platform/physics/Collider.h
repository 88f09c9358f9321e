#pragma once
// Base of the collision shapes (BoxCollider, SphereCollider, MeshCollider).
// A collider belongs to the nearest running RigidBody on its node or above it
// (its compound shape follows the collider's node every fixed step); without
// one it is static scenery. Its layer is its node's layer. Disabling the
// component, deactivating its node or destroying it takes it out of the world
// and ends its contacts with an exit callback on both sides.
//
// Sizes are in the node's local space: the node's world scale applies
// (a sphere takes the largest axis). A box or sphere added to a node whose
// MeshFilter has a mesh fits the mesh's local bounds; values set explicitly
// afterwards win, and a copy keeps its original's values.

#include "platform/math/Bounds.h"
#include "platform/math/Ray.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace rcsim::platform {

class Mesh;

class PhysicsWorld;
class RigidBody;

namespace detail {
struct ColliderState;
struct Access;
}  // namespace detail

enum class ColliderKind : std::uint8_t { Box, Sphere, ConvexMesh, TriangleMesh };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderKind kind() const { return kind_; }

    bool isTrigger() const { return trigger_; }
    /// A trigger reports overlaps (onTriggerEnter/Stay/Exit) and is passed through.
    void setTrigger(bool trigger);

    const PhysicsMaterial& material() const { return material_; }
    /// Values are checked as in PhysicsMaterial::fromData.
    void setMaterial(const PhysicsMaterial& material);

    /// The body this collider is part of; null while it is static scenery or out of the world.
    RigidBody* attachedRigidBody() const;

    /// World-space bounding box; the default (empty) box while out of the world.
    Bounds bounds() const;

    /// Ray against this collider alone (triggers too); a ray that starts inside it does not hit it.
    /// maxDistance in m; infinity means unlimited.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity()) const;

protected:
    explicit Collider(ColliderKind kind);
    Collider(const Collider& other);
    /// Called by derived setters: rebuilds the shape at the next physics step or query.
    void shapeChanged();
    /// Called once when the collider is added to a node whose MeshFilter has a mesh with vertices. A box or
    /// sphere fits its unset values to the mesh's local bounds; a mesh collider without a mesh takes it.
    virtual void fitToMesh(const Mesh& /*mesh*/) {}
    /// Log line once per collider for refused (non-finite or negative) input.
    void warnOnce(const char* what);
    void setKind(ColliderKind kind);

private:
    friend class PhysicsWorld;
    friend struct detail::Access;

    void awake() final;
    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

    ColliderKind kind_;
    bool trigger_ = false;
    bool warned_ = false;
    PhysicsMaterial material_;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace rcsim::platform

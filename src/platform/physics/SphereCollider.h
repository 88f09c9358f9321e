#pragma once

#include "platform/physics/Collider.h"

namespace rcsim::platform {

/// Sphere around a centre in the node's local space; the largest axis of the node's scale applies. Next to a
/// mesh it starts at the centre of the mesh's bounds with their largest half extent as radius (see Collider).
class SphereCollider final : public Cloneable<SphereCollider, Collider> {
public:
    SphereCollider() : Cloneable(ColliderKind::Sphere) {}

    const Vec3& center() const { return center_; }  ///< m, node-local
    /// Refuses (log line) a non-finite value.
    void setCenter(const Vec3& center);
    float radius() const { return radius_; }  ///< m
    /// Refuses (log line) a negative or non-finite radius.
    void setRadius(float radius);

private:
    void fitToMesh(const Mesh& mesh) override;

    Vec3 center_;
    float radius_ = 0.5f;
    bool centerSet_ = false;  ///< given explicitly or fitted: a fit leaves it alone
    bool radiusSet_ = false;
};

}  // namespace rcsim::platform

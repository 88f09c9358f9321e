#pragma once

#include "platform/physics/Collider.h"

namespace rcsim::platform {

/// Box of a given size around a centre, in the node's local space. Next to a mesh it starts as the mesh's
/// bounding box (see Collider).
class BoxCollider final : public Cloneable<BoxCollider, Collider> {
public:
    BoxCollider() : Cloneable(ColliderKind::Box) {}

    const Vec3& center() const { return center_; }  ///< m, node-local
    /// Refuses (log line) a non-finite value.
    void setCenter(const Vec3& center);
    const Vec3& size() const { return size_; }  ///< m, full edge lengths, node-local
    /// Refuses (log line) a negative or non-finite component.
    void setSize(const Vec3& size);

private:
    void fitToMesh(const Mesh& mesh) override;

    Vec3 center_;
    Vec3 size_ = Vec3::one();
    bool centerSet_ = false;  ///< given explicitly or fitted: a fit leaves it alone
    bool sizeSet_ = false;
};

}  // namespace rcsim::platform

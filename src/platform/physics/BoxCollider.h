#pragma once

#include "platform/physics/Collider.h"

namespace rcsim::platform {

/// Box of a given size around a centre, in the node's local space.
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
    Vec3 center_;
    Vec3 size_ = Vec3::one();
};

}  // namespace rcsim::platform

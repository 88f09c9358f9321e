/*
 * Holds a box's centre and size, refuses bad input, and reports real changes through
 * shapeChanged(); a mesh fit goes through the same setters.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/render/Mesh.h"

namespace rcsim::platform {

void BoxCollider::setCenter(const Vec3& center) {
    if (!mathf::isFinite(center)) return warnOnce("non-finite box centre refused");
    // Set before the equality test, so explicitly choosing the current value still keeps a later
    // fitToMesh() from replacing it.
    centerSet_ = true;
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void BoxCollider::setSize(const Vec3& size) {
    if (!mathf::isFinite(size) || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f)
        return warnOnce("negative or non-finite box size refused");
    sizeSet_ = true;
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider::fitToMesh(const Mesh& mesh) {
    const Bounds& meshBounds = mesh.bounds();
    if (!centerSet_) setCenter(meshBounds.center);
    if (!sizeSet_) setSize(meshBounds.size());
}

}  // namespace rcsim::platform

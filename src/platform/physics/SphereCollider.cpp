/*
 * Setters mark a value as given even when it equals the current one, but call shapeChanged only on
 * a real difference.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

void SphereCollider::setCenter(const Vec3& center) {
    if (!mathf::isFinite(center)) return warnOnce("non-finite sphere centre refused");
    centerSet_ = true;
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    if (!(std::isfinite(radius) && radius >= 0.0f)) return warnOnce("negative or non-finite sphere radius refused");
    radiusSet_ = true;
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

// Going through the setters raises the flags, so a successful fit blocks later ones. Half extents
// (1, 3, 2) give radius 3.
void SphereCollider::fitToMesh(const Mesh& mesh) {
    const Bounds& meshBounds = mesh.bounds();
    if (!centerSet_) setCenter(meshBounds.center);
    const Vec3& half = meshBounds.extents;
    if (!radiusSet_) setRadius(std::max(half.x, std::max(half.y, half.z)));
}

}  // namespace rcsim::platform

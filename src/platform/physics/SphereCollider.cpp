#include "platform/physics/SphereCollider.h"

#include <cmath>

namespace rcsim::platform {

void SphereCollider::setCenter(const Vec3& center) {
    if (!mathf::isFinite(center)) return warnOnce("non-finite sphere centre refused");
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void SphereCollider::setRadius(float radius) {
    if (!(std::isfinite(radius) && radius >= 0.0f)) return warnOnce("negative or non-finite sphere radius refused");
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

}  // namespace rcsim::platform

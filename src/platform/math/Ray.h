#pragma once
// Half-line from an origin along a unit direction.

#include "platform/math/Vec3.h"

namespace rcsim::platform {

class Ray {
public:
    Ray() = default;
    /// direction is normalised; a ~zero one becomes the zero vector (the ray is a point).
    Ray(const Vec3& origin, const Vec3& direction) : origin_(origin), direction_(direction.normalized()) {}

    const Vec3& origin() const { return origin_; }        ///< m
    const Vec3& direction() const { return direction_; }  ///< unit
    void setOrigin(const Vec3& origin) { origin_ = origin; }
    void setDirection(const Vec3& direction) { direction_ = direction.normalized(); }

    /// The point at distance t (m) along the ray.
    Vec3 point(float t) const { return origin_ + direction_ * t; }

private:
    Vec3 origin_;
    Vec3 direction_ = Vec3::forward();
};

}  // namespace rcsim::platform

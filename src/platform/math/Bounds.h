#pragma once
// Axis-aligned box given by centre and half-size (extents). The default box is
// the single point at the origin; encapsulate() grows it.

#include "platform/math/Vec3.h"

namespace rcsim::platform {

struct Mat4;

struct Bounds {
    Vec3 center;   ///< m
    Vec3 extents;  ///< m, half the size; each component >= 0 for a valid box

    Bounds() = default;
    /// Box of the given full size (m) around center (m).
    Bounds(const Vec3& centre, const Vec3& size) : center(centre), extents(size * 0.5f) {}
    static Bounds fromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, max - min}; }

    Vec3 size() const { return extents * 2.0f; }   ///< m
    Vec3 min() const { return center - extents; }  ///< m
    Vec3 max() const { return center + extents; }  ///< m
    void setMinMax(const Vec3& min, const Vec3& max) { *this = fromMinMax(min, max); }

    /// Grows the box to include the point.
    void encapsulate(const Vec3& point) { setMinMax(Vec3::min(min(), point), Vec3::max(max(), point)); }
    void encapsulate(const Bounds& other) { setMinMax(Vec3::min(min(), other.min()), Vec3::max(max(), other.max())); }
    /// Grows the full size by amount (m) on every axis.
    void expand(float amount) { extents += Vec3(amount, amount, amount) * 0.5f; }
    /// Grows the full size by amount (m) per axis.
    void expand(const Vec3& amount) { extents += amount * 0.5f; }

    /// True for points inside or on the faces.
    bool contains(const Vec3& point) const;
    /// True when the boxes overlap or touch.
    bool intersects(const Bounds& other) const;
    /// Box around the 8 corners transformed by m (affine part).
    Bounds transformed(const Mat4& m) const;
};

}  // namespace rcsim::platform

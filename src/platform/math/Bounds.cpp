/*
 * Answers box queries on a centre and half-size form, deriving the corners through min() and max()
 * where comparisons need them.
 */
#include "platform/math/Bounds.h"

#include "platform/math/Mat4.h"

#include <cmath>

namespace rcsim::platform {

// Faces belong to the box; a NaN coordinate is never inside.
bool Bounds::contains(const Vec3& point) const {
    const Vec3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::intersects(const Bounds& other) const {
    const Vec3 lo = min(), hi = max(), otherLo = other.min(), otherHi = other.max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
           hi.z >= otherLo.z;
}

Bounds Bounds::transformed(const Mat4& m) const {
    // The corners' extremes along each world axis: centre moved, extents through |M| (Arvo).
    Bounds result;
    result.center = m.transformPoint(center);
    // Without fabs a quarter turn about z could give negative extents; with it (1, 2, 3) becomes
    // (2, 1, 3).
    for (int row = 0; row < 3; ++row) {
        result.extents[row] =
            std::fabs(m[0][row]) * extents.x + std::fabs(m[1][row]) * extents.y + std::fabs(m[2][row]) * extents.z;
    }
    return result;
}

}  // namespace rcsim::platform

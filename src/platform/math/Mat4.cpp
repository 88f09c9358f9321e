/*
 * Inverts matrices and extracts their scale, with a zero matrix standing in for an unusable
 * inverse.
 */
#include "platform/math/Mat4.h"

#include "platform/io/Log.h"

#include <cmath>

namespace rcsim::platform {

namespace {

bool allFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

Mat4 Mat4::inverse() const {
    const float det = determinant();
    if (det != 0.0f && std::isfinite(det)) {
        const glm::mat4 result = glm::inverse(base());
        // A tiny non-zero determinant can still overflow: 1/1e-40 exceeds the float range.
        if (allFinite(result)) return result;
    }
    Log::warning("Mat4::inverse: singular or non-finite matrix, using the zero matrix");
    return glm::mat4(0.0f);
}

Vec3 Mat4::lossyScale() const {
    const glm::mat4& m = base();
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const float sx = glm::length(c0);
    // The triple product has the determinant's sign. Negating x matches Quat::fromRotationMatrix,
    // which flips the x column.
    const bool mirrored = glm::dot(glm::cross(c0, c1), c2) < 0.0f;
    return {mirrored ? -sx : sx, glm::length(c1), glm::length(c2)};
}

}  // namespace rcsim::platform

/*
 * Extends the scalar finite checks to vectors and quaternions, out of line because the header only
 * forward-declares those types.
 */
#include "platform/math/MathUtil.h"

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace rcsim::platform::mathf {

bool isFinite(const Vec3& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

Vec3 finiteOr(const Vec3& value, float fallback) {
    // Components are replaced separately: (NaN, 2, inf) with fallback 0 gives (0, 2, 0).
    return {finiteOr(value.x, fallback), finiteOr(value.y, fallback), finiteOr(value.z, fallback)};
}

bool isFinite(const Quat& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}

}  // namespace rcsim::platform::mathf

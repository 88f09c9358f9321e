#pragma once
// Conversions between the engine's maths types and Bullet's (same handedness
// conventions: plain component copies).

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <LinearMath/btTransform.h>

namespace rcsim::platform::detail {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBt(const Vec3& position, const Quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}
inline Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat toQuat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline bool isFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace rcsim::platform::detail

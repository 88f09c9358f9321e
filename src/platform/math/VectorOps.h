#pragma once
// The vector operations shared by Vec2, Vec3 and Vec4, written once over
// glm's vector template. Not used directly: call them through Vec2/3/4.

#include "platform/math/MathUtil.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

namespace rcsim::platform::vecops {

template <glm::length_t N>
using Vec = glm::vec<N, float, glm::defaultp>;

template <glm::length_t N>
Vec<N> normalized(const Vec<N>& v) {
    const float length = glm::length(v);
    if (!(length > mathf::kEpsilon)) return Vec<N>(0.0f);
    return v / length;
}

/// Unsigned angle in degrees; 0 when either vector is shorter than kEpsilon.
template <glm::length_t N>
float angle(const Vec<N>& a, const Vec<N>& b) {
    const Vec<N> ua = normalized(a);
    const Vec<N> ub = normalized(b);
    if (glm::dot(ua, ua) == 0.0f || glm::dot(ub, ub) == 0.0f) return 0.0f;
    // Half-angle form keeps precision for tiny and near-180° angles, unlike acos.
    return 2.0f * std::atan2(glm::length(ua - ub), glm::length(ua + ub)) * mathf::kRad2Deg;
}

template <glm::length_t N>
Vec<N> lerp(const Vec<N>& a, const Vec<N>& b, float t) {
    return a + (b - a) * mathf::clamp01(t);
}

template <glm::length_t N>
Vec<N> moveTowards(const Vec<N>& current, const Vec<N>& target, float maxDistanceDelta) {
    const Vec<N> delta = target - current;
    const float distance = glm::length(delta);
    if (distance == 0.0f || distance <= maxDistanceDelta) return target;
    return current + delta / distance * maxDistanceDelta;
}

/// Component of v along onNormal; zero when onNormal is ~zero.
template <glm::length_t N>
Vec<N> project(const Vec<N>& v, const Vec<N>& onNormal) {
    const float sqrLength = glm::dot(onNormal, onNormal);
    if (!(sqrLength > mathf::kEpsilon * mathf::kEpsilon)) return Vec<N>(0.0f);
    return onNormal * (glm::dot(v, onNormal) / sqrLength);
}

template <glm::length_t N>
Vec<N> clampMagnitude(const Vec<N>& v, float maxLength) {
    if (glm::dot(v, v) <= maxLength * maxLength) return v;
    return normalized(v) * maxLength;
}

}  // namespace rcsim::platform::vecops

#pragma once
// 4-component float vector (homogeneous points, matrix columns, colours).
// Derives from glm::vec4, so glm's operators and functions apply; their
// glm::vec4 results convert back implicitly.

#include "platform/math/Vec3.h"
#include "platform/math/VectorOps.h"

#include <glm/vec4.hpp>

namespace rcsim::platform {

struct Vec4 : glm::vec4 {
    Vec4() : glm::vec4(0.0f) {}
    Vec4(float x, float y, float z, float w) : glm::vec4(x, y, z, w) {}
    Vec4(const Vec3& xyz, float w) : glm::vec4(xyz, w) {}
    Vec4(const glm::vec4& v) : glm::vec4(v) {}  // NOLINT(google-explicit-constructor): glm results convert back

    /// Hidden on purpose: glm's length() is the component count; use magnitude().
    static glm::length_t length() = delete;

    float magnitude() const { return glm::length(base()); }
    float sqrMagnitude() const { return glm::dot(base(), base()); }
    /// Unit vector along this one; zero when shorter than mathf::kEpsilon (1e-5).
    Vec4 normalized() const { return vecops::normalized(base()); }
    void normalize() { *this = normalized(); }
    Vec3 xyz() const { return {x, y, z}; }

    static Vec4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vec4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    static float dot(const Vec4& a, const Vec4& b) { return glm::dot(a.base(), b.base()); }
    static float distance(const Vec4& a, const Vec4& b) { return glm::distance(a.base(), b.base()); }
    /// Unsigned angle in degrees [0, 180]; 0 when either vector is ~zero.
    static float angle(const Vec4& a, const Vec4& b) { return vecops::angle(a.base(), b.base()); }
    /// a..b with t clamped to [0, 1].
    static Vec4 lerp(const Vec4& a, const Vec4& b, float t) { return vecops::lerp(a.base(), b.base(), t); }
    static Vec4 lerpUnclamped(const Vec4& a, const Vec4& b, float t) { return a.base() + (b.base() - a.base()) * t; }
    /// Steps at most maxDistanceDelta towards target, never past it.
    static Vec4 moveTowards(const Vec4& current, const Vec4& target, float maxDistanceDelta) {
        return vecops::moveTowards(current.base(), target.base(), maxDistanceDelta);
    }
    /// Component of v along onNormal (any length); zero when onNormal is ~zero.
    static Vec4 project(const Vec4& v, const Vec4& onNormal) { return vecops::project(v.base(), onNormal.base()); }
    static Vec4 projectOnPlane(const Vec4& v, const Vec4& planeNormal) {
        return v.base() - vecops::project(v.base(), planeNormal.base());
    }
    /// Component-wise product.
    static Vec4 scale(const Vec4& a, const Vec4& b) { return a.base() * b.base(); }
    static Vec4 min(const Vec4& a, const Vec4& b) { return glm::min(a.base(), b.base()); }
    static Vec4 max(const Vec4& a, const Vec4& b) { return glm::max(a.base(), b.base()); }
    /// v shortened to maxLength when longer.
    static Vec4 clampMagnitude(const Vec4& v, float maxLength) { return vecops::clampMagnitude(v.base(), maxLength); }

private:
    const glm::vec4& base() const { return *this; }
};

}  // namespace rcsim::platform

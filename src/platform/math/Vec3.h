#pragma once
// 3-component float vector of the left-handed world (x right, y up, z forward).
// Derives from glm::vec3, so glm's operators and functions apply; they return
// glm::vec3, which converts back implicitly.

#include "platform/math/VectorOps.h"

#include <glm/vec3.hpp>

namespace rcsim::platform {

struct Vec3 : glm::vec3 {
    Vec3() : glm::vec3(0.0f) {}
    Vec3(float x, float y, float z) : glm::vec3(x, y, z) {}
    Vec3(const glm::vec3& v) : glm::vec3(v) {}  // NOLINT(google-explicit-constructor): glm results convert back

    /// Hidden on purpose: glm's length() is the component count; use magnitude().
    static glm::length_t length() = delete;

    float magnitude() const { return glm::length(base()); }
    float sqrMagnitude() const { return glm::dot(base(), base()); }
    /// Unit vector along this one; zero when shorter than mathf::kEpsilon (1e-5).
    Vec3 normalized() const { return vecops::normalized(base()); }
    void normalize() { *this = normalized(); }

    static Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
    static Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
    static Vec3 down() { return {0.0f, -1.0f, 0.0f}; }
    static Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static Vec3 back() { return {0.0f, 0.0f, -1.0f}; }
    static Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
    static Vec3 left() { return {-1.0f, 0.0f, 0.0f}; }

    static float dot(const Vec3& a, const Vec3& b) { return glm::dot(a.base(), b.base()); }
    /// Ordinary cross product: cross(right, up) = forward, cross(forward, right) = up.
    static Vec3 cross(const Vec3& a, const Vec3& b) { return glm::cross(a.base(), b.base()); }
    static float distance(const Vec3& a, const Vec3& b) { return glm::distance(a.base(), b.base()); }
    /// Unsigned angle in degrees [0, 180]; 0 when either vector is ~zero.
    static float angle(const Vec3& a, const Vec3& b) { return vecops::angle(a.base(), b.base()); }
    /// Angle in degrees [-180, 180], positive when angleAxis(+angle, axis) turns from towards to
    /// (signedAngle(forward, right, up) = +90).
    static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
        const float unsignedAngle = angle(from, to);
        return dot(axis, cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
    }
    /// a..b with t clamped to [0, 1].
    static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return vecops::lerp(a.base(), b.base(), t); }
    static Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a.base() + (b.base() - a.base()) * t; }
    /// Steps at most maxDistanceDelta (m) towards target, never past it.
    static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
        return vecops::moveTowards(current.base(), target.base(), maxDistanceDelta);
    }
    /// Component of v along onNormal (any length); zero when onNormal is ~zero.
    static Vec3 project(const Vec3& v, const Vec3& onNormal) { return vecops::project(v.base(), onNormal.base()); }
    static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
        return v.base() - vecops::project(v.base(), planeNormal.base());
    }
    /// Component-wise product.
    static Vec3 scale(const Vec3& a, const Vec3& b) { return a.base() * b.base(); }
    static Vec3 min(const Vec3& a, const Vec3& b) { return glm::min(a.base(), b.base()); }
    static Vec3 max(const Vec3& a, const Vec3& b) { return glm::max(a.base(), b.base()); }
    /// v shortened to maxLength when longer.
    static Vec3 clampMagnitude(const Vec3& v, float maxLength) { return vecops::clampMagnitude(v.base(), maxLength); }

private:
    const glm::vec3& base() const { return *this; }
};

}  // namespace rcsim::platform

#pragma once
// 2-component float vector (screen and UI space: x right, y up). Derives from
// glm::vec2, so glm's operators and functions apply; their glm::vec2 results
// convert back implicitly.

#include "platform/math/VectorOps.h"

#include <glm/vec2.hpp>

namespace rcsim::platform {

struct Vec2 : glm::vec2 {
    Vec2() : glm::vec2(0.0f) {}
    Vec2(float x, float y) : glm::vec2(x, y) {}
    Vec2(const glm::vec2& v) : glm::vec2(v) {}  // NOLINT(google-explicit-constructor): glm results convert back

    /// Hidden on purpose: glm's length() is the component count; use magnitude().
    static glm::length_t length() = delete;

    float magnitude() const { return glm::length(base()); }
    float sqrMagnitude() const { return glm::dot(base(), base()); }
    /// Unit vector along this one; zero when shorter than mathf::kEpsilon (1e-5).
    Vec2 normalized() const { return vecops::normalized(base()); }
    void normalize() { *this = normalized(); }

    static Vec2 zero() { return {0.0f, 0.0f}; }
    static Vec2 one() { return {1.0f, 1.0f}; }
    static Vec2 up() { return {0.0f, 1.0f}; }
    static Vec2 down() { return {0.0f, -1.0f}; }
    static Vec2 right() { return {1.0f, 0.0f}; }
    static Vec2 left() { return {-1.0f, 0.0f}; }

    static float dot(const Vec2& a, const Vec2& b) { return glm::dot(a.base(), b.base()); }
    static float distance(const Vec2& a, const Vec2& b) { return glm::distance(a.base(), b.base()); }
    /// Unsigned angle in degrees [0, 180]; 0 when either vector is ~zero.
    static float angle(const Vec2& a, const Vec2& b) { return vecops::angle(a.base(), b.base()); }
    /// a..b with t clamped to [0, 1].
    static Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return vecops::lerp(a.base(), b.base(), t); }
    static Vec2 lerpUnclamped(const Vec2& a, const Vec2& b, float t) { return a.base() + (b.base() - a.base()) * t; }
    /// Steps at most maxDistanceDelta towards target, never past it.
    static Vec2 moveTowards(const Vec2& current, const Vec2& target, float maxDistanceDelta) {
        return vecops::moveTowards(current.base(), target.base(), maxDistanceDelta);
    }
    /// Component of v along onNormal (any length); zero when onNormal is ~zero.
    static Vec2 project(const Vec2& v, const Vec2& onNormal) { return vecops::project(v.base(), onNormal.base()); }
    static Vec2 projectOnPlane(const Vec2& v, const Vec2& planeNormal) {
        return v.base() - vecops::project(v.base(), planeNormal.base());
    }
    /// Component-wise product.
    static Vec2 scale(const Vec2& a, const Vec2& b) { return a.base() * b.base(); }
    static Vec2 min(const Vec2& a, const Vec2& b) { return glm::min(a.base(), b.base()); }
    static Vec2 max(const Vec2& a, const Vec2& b) { return glm::max(a.base(), b.base()); }
    /// v shortened to maxLength when longer.
    static Vec2 clampMagnitude(const Vec2& v, float maxLength) { return vecops::clampMagnitude(v.base(), maxLength); }

private:
    const glm::vec2& base() const { return *this; }
};

}  // namespace rcsim::platform

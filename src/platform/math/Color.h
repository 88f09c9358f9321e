#pragma once
// Linear RGBA colour, each channel nominally 0..1 (not clamped: HDR values and
// arithmetic overshoot are kept until conversion to 8 bits).

#include "platform/math/Vec4.h"

#include <array>
#include <cstdint>

namespace rcsim::platform {

struct Color {
    float r = 0.0f;  ///< 0..1
    float g = 0.0f;  ///< 0..1
    float b = 0.0f;  ///< 0..1
    float a = 0.0f;  ///< 0..1, 1 = opaque

    /// Transparent black.
    Color() = default;
    Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    explicit Color(const Vec4& rgba) : r(rgba.x), g(rgba.y), b(rgba.z), a(rgba.w) {}

    static Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    /// The engine's yellow, slightly warm: (1, 0.92, 0.016).
    static Color yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
    static Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Color grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    /// a..b per channel with t clamped to [0, 1].
    static Color lerp(const Color& a, const Color& b, float t);

    /// Channels clamped to 0..1 and rounded to 0..255, in r, g, b, a order; NaN gives 0.
    std::array<std::uint8_t, 4> toRgba8() const;
    static Color fromRgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

    Vec4 toVec4() const { return {r, g, b, a}; }

    bool operator==(const Color&) const = default;
};

/// Channel-wise product (tinting).
inline Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
inline Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
inline Color operator*(float s, const Color& c) {
    return c * s;
}
inline Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}

}  // namespace rcsim::platform

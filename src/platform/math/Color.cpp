/*
 * Blends float colours and converts them to and from bytes; overshooting channels survive the
 * blend and are cut only on the way to bytes.
 */
#include "platform/math/Color.h"

#include "platform/math/MathUtil.h"

#include <cmath>

namespace rcsim::platform {

namespace {

std::uint8_t toByte(float channel) {
    // NaN passes through clamp01, since both its comparisons are false, and lround has no defined
    // result for it. 0.5 gives 127.5, rounded to 128.
    if (std::isnan(channel)) return 0;
    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(channel) * 255.0f));
}

}  // namespace

Color Color::lerp(const Color& a, const Color& b, float t) {
    t = mathf::clamp01(t);
    return {mathf::lerpUnclamped(a.r, b.r, t), mathf::lerpUnclamped(a.g, b.g, t), mathf::lerpUnclamped(a.b, b.b, t),
            mathf::lerpUnclamped(a.a, b.a, t)};
}

std::array<std::uint8_t, 4> Color::toRgba8() const {
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

Color Color::fromRgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    constexpr float kScale = 1.0f / 255.0f;
    return {r * kScale, g * kScale, b * kScale, a * kScale};
}

}  // namespace rcsim::platform

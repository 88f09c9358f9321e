#pragma once
// One 8-bit-per-channel RGBA pixel, the layout of RGBA32 texture data.

#include "platform/math/Color.h"

#include <cstdint>

namespace rcsim::platform {

struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;  ///< 255 = opaque

    /// Channels clamped to 0..1 and rounded to 0..255.
    static Rgba8 fromColor(const Color& color) {
        const auto bytes = color.toRgba8();
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    Color toColor() const { return Color::fromRgba8(r, g, b, a); }

    bool operator==(const Rgba8&) const = default;
};

static_assert(sizeof(Rgba8) == 4, "Rgba8 must match the RGBA32 byte layout");

}  // namespace rcsim::platform

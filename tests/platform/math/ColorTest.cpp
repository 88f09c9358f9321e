/*
 * Checks float colours against their 8-bit form and the arithmetic on them. Conversion to bytes
 * clamps and rounds, while the operators work on the raw channels, alpha included, and may leave
 * the 0..1 range.
 */
#include "platform/math/Color.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace pf = rcsim::platform;
using pf::Color;
using Rgba8 = std::array<std::uint8_t, 4>;

TEST(Color, ToRgba8RoundsClampsAndRejectsNaN) {
    struct Row {
        Color input;
        Rgba8 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {{0, 0.5f, 1, 1}, {0, 128, 255, 255}},            // 127.5 rounds up
        {{0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},  // exact multiples of 1/255
        {{1.5f, -0.2f, 2, -1}, {255, 0, 255, 0}},         // out of range clamps
        {{nan, 1, 1, 1}, {0, 255, 255, 255}},             // NaN becomes 0, not UB
    };
    // Traced for 0.5: 0.5 * 255 = 127.5, which must give 128; truncation would give 127.
    for (const Row& row : rows) EXPECT_EQ(row.input.toRgba8(), row.expected);
}

TEST(Color, Rgba8RoundTripsEveryByte) {
    // Blue stays 0 while the other channels carry v, so a mix-up between blue and its neighbours
    // would show.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        EXPECT_EQ(Color::fromRgba8(b, b, 0, b).toRgba8(), (Rgba8{b, b, 0, b})) << v;
    }
    EXPECT_EQ(Color::fromRgba8(0, 0, 0).a, 1.0f);  // alpha defaults to opaque
}

TEST(Color, ArithmeticAndLerp) {
    EXPECT_EQ(Color(0.5f, 1, 0.25f, 1) * Color::grey(), Color(0.25f, 0.5f, 0.125f, 1));  // per channel
    // The scalar also multiplies alpha: 0.5 * 2 = 1.
    EXPECT_EQ(Color(0.25f, 0.5f, 0.125f, 0.5f) * 2.0f, Color(0.5f, 1, 0.25f, 1));
    EXPECT_EQ(2.0f * Color(0.25f, 0.5f, 0.125f, 0.5f), Color(0.5f, 1, 0.25f, 1));
    // Sums are not clamped: the two opaque alphas add up to 2.
    EXPECT_EQ(Color::red() + Color::blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // Here t = 3 acts as 1; without the clamp the channels would reach 3.
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 3), Color::white());  // clamped
    const pf::Vec4 v = Color(0.1f, 0.2f, 0.3f, 0.4f).toVec4();
    EXPECT_EQ(Color(v), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color().a, 0.0f);  // default is clear
}

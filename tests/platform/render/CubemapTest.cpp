/*
 * Checks that writing one cubemap face leaves the others alone, and that bad sizes, pixel counts
 * and coordinates are refused with a log line.
 */
#include "platform/render/Cubemap.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;

TEST(Cubemap, FacesAreSeparateSquares) {
    auto cube = pf::Cubemap::create(2);
    ASSERT_NE(cube, nullptr);
    // Four pixels fill one 2 × 2 face exactly.
    const std::vector<pf::Rgba8> sky(4, pf::Rgba8{10, 20, 30, 255});
    ASSERT_TRUE(cube->setPixels32(pf::CubemapFace::PositiveY, sky));
    ASSERT_TRUE(cube->setPixel(pf::CubemapFace::NegativeZ, 1, 0, pf::Color::red()));
    EXPECT_EQ(cube->getPixels32(pf::CubemapFace::PositiveY), sky);
    EXPECT_EQ(cube->getPixels32(pf::CubemapFace::NegativeY), std::vector<pf::Rgba8>(4));
    EXPECT_EQ(cube->getPixel(pf::CubemapFace::NegativeZ, 1, 0), pf::Color::red());
    EXPECT_EQ(cube->getPixel(pf::CubemapFace::NegativeZ, 9, -3), pf::Color::red());  // clamped to (1, 0)
    EXPECT_EQ(cube->getPixel(pf::CubemapFace::PositiveZ, 1, 0), pf::Color());
}

TEST(Cubemap, BadSizesAndCountsAreRefused) {
    pf::LogCapture log;
    EXPECT_EQ(pf::Cubemap::create(0), nullptr);
    EXPECT_EQ(pf::Cubemap::create(pf::Cubemap::kMaxSize + 1), nullptr);
    auto cube = pf::Cubemap::create(2);
    EXPECT_FALSE(cube->setPixels32(pf::CubemapFace::PositiveX, std::vector<pf::Rgba8>(3)));
    // Writes are strict where reads clamp: x = 2 is just past the last column and is refused.
    EXPECT_FALSE(cube->setPixel(pf::CubemapFace::PositiveX, 2, 0, pf::Color::red()));
    // One line for each of the four refusals: two failed creates and two failed writes.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(cube->getPixels32(pf::CubemapFace::PositiveX), std::vector<pf::Rgba8>(4));
}

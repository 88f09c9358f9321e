#include "platform/render/Texture2D.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;

TEST(Texture2D, SizeGuards) {
    struct Row {
        int width, height;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {1, 1, true},  {16384, 1, true}, {1, 16384, true},  {0, 4, false},
        {4, 0, false}, {-2, 4, false},   {16385, 1, false}, {1, 16385, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        pf::LogCapture log;
        const auto texture = pf::Texture2D::create(row.width, row.height);
        EXPECT_EQ(texture != nullptr, row.accepted);
        EXPECT_EQ(log.contains("refused"), !row.accepted);
    }
}

TEST(Texture2D, MipChainSizes) {
    struct Row {
        int width, height;
        pf::TextureFormat format;
        int mips;
        std::size_t lastLevelBytes;
    };
    const std::vector<Row> rows = {
        {256, 64, pf::TextureFormat::RGBA32, 9, 4},  // 256 → 1 wide, height stops at 1
        {5, 3, pf::TextureFormat::RGBA32, 3, 4},     // 5×3, 2×1, 1×1
        {1, 1, pf::TextureFormat::RGBA32, 1, 4},
        {8, 8, pf::TextureFormat::DXT5, 4, 16},  // a 1×1 level is still one whole block
    };
    for (const Row& row : rows) {
        auto texture = pf::Texture2D::create(row.width, row.height, row.format, true);
        ASSERT_EQ(texture->mipmapCount(), row.mips);
        EXPECT_EQ(texture->mipWidth(row.mips - 1), 1);
        EXPECT_EQ(texture->mipHeight(row.mips - 1), 1);
        EXPECT_EQ(texture->rawData(row.mips - 1).size(), row.lastLevelBytes);
    }
}

TEST(Texture2D, ApplyBuildsMipsWithABoxFilter) {
    auto texture = pf::Texture2D::create(4, 2, pf::TextureFormat::RGBA32, true);
    ASSERT_EQ(texture->mipmapCount(), 3);
    // Left 2×2 square: two black, two white pixels; right square: all (10, 20, 30, 40) but one (11, 21, 31, 41).
    const pf::Rgba8 black{0, 0, 0, 255}, white{255, 255, 255, 255}, dim{10, 20, 30, 40}, dim1{11, 21, 31, 41};
    ASSERT_TRUE(texture->setPixels32(std::vector<pf::Rgba8>{black, white, dim, dim, white, black, dim, dim1}));
    texture->markUploaded();
    texture->apply();
    EXPECT_TRUE(texture->needsUpload());
    const auto mip1 = texture->rawData(1);
    // (0 + 255 + 255 + 0) / 4 = 127.5 rounds up; (3·10 + 11) / 4 = 10.25 rounds down.
    EXPECT_EQ(std::vector<std::uint8_t>(mip1.begin(), mip1.end()),
              (std::vector<std::uint8_t>{128, 128, 128, 255, 10, 20, 30, 40}));
    // 2×1 → 1×1: the lone row counts twice.
    const auto mip2 = texture->rawData(2);
    EXPECT_EQ(std::vector<std::uint8_t>(mip2.begin(), mip2.end()), (std::vector<std::uint8_t>{69, 74, 79, 148}));
}

TEST(Texture2D, GetPixelWrapsOutsideCoordinates) {
    auto texture = pf::Texture2D::create(3, 2);
    std::vector<pf::Rgba8> pixels;
    for (std::uint8_t i = 0; i < 6; ++i) pixels.push_back({i, 0, 0, 255});
    ASSERT_TRUE(texture->setPixels32(pixels));
    struct Row {
        pf::TextureWrapMode mode;
        int x, y;
        std::uint8_t expected;  // red channel = index y·3 + x of the pixel read
    };
    const std::vector<Row> rows = {
        {pf::TextureWrapMode::Repeat, 2, 1, 5},   // inside: row 1 is the upper row
        {pf::TextureWrapMode::Repeat, -1, 0, 2},  // wraps to the last column
        {pf::TextureWrapMode::Repeat, 4, 3, 4},
        {pf::TextureWrapMode::Clamp, -5, 7, 3},
        {pf::TextureWrapMode::Clamp, 9, -1, 2},
        {pf::TextureWrapMode::Mirror, -1, 0, 0},  // mirror repeats the edge pixel
        {pf::TextureWrapMode::Mirror, 3, 2, 5},
        {pf::TextureWrapMode::Mirror, 6, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.mode) << " " << row.x << "," << row.y);
        texture->setWrapMode(row.mode);
        EXPECT_EQ(pf::Rgba8::fromColor(texture->getPixel(row.x, row.y)).r, row.expected);
    }
}

TEST(Texture2D, WritesAreRefusedWhereTheyCannotApply) {
    auto rgba = pf::Texture2D::create(2, 2);
    auto dxt = pf::Texture2D::create(4, 4, pf::TextureFormat::DXT1);
    pf::LogCapture log;
    EXPECT_FALSE(rgba->setPixel(2, 0, pf::Color::red()));
    EXPECT_FALSE(rgba->setPixel(0, -1, pf::Color::red()));
    EXPECT_FALSE(rgba->setPixels32(std::vector<pf::Rgba8>(3)));
    EXPECT_FALSE(dxt->setPixel(0, 0, pf::Color::red()));
    EXPECT_FALSE(dxt->setPixels32(std::vector<pf::Rgba8>(16)));
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(rgba->getPixels32(), std::vector<pf::Rgba8>(4));
    ASSERT_TRUE(rgba->setPixel(1, 1, pf::Color::red()));
    EXPECT_EQ(rgba->getPixels32()[3], (pf::Rgba8{255, 0, 0, 255}));
}

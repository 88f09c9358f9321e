#include "platform/render/DxtDecoder.h"

#include "platform/io/Log.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pf = rcsim::platform;

namespace {

// RGB565 end points.
constexpr std::uint16_t kRed565 = 0xF800;
constexpr std::uint16_t kBlue565 = 0x001F;
constexpr std::uint16_t kGreen565 = 0x07E0;
constexpr std::uint16_t kWhite565 = 0xFFFF;

/// Index byte for one block row whose four pixels use indices 0, 1, 2, 3 from left to right.
constexpr std::uint8_t kIndices0123 = 0b11'10'01'00;

std::array<std::uint8_t, 8> colorBlock(std::uint16_t c0, std::uint16_t c1, std::uint8_t rowIndices) {
    return {static_cast<std::uint8_t>(c0 & 0xff),
            static_cast<std::uint8_t>(c0 >> 8),
            static_cast<std::uint8_t>(c1 & 0xff),
            static_cast<std::uint8_t>(c1 >> 8),
            rowIndices,
            rowIndices,
            rowIndices,
            rowIndices};
}

/// DXT5 block whose pixel i uses alpha index i % 8, over a colour block.
std::array<std::uint8_t, 16> dxt5Block(std::uint8_t a0, std::uint8_t a1, const std::array<std::uint8_t, 8>& color) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint64_t>(i % 8) << (3 * i);
    std::array<std::uint8_t, 16> block{a0, a1};
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (int i = 0; i < 8; ++i) block[8 + i] = color[i];
    return block;
}

}  // namespace

TEST(DxtDecoder, Dxt1PaletteInBothModes) {
    struct Row {
        const char* what;
        std::uint16_t c0, c1;
        std::array<pf::Rgba8, 4> expected;  // pixels 0..3 of the first row: indices 0..3
    };
    const std::vector<Row> rows = {
        // c0 > c1: four colours, 2/3 and 1/3 of the way: 2·255/3 = 170, 255/3 = 85.
        {"four colours",
         kRed565,
         kBlue565,
         {{{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}}},
        // c0 < c1: three colours (midpoint 255/2 rounds to 128) and transparent black.
        {"transparent", kBlue565, kRed565, {{{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}}}},
        // c0 == c1 also takes the transparent mode.
        {"equal end points",
         kGreen565,
         kGreen565,
         {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto block = colorBlock(row.c0, row.c1, kIndices0123);
        const auto pixels = pf::DxtDecoder::decodeDxt1Block(block);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixels[i], row.expected[i]) << "pixel " << i;
            EXPECT_EQ(pixels[12 + i], row.expected[i]) << "last row, pixel " << i;
        }
    }
}

TEST(DxtDecoder, Dxt5AlphaInBothModes) {
    struct Row {
        const char* what;
        std::uint8_t a0, a1;
        std::array<std::uint8_t, 8> expected;  // alpha of indices 0..7
    };
    const std::vector<Row> rows = {
        // a0 > a1: six interpolated values (7 − i)·255/7 for i = 1..6, rounded.
        {"eight alphas", 255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        // a0 <= a1: four interpolated values i·255/5, then 0 and 255.
        {"six alphas", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"six alphas, narrow", 100, 110, {100, 110, 102, 104, 106, 108, 0, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The colour block has c0 < c1 but DXT5 still uses four opaque colours.
        const auto block = dxt5Block(row.a0, row.a1, colorBlock(kBlue565, kRed565, kIndices0123));
        const auto pixels = pf::DxtDecoder::decodeDxt5Block(block);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i].a, row.expected[i % 8]) << "pixel " << i;
        EXPECT_EQ(pixels[3].r, 170);  // 1/3 blue + 2/3 red, not transparent black
        EXPECT_EQ(pixels[3].b, 85);
    }
}

TEST(DxtDecoder, PartialEdgeBlocksOfA6x6Image) {
    // 2 × 2 blocks, each one solid colour: bottom-left red, bottom-right green, top-left blue, top-right white.
    const std::array<std::uint16_t, 4> colours = {kRed565, kGreen565, kBlue565, kWhite565};
    std::vector<std::uint8_t> data;
    for (const std::uint16_t c : colours) {
        const auto block = colorBlock(c, 0, 0);  // c0 > c1, every index 0
        data.insert(data.end(), block.begin(), block.end());
    }
    ASSERT_EQ(data.size(), pf::imageByteSize(pf::TextureFormat::DXT1, 6, 6));
    data.shrink_to_fit();  // exact allocation: an over-read trips the address sanitizer
    std::vector<pf::Rgba8> pixels(36);
    ASSERT_TRUE(pf::DxtDecoder::decodeImage(pf::TextureFormat::DXT1, 6, 6, data, pixels));
    const pf::Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(pixels[0 * 6 + 0], red);
    EXPECT_EQ(pixels[3 * 6 + 3], red);
    EXPECT_EQ(pixels[0 * 6 + 4], green);
    EXPECT_EQ(pixels[3 * 6 + 5], green);
    EXPECT_EQ(pixels[4 * 6 + 0], blue);
    EXPECT_EQ(pixels[5 * 6 + 3], blue);
    EXPECT_EQ(pixels[5 * 6 + 5], white);

    // The same through a texture: on-demand block decoding and whole-image decoding agree.
    auto texture = pf::Texture2D::create(6, 6, pf::TextureFormat::DXT1);
    ASSERT_TRUE(texture->loadRawTextureData(data));
    EXPECT_EQ(pf::Rgba8::fromColor(texture->getPixel(5, 4)), white);
    EXPECT_EQ(pf::Rgba8::fromColor(texture->getPixel(4, 1)), green);
    EXPECT_EQ(texture->getPixels32(), pixels);
    ASSERT_TRUE(texture->decodeToRgba32());
    EXPECT_EQ(texture->format(), pf::TextureFormat::RGBA32);
    EXPECT_EQ(texture->getPixels32(), pixels);
}

TEST(DxtDecoder, ShortDataIsRefused) {
    struct Row {
        pf::TextureFormat format;
        int width, height;
        std::size_t bytes;
    };
    const std::vector<Row> rows = {
        {pf::TextureFormat::DXT1, 6, 6, 31},  // one byte short of 4 blocks
        {pf::TextureFormat::DXT5, 4, 4, 15},  // one byte short of 1 block
        {pf::TextureFormat::DXT5, 5, 1, 16},  // 5 pixels wide needs 2 blocks
    };
    for (const Row& row : rows) {
        const std::vector<std::uint8_t> data(row.bytes);
        std::vector<pf::Rgba8> pixels(static_cast<std::size_t>(row.width * row.height));
        pf::LogCapture log;
        EXPECT_FALSE(pf::DxtDecoder::decodeImage(row.format, row.width, row.height, data, pixels));
        EXPECT_TRUE(log.contains("needs"));
        auto texture = pf::Texture2D::create(row.width, row.height, row.format);
        EXPECT_FALSE(texture->loadRawTextureData(data));
    }
}

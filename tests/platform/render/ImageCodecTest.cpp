/*
 * Checks PNG encoding, image decoding and the refusal of bad or oversized input. The helpers build
 * the inputs in memory: a small gradient texture, a JPEG written by stb, and a bare PNG header
 * with any declared size. Valid images go from texture to bytes and back and must match pixel for
 * pixel, while damaged ones must give null and a log line.
 */
#include "platform/render/ImageCodec.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pf = rcsim::platform;

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;

/// Every pixel distinct: r = x, g = y, b and a fixed.
std::shared_ptr<pf::Texture2D> gradient() {
    auto texture = pf::Texture2D::create(kWidth, kHeight);
    // The largest values are 4 · 50 = 200 and 2 · 100 = 200, so both channels fit a byte without
    // wrapping.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            texture->setPixel(
                x, y,
                pf::Color::fromRgba8(static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100), 7, 200));
    }
    return texture;
}

// Write callback for stb, which may deliver the file in several pieces, so each piece is appended.
// The context must point to the byte vector that collects them.
void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

std::vector<std::uint8_t> jpegBytes() {
    std::vector<std::uint8_t> rgb(64 * 64 * 3);
    // The cast wraps at 256 (i = 37 gives 259, stored as 3), so the picture varies from pixel to
    // pixel.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> jpeg;
    // The ASSERT macros return without a value and would not compile in a function that returns a
    // vector.
    EXPECT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, 64, 64, 3, rgb.data(), 90));
    return jpeg;
}

// PNG stores its numbers with the highest byte first: 16000 becomes 00 00 3E 80.
void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

/// PNG signature and an IHDR chunk only (no image data), declaring width × height RGBA8.
std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Length of the IHDR data: 4 bytes of width, 4 of height and the 5 single-byte fields below.
    putBigEndian32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    putBigEndian32(png, width);
    putBigEndian32(png, height);
    // Bit depth 8, colour type 6 (RGBA), then the standard compression, filter and no interlacing.
    png.insert(png.end(), {8, 6, 0, 0, 0});
    putBigEndian32(png, 0);  // CRC, not checked by the decoder
    return png;
}

}  // namespace

TEST(ImageCodec, RoundTripKeepsOrientation) {
    const auto original = gradient();
    const auto png = pf::ImageCodec::encodePng(*original);
    ASSERT_TRUE(png.has_value());

    // In the file the top row comes first: its first pixel is the texture's top-left (0, h − 1).
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels, so file[0] to file[3] are the first pixel.
    stbi_uc* file = stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &width, &height, &channels, 4);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_EQ(file[0], 0);    // x = 0
    EXPECT_EQ(file[1], 200);  // y = 2
    // stb allocated this buffer, so stb has to release it.
    stbi_image_free(file);

    const auto decoded = pf::ImageCodec::decode(*png, "gradient");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->name(), "gradient");
    // PNG is lossless, so the pixels must be equal and not merely close.
    EXPECT_EQ(decoded->getPixels32(), original->getPixels32());
    EXPECT_EQ(pf::Rgba8::fromColor(decoded->getPixel(0, 0)), (pf::Rgba8{0, 0, 7, 200}));
    EXPECT_EQ(pf::Rgba8::fromColor(decoded->getPixel(kWidth - 1, kHeight - 1)), (pf::Rgba8{200, 200, 7, 200}));
}

TEST(ImageCodec, WritePngReplacesTheFile) {
    rcsim::test::TempDir dir;
    // The file already has content, so the write must replace it and not append to it.
    const auto file = dir.write("shot.png", "old");
    const auto original = gradient();
    ASSERT_TRUE(pf::ImageCodec::writePng(file, *original));
    const auto bytes = pf::FileIO::readBytes(file);
    ASSERT_TRUE(bytes.has_value());
    const auto decoded = pf::ImageCodec::decode(*bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getPixels32(), original->getPixels32());
}

TEST(ImageCodec, BadImagesGiveNullWithALogLine) {
    const auto png = pf::ImageCodec::encodePng(*gradient()).value();
    const auto jpeg = jpegBytes();
    ASSERT_NE(pf::ImageCodec::decode(jpeg), nullptr);  // the whole JPEG is fine

    std::vector<std::uint8_t> scrambled = png;
    // The signature (8 bytes) and the IHDR chunk (25) end at byte 33, and the closing IEND chunk
    // takes the last 12. All of them stay intact, so the header still reads correctly and the
    // failure has to come from the data after it.
    for (std::size_t i = 40; i < scrambled.size() - 12; ++i) scrambled[i] ^= 0x5a;  // image data garbled
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png with garbled data", scrambled},
        {"png cut after the header", {png.begin(), png.begin() + 40}},
        {"jpeg cut in half", {jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)}},
        {"jpeg without its end", {jpeg.begin(), jpeg.end() - 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::LogCapture log;
        EXPECT_EQ(pf::ImageCodec::decode(row.bytes, "bad"), nullptr);
        // Exactly one line per bad image, whichever stage of decoding failed.
        EXPECT_EQ(log.count("ImageCodec"), 1);
    }
}

TEST(ImageCodec, DeclaredSizeAboveTheCapIsRefusedBeforeDecoding) {
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Limit for the longer side, inclusive: the 5 × 3 image is refused at 4 and accepted at 5.
        int maxSide;
        bool accepted;
    };
    const auto png = pf::ImageCodec::encodePng(*gradient()).value();
    const std::vector<Row> rows = {
        // 16000² RGBA is just under stb's own 1 GiB limit: only our cap stops it.
        {"huge header", pngHeaderOnly(16000, 16000), pf::ImageCodec::kDefaultMaxSide, false},
        {"tall header", pngHeaderOnly(1, pf::ImageCodec::kDefaultMaxSide + 1), pf::ImageCodec::kDefaultMaxSide, false},
        {"real image above a lower cap", png, kWidth - 1, false},
        {"real image at the cap", png, kWidth, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::LogCapture log;
        EXPECT_EQ(pf::ImageCodec::decode(row.bytes, "big", row.maxSide) != nullptr, row.accepted);
        // The message matters as much as the null result: the header-only files hold no image data
        // and would fail to decode anyway, so only this line shows that the size check came first.
        EXPECT_EQ(log.contains("exceeds the limit"), !row.accepted);
    }
}

TEST(ImageCodec, EncodeRefusesAMismatchedPixelCount) {
    pf::LogCapture log;
    // 2 × 3 needs six pixels and gets five. The next call has a matching count of zero, but an
    // empty image is refused as well.
    EXPECT_FALSE(pf::ImageCodec::encodePng(std::vector<pf::Rgba8>(5), 2, 3).has_value());
    EXPECT_FALSE(pf::ImageCodec::encodePng(std::vector<pf::Rgba8>{}, 0, 0).has_value());
    EXPECT_EQ(log.count("cannot encode"), 2);
}

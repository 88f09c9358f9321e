/*
 * Feeds MyTextureLoader small images built in memory or in a temporary folder and checks both the
 * decoded texture and the way each fault surfaces. The tga and dds helpers write only the header
 * bytes these tests need and leave the rest zero, so a row can spoil one property at a time. The
 * failure contracts differ: LoadTGA throws std::runtime_error, LoadDDSManual logs and returns a
 * placeholder, and LoadTexture returns null for an unsupported extension or an absent file.
 */
#include "modelfiles/MyTextureLoader.h"

#include "support/TempDir.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <algorithm>
#include <vector>

namespace rcsim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Width and height go in as 16-bit little-endian values, so -5 is stored as the bytes FB FF. The
// pixel bytes follow the 18-byte header unchecked, which lets a caller declare a size that its
// data does not match.
Bytes tga(int width, int height, int depth, const Bytes& pixels) {
    constexpr std::size_t kHeader = 18;
    Bytes bytes(kHeader + pixels.size(), 0);
    bytes[2] = 2;  // uncompressed true colour
    bytes[12] = static_cast<std::uint8_t>(width & 0xff);
    bytes[13] = static_cast<std::uint8_t>((width >> 8) & 0xff);
    bytes[14] = static_cast<std::uint8_t>(height & 0xff);
    bytes[15] = static_cast<std::uint8_t>((height >> 8) & 0xff);
    bytes[16] = static_cast<std::uint8_t>(depth);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + kHeader);
    return bytes;
}

// The 128 bytes are the 4-byte magic, left zero here, plus a header whose own size field holds
// 124. Height comes before width, the reverse of the TGA helper.
Bytes dds(int width, int height, char formatDigit, std::size_t dataBytes) {
    Bytes bytes(128 + dataBytes, 0);
    bytes[4] = 124;
    bytes[12] = static_cast<std::uint8_t>(height & 0xff);
    bytes[13] = static_cast<std::uint8_t>((height >> 8) & 0xff);
    bytes[16] = static_cast<std::uint8_t>(width & 0xff);
    bytes[17] = static_cast<std::uint8_t>((width >> 8) & 0xff);
    bytes[84] = 'D';
    bytes[85] = 'X';
    bytes[86] = 'T';
    bytes[87] = static_cast<std::uint8_t>(formatDigit);
    return bytes;
}

TEST(MyTextureLoader, TgaPixelLayouts) {
    struct Row {
        const char* what;
        Bytes file;
        std::vector<pf::Rgba8> pixels;
    };
    // Unequal channel values expose a swapped order: file bytes 10 20 30 40 (hex) must come out as
    // red 48, green 32, blue 16, alpha 64. Files without alpha get 255.
    const std::vector<Row> rows = {
        {"24-bit B G R", tga(2, 1, 24, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}), {{255, 0, 0, 255}, {0, 255, 0, 255}}},
        {"32-bit B G R A", tga(1, 1, 32, {0x10, 0x20, 0x30, 0x40}), {{48, 32, 16, 64}}},
        {"first pixel bottom-left", tga(1, 2, 24, {1, 2, 3, 4, 5, 6}), {{3, 2, 1, 255}, {6, 5, 4, 255}}},
    };
    for (const Row& row : rows) {
        const auto texture = MyTextureLoader::LoadTGA(row.file);
        ASSERT_NE(texture, nullptr) << row.what;
        EXPECT_EQ(texture->getPixels32(), row.pixels) << row.what;
    }
}

TEST(MyTextureLoader, TgaHeadersRejectedBeforeAnyAllocation) {
    struct Row {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The message tells which check fired. The 30000 x 30000 row carries no pixels yet must report
    // a bad size, so the size is judged before the data length. A zero height needs no pixel
    // bytes, so a length check alone would let it through.
    const std::vector<Row> rows = {
        {"depth 16", tga(1, 1, 16, {0, 0}), "TGA texture had non 32/24 bit depth."},
        {"shorter than its header", Bytes(10, 0), "TGA texture is shorter than its header"},
        {"pixels cut short", tga(4, 4, 32, Bytes(10, 0)), "TGA texture is cut short"},
        {"huge declared size", tga(30000, 30000, 32, {}), "TGA texture has a bad size"},
        {"negative width", tga(-5, 2, 24, Bytes(30, 0)), "TGA texture has a bad size"},
        {"zero height", tga(5, 0, 24, {}), "TGA texture has a bad size"},
    };
    for (const Row& row : rows) {
        try {
            MyTextureLoader::LoadTGA(row.file);
            ADD_FAILURE() << row.what << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << row.what << ": " << e.what();
        }
    }
}

TEST(MyTextureLoader, DdsFormatsAndSizes) {
    // DXT1 packs each 4 x 4 block into 8 bytes, so 300 x 200 needs 75 * 50 blocks. A width above
    // 255 also exercises the high size byte.
    const auto dxt1 = MyTextureLoader::LoadDDSManual(dds(300, 200, '1', 75 * 50 * 8), "a.dds");
    ASSERT_NE(dxt1, nullptr);
    EXPECT_EQ(dxt1->width(), 300);
    EXPECT_EQ(dxt1->height(), 200);
    EXPECT_EQ(dxt1->format(), pf::TextureFormat::DXT1);
    EXPECT_EQ(dxt1->name(), "a.dds");
    const auto dxt3 = MyTextureLoader::LoadDDSManual(dds(4, 4, '3', 16), "b.dds");
    EXPECT_EQ(dxt3->format(), pf::TextureFormat::DXT5);  // anything but DXT1 is read as DXT5
}

TEST(MyTextureLoader, DdsFaultsGiveThePlaceholder) {
    Bytes badHeader = dds(4, 4, '5', 16);
    badHeader[4] = 100;
    struct Row {
        const char* what;
        Bytes file;
    };
    // Each row breaks one thing. The 64 x 64 image, for instance, needs 16 * 16 blocks of 16
    // bytes, 4096 in all, but gets 16.
    const std::vector<Row> rows = {
        {"header size not 124", badHeader},
        {"shorter than the header", Bytes(100, 0)},
        {"data shorter than the image", dds(64, 64, '5', 16)},
        {"zero width", dds(0, 4, '1', 8)},
    };
    for (const Row& row : rows) {
        // A new capture for each row ties the count of one to that single load.
        pf::LogCapture log;
        const auto texture = MyTextureLoader::LoadDDSManual(row.file, "x.dds");
        ASSERT_NE(texture, nullptr) << row.what;
        EXPECT_EQ(texture->width(), 8) << row.what;
        EXPECT_EQ(texture->height(), 8) << row.what;
        EXPECT_EQ(log.count("Error: Could not load DDS"), 1) << row.what;
    }
}

TEST(MyTextureLoader, LoadTextureByExtension) {
    test::TempDir dir;
    const std::vector<pf::Rgba8> pixels(6, pf::Rgba8{1, 2, 3, 255});
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "upper.PNG", pixels, 3, 2));
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "photo.jpeg", pixels, 3, 2));
    const Bytes targa = tga(1, 1, 24, {1, 2, 3});
    ASSERT_TRUE(pf::FileIO::writeBytes(dir / "t.tga", targa, pf::WriteMode::CreateNew));

    const auto png = MyTextureLoader::LoadTexture(dir / "upper.PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 3);
    EXPECT_NE(MyTextureLoader::LoadTexture(dir / "t.tga"), nullptr);
    pf::LogCapture log;
    // The file holds valid PNG data under a .jpeg name, so the extension decides, not the content.
    EXPECT_EQ(MyTextureLoader::LoadTexture(dir / "photo.jpeg"), nullptr);
    EXPECT_TRUE(log.contains("texture not supported : "));
    EXPECT_EQ(MyTextureLoader::LoadTexture(dir / "absent.png"), nullptr);
}

}  // namespace
}  // namespace rcsim

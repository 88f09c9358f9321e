#include "platform/render/gl/GlTargetCache.h"

#include "GlSceneFixture.h"
#include "platform/io/FileIO.h"
#include "platform/render/ImageCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <memory>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

using GlTargetCacheTest = GlSceneFixture;

TEST_F(GlTargetCacheTest, PrintSizedShotWritesAPngOfThatSizeTopRowFirst) {
    constexpr int kWidth = 2550, kHeight = 3300;  // pixels, a letter page at 300 dpi
    // Blue background with a red band over the top half.
    pf::Camera& camera = orthoCamera(kWidth, kHeight, 1.0f, pf::Color::blue());
    place("band", quad(2), unlitColor(pf::Color::red()), {0, 1, 0}).node().setLocalScale({2, 1, 1});

    renderFrame();
    const pf::RenderTarget& target = *camera.targetTexture();
    expectRgbNear(pixel(target, kWidth / 2, kHeight - 1), pf::Color::red(), 0.0f);
    expectRgbNear(pixel(target, kWidth / 2, 0), pf::Color::blue(), 0.0f);

    rcsim::test::TempDir dir;
    const auto file = dir / "shot.png";
    ASSERT_TRUE(pf::ImageCodec::writePng(file, target.pixels(), kWidth, kHeight));
    const auto bytes = pf::FileIO::readBytes(file);
    ASSERT_TRUE(bytes.has_value());
    // The PNG header's size fields, then the decoded rows: the file starts with the top (red) row.
    ASSERT_GT(bytes->size(), 24u);
    const auto be32 = [&](std::size_t at) {
        return (*bytes)[at] << 24 | (*bytes)[at + 1] << 16 | (*bytes)[at + 2] << 8 | (*bytes)[at + 3];
    };
    EXPECT_EQ(be32(16), kWidth);
    EXPECT_EQ(be32(20), kHeight);
    // Decoded by stb directly, which hands rows over in file order.
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rows(
        stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &width, &height, &channels, 4),
        stbi_image_free);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    const auto fileColor = [&](int x, int rowFromTop) {
        const stbi_uc* p = rows.get() + (static_cast<std::size_t>(rowFromTop) * kWidth + x) * 4;
        return pf::Color::fromRgba8(p[0], p[1], p[2], p[3]);
    };
    expectRgbNear(fileColor(kWidth / 2, 0), pf::Color::red(), 0.0f);
    expectRgbNear(fileColor(kWidth / 2, kHeight - 1), pf::Color::blue(), 0.0f);
}

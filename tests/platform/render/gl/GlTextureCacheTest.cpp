#include "platform/render/gl/GlTextureCache.h"

#include "GlSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

namespace {

constexpr int kSide = 16;  // pixels: 4 × 4 blocks

/// DXT1 blocks mixing both colour modes (c0 > c1: four colours; c0 <= c1: three and transparent black).
std::vector<std::uint8_t> dxt1Blocks() {
    std::vector<std::uint8_t> bytes;
    std::uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (int block = 0; block < (kSide / 4) * (kSide / 4); ++block) {
        std::uint16_t c0 = static_cast<std::uint16_t>(next() << 8 | next());
        std::uint16_t c1 = static_cast<std::uint16_t>(next() << 8 | next());
        if ((block % 2 == 0) == (c0 <= c1)) std::swap(c0, c1);
        bytes.push_back(static_cast<std::uint8_t>(c0));
        bytes.push_back(static_cast<std::uint8_t>(c0 >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c1));
        bytes.push_back(static_cast<std::uint8_t>(c1 >> 8));
        for (int row = 0; row < 4; ++row) bytes.push_back(next());
    }
    return bytes;
}

}  // namespace

using GlTextureCacheTest = GlSceneFixture;

TEST_F(GlTextureCacheTest, Dxt1DrawnThroughGlMatchesTheCpuDecoder) {
    struct Row {
        const char* what;
        bool compressed;  // upload as S3TC (Mesa has it) or decode on the CPU first
    };
    const std::vector<Row> rows = {{"compressed upload", true}, {"decoded on the CPU", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({row.compressed});
        // One texel per target pixel: a 16 m quad seen by a 16 m tall view on 16 × 16 pixels.
        pf::Camera& camera = orthoCamera(kSide, kSide, kSide * 0.5f);
        auto texture = pf::Texture2D::create(kSide, kSide, pf::TextureFormat::DXT1);
        ASSERT_TRUE(texture->loadRawTextureData(dxt1Blocks()));
        texture->setFilterMode(pf::FilterMode::Point);
        auto unlit = material("Unlit/Texture");
        unlit->setMainTexture(texture);
        place("picture", quad(kSide), unlit, {0, 0, 0});

        renderFrame();
        EXPECT_EQ(renderer().usesCompressedTextures(), row.compressed);
        const std::vector<pf::Rgba8> expected = texture->getPixels32();
        const std::vector<pf::Rgba8>& drawn = camera.targetTexture()->pixels();
        ASSERT_EQ(drawn.size(), expected.size());
        int worst = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // Drivers may round the two interpolated colours differently by one step.
            worst = std::max({worst, std::abs(drawn[i].r - expected[i].r), std::abs(drawn[i].g - expected[i].g),
                              std::abs(drawn[i].b - expected[i].b)});
        }
        EXPECT_LE(worst, 1);
    }
}

/*
 * Rasterises glyphs of the default font into a small atlas and checks the entries, the pixels and
 * what happens when space runs out. Pixels are read only after flush(), which brings the texture
 * up to date with the glyphs asked for. A glyph that does not fit gives null, and the next
 * beginFrame() empties the atlas and raises its generation.
 */
#include "platform/ui/GlyphAtlas.h"

#include "platform/io/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace rcsim::test {
namespace {

class GlyphAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = pf::Font::open(std::filesystem::path(pf::FontLibrary::kDefaultFontFile));
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // font without a check.
        ASSERT_NE(font, nullptr) << "DejaVu Sans (fonts-dejavu-core) must be installed";
    }
    /// Largest alpha inside a uv rect of the atlas texture.
    static int maxAlpha(const pf::GlyphAtlas& atlas, const pf::Rect& uv) {
        const auto side = static_cast<float>(atlas.size());
        int most = 0;
        // Rounding matters because uv times side may come out just under a whole number: 4.9999
        // must give pixel 5, and a plain cast would give 4.
        const int x0 = static_cast<int>(std::lround(uv.x * side));
        const int y0 = static_cast<int>(std::lround(uv.y * side));
        const int x1 = static_cast<int>(std::lround((uv.x + uv.width) * side));
        const int y1 = static_cast<int>(std::lround((uv.y + uv.height) * side));
        const auto pixels = atlas.texture()->getPixels32();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                most = std::max(most, int{pixels[static_cast<std::size_t>(y * atlas.size() + x)].a});
        return most;
    }

    std::shared_ptr<pf::Font> font;
};

TEST_F(GlyphAtlasTest, RasterisesAGlyphOnceIntoTheTexture) {
    pf::GlyphAtlas atlas(256);
    const std::uint32_t letter = font->glyphIndex(U'W');
    const pf::AtlasGlyph* glyph = atlas.glyph(*font, letter, 24);
    ASSERT_NE(glyph, nullptr);
    EXPECT_GT(glyph->size.x, 10.0f);
    EXPECT_GT(glyph->size.y, 10.0f);
    EXPECT_NEAR(glyph->uv.width * 256.0f, glyph->size.x, 1e-3f);
    atlas.flush();
    EXPECT_TRUE(atlas.texture()->needsUpload());
    EXPECT_EQ(maxAlpha(atlas, glyph->uv), 255);  // a solid stroke somewhere in the bitmap
    // The same glyph and size again: the same entry; another size: another entry.
    EXPECT_EQ(atlas.glyph(*font, letter, 24), glyph);
    const pf::AtlasGlyph* larger = atlas.glyph(*font, letter, 48);
    ASSERT_NE(larger, nullptr);
    // The first entry is read again after another was added, so entries must stay in place while
    // the atlas fills.
    EXPECT_GT(larger->size.x, glyph->size.x);
}

TEST_F(GlyphAtlasTest, SpacesHaveNoBitmapAndTheWhiteBlockIsOpaque) {
    pf::GlyphAtlas atlas(64);
    const pf::AtlasGlyph* space = atlas.glyph(*font, font->glyphIndex(U' '), 20);
    // A space still has an entry, with size zero; null is kept for glyphs that could not be
    // placed.
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->size, pf::Vec2(0, 0));
    atlas.flush();
    const pf::Rect white = atlas.whiteUv();
    const auto pixels = atlas.texture()->getPixels32();
    // Pixel i has its centre at i + 0.5, so half a pixel comes off: a centre at 1.5 gives index 1.
    const auto x = static_cast<std::size_t>(std::lround(white.center().x * 64.0f - 0.5f));
    const auto y = static_cast<std::size_t>(std::lround(white.center().y * 64.0f - 0.5f));
    EXPECT_EQ(pixels[y * 64 + x], (pf::Rgba8{255, 255, 255, 255}));
}

TEST_F(GlyphAtlasTest, AFullAtlasIsEmptiedAtTheNextFrame) {
    pf::LogCapture log;
    pf::GlyphAtlas atlas(pf::GlyphAtlas::kMinSize);
    const std::uint32_t letter = font->glyphIndex(U'M');
    EXPECT_EQ(atlas.glyph(*font, letter, 40), nullptr);  // larger than the whole atlas
    EXPECT_EQ(atlas.generation(), 0u);
    atlas.beginFrame();
    EXPECT_EQ(atlas.generation(), 1u);
    EXPECT_TRUE(log.contains("GlyphAtlas: full"));
    EXPECT_NE(atlas.glyph(*font, letter, 8), nullptr);  // small glyphs fit again
    atlas.beginFrame();
    EXPECT_EQ(atlas.generation(), 1u);  // nothing overflowed since
}

}  // namespace
}  // namespace rcsim::test

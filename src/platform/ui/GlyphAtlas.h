#pragma once
// One RGBA32 texture holding the glyphs the UI draws, rasterised on demand
// (white, coverage in alpha) and packed in shelves from the bottom-left, plus
// a small white block that untextured quads sample so they batch with text.
//
// When a glyph does not fit, glyph() returns null for it and for every new
// glyph until the next beginFrame(), which empties the atlas and counts a new
// generation: texture coordinates from an older generation are stale, so
// users keep the generation with what they cached. The texture's pixels are
// written in flush(), which marks it for upload.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/render/Rgba8.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {

class Font;
class Texture2D;

struct AtlasGlyph {
    Rect uv;      ///< texture coordinates of the bitmap
    Vec2 offset;  ///< pixels from the pen on the baseline to the bitmap's bottom-left corner
    Vec2 size;    ///< bitmap pixels; zero for glyphs without ink (spaces)
};

class GlyphAtlas {
public:
    static constexpr int kDefaultSize = 1024;  ///< pixels per side
    static constexpr int kMinSize = 16;        ///< pixels per side

    /// A square atlas (size clamped to kMinSize..Texture2D::kMaxSize).
    explicit GlyphAtlas(int size = kDefaultSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    int size() const { return size_; }  ///< pixels per side
    /// Texture coordinates inside the white block.
    Rect whiteUv() const;
    std::uint32_t generation() const { return generation_; }

    /// The glyph at a pixel size, rasterised on first use; null when it does not fit (or fails to render).
    /// The pointer stays valid until the atlas is emptied.
    const AtlasGlyph* glyph(Font& font, std::uint32_t glyphIndex, int pixelSize);

    /// Called before each frame's UI is built: empties the atlas when a glyph did not fit since the last call.
    void beginFrame();
    /// Copies new pixels into the texture and marks it for upload (nothing when unchanged).
    void flush();

private:
    struct Key {
        const Font* font;
        std::uint32_t glyph;
        int pixelSize;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    void clear();
    bool reserve(int width, int height, int& x, int& y);
    void writeCoverage(int x, int y, int width, int height);

    int size_;
    std::shared_ptr<Texture2D> texture_;
    std::vector<Rgba8> pixels_;  ///< row 0 is the bottom row, as in Texture2D
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    std::vector<std::uint8_t> coverage_;  ///< scratch for one glyph
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    std::uint32_t generation_ = 0;
    bool overflowed_ = false;
    bool dirty_ = true;
};

}  // namespace rcsim::platform

/*
 * Packs rendered glyphs into a CPU pixel buffer and remembers where each one went. A frame runs
 * beginFrame, then glyph calls, then flush, which hands the buffer to the texture if it changed. A
 * glyph that finds no room sets a flag, and the next beginFrame acts on it, so nothing already
 * placed moves while a frame is being built.
 */
#include "platform/ui/GlyphAtlas.h"

#include "platform/io/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <functional>

namespace rcsim::platform {

namespace {

constexpr int kPadding = 1;     ///< empty pixels around each glyph, so bilinear sampling does not bleed
constexpr int kWhiteBlock = 4;  ///< pixels per side of the white block at the origin

}  // namespace

// Collisions only cost time, because equality compares all three fields.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    const std::size_t fontHash = std::hash<const Font*>{}(key.font);
    const std::size_t glyphHash = (static_cast<std::size_t>(key.glyph) << 12) ^ static_cast<std::size_t>(key.pixelSize);
    return fontHash ^ (glyphHash + 0x9e3779b97f4a7c15ull + (fontHash << 6) + (fontHash >> 2));
}

GlyphAtlas::GlyphAtlas(int size) : size_(std::clamp(size, kMinSize, Texture2D::kMaxSize)) {
    texture_ = Texture2D::create(size_, size_);
    texture_->setName("UiGlyphAtlas");
    texture_->setWrapMode(TextureWrapMode::Clamp);
    texture_->setFilterMode(FilterMode::Bilinear);
    clear();
}

GlyphAtlas::~GlyphAtlas() = default;

// Covers texels 1 to 3 of the 4 pixel block, leaving a one texel margin so bilinear filtering
// reads only opaque white.
Rect GlyphAtlas::whiteUv() const {
    const float texel = 1.0f / static_cast<float>(size_);
    return {texel, texel, 2.0f * texel, 2.0f * texel};
}

void GlyphAtlas::clear() {
    // Colour is white even where alpha is 0, so filtering at a glyph's edge blends alpha alone and
    // does not darken it.
    pixels_.assign(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_), Rgba8{255, 255, 255, 0});
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x) pixels_[static_cast<std::size_t>(y * size_ + x)].a = 255;
    glyphs_.clear();
    // The first shelf starts to the right of the white block and is already as tall as it.
    shelfX_ = kWhiteBlock + kPadding;
    shelfY_ = 0;
    shelfHeight_ = kWhiteBlock;
    overflowed_ = false;
    dirty_ = true;
}

void GlyphAtlas::beginFrame() {
    if (!overflowed_) return;
    Log::warning("GlyphAtlas: full (" + std::to_string(size_) + " pixels per side); emptied and refilled");
    clear();
    // Must change whenever the atlas is emptied, or users would keep coordinates that now show
    // other glyphs.
    ++generation_;
}

// Fills the current shelf left to right and opens a new one above it when the width runs out. With
// size 16 and shelfX_ 5, a glyph 12 wide and 6 high does not fit (17 > 16), so it goes to x 0, y
// 5, above the 4 pixel block and its padding.
bool GlyphAtlas::reserve(int width, int height, int& x, int& y) {
    if (width + kPadding > size_ || height + kPadding > size_) return false;
    if (shelfX_ + width > size_) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void GlyphAtlas::writeCoverage(int x, int y, int width, int height) {
    // Coverage rows run top first; atlas rows bottom first.
    for (int row = 0; row < height; ++row) {
        // With y 5 and height 3, coverage row 0 lands in atlas row 7 and row 2 in row 5.
        const std::size_t target = static_cast<std::size_t>((y + height - 1 - row) * size_ + x);
        const std::size_t source = static_cast<std::size_t>(row * width);
        for (int column = 0; column < width; ++column)
            pixels_[target + static_cast<std::size_t>(column)].a = coverage_[source + static_cast<std::size_t>(column)];
    }
    dirty_ = true;
}

const AtlasGlyph* GlyphAtlas::glyph(Font& font, std::uint32_t glyphIndex, int pixelSize) {
    const Key key{&font, glyphIndex, pixelSize};
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
    // Glyphs already stored were returned above and stay usable.
    if (overflowed_) return nullptr;  // keep the rest of the frame consistent until the atlas is emptied

    GlyphMetrics metrics;
    if (!font.rasterize(glyphIndex, pixelSize, coverage_, metrics)) return nullptr;
    AtlasGlyph placed;
    // The bottom edge is top minus height: top 9 and height 12 give -3, a descender below the
    // baseline.
    placed.offset = {static_cast<float>(metrics.left), static_cast<float>(metrics.top - metrics.height)};
    // Glyphs without ink take no atlas space but are still stored, so they are not rendered again.
    if (metrics.width > 0 && metrics.height > 0) {
        int x = 0;
        int y = 0;
        if (!reserve(metrics.width, metrics.height, x, y)) {
            overflowed_ = true;
            return nullptr;
        }
        writeCoverage(x, y, metrics.width, metrics.height);
        const auto side = static_cast<float>(size_);
        placed.uv = {static_cast<float>(x) / side, static_cast<float>(y) / side,
                     static_cast<float>(metrics.width) / side, static_cast<float>(metrics.height) / side};
        placed.size = {static_cast<float>(metrics.width), static_cast<float>(metrics.height)};
    }
    return &glyphs_.emplace(key, placed).first->second;
}

void GlyphAtlas::flush() {
    if (!dirty_) return;
    texture_->setPixels32(pixels_);
    texture_->apply(false);
    dirty_ = false;
}

}  // namespace rcsim::platform

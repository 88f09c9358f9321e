/*
 * Wraps one FreeType face and turns its glyphs into pixel measurements and coverage bytes.
 * Everything that depends on size first goes through useSize, because the face holds a single
 * current size that all the methods share. Measurements are cached by glyph and size, while
 * rendered coverage is copied out to the caller and not kept here. FreeType failures end in null,
 * zero values or false, not in exceptions.
 */
#include "platform/ui/Font.h"

#include "platform/io/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace rcsim::platform {

// Each font owns its FreeType library instance, so fonts are independent of one another.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first because FT_Done_FreeType also destroys the faces the library still has,
    // so the reverse order would release it twice. The null checks cover an open that stopped
    // halfway.
    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

// FreeType gives these distances in 26.6 fixed point, 64 units to the pixel, so 96 becomes 1.5.
float fromFixed(FT_Pos value) {
    return static_cast<float>(value) / 64.0f;
}

int clampSize(int pixelSize) {
    return std::clamp(pixelSize, 1, Font::kMaxPixelSize);
}

}  // namespace

std::shared_ptr<Font> Font::open(const std::filesystem::path& file) {
    // Owned from the start, so each early return below releases whatever FreeType has created so
    // far.
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) {
        Log::error("Font: FreeType could not start");
        return nullptr;
    }
    if (FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0) {
        Log::error("Font: cannot open font file " + file.string());
        return nullptr;
    }
    // Faces with only fixed bitmap sizes are turned away, since callers may ask for any pixel
    // size.
    if (!FT_IS_SCALABLE(face->face)) {
        Log::error("Font: not a scalable font: " + file.string());
        return nullptr;
    }
    return std::make_shared<Font>(Key(), file, std::move(face));
}

Font::Font(Key, std::filesystem::path file, std::unique_ptr<Face> face)
    : file_(std::move(file)), face_(std::move(face)) {}

// Defined here because the unique_ptr needs the complete Face type to delete it.
Font::~Font() = default;

std::uint32_t Font::glyphIndex(char32_t codePoint) const {
    return FT_Get_Char_Index(face_->face, codePoint);
}

bool Font::hasKerning() const {
    return FT_HAS_KERNING(face_->face);
}

// Makes pixelSize the face's current size, skipping the FreeType call when it already is. Callers
// pass a clamped size, so it is at least 1.
bool Font::useSize(int pixelSize) {
    if (pixelSize == currentSize_) return true;
    if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        Log::warning("Font: size " + std::to_string(pixelSize) + " refused by " + file_.string());
        // No clamped size equals 0, so the next call sets the size again and does not trust the
        // face's state.
        currentSize_ = 0;
        return false;
    }
    currentSize_ = pixelSize;
    return true;
}

FontLineMetrics Font::lineMetrics(int pixelSize) {
    pixelSize = clampSize(pixelSize);
    if (!useSize(pixelSize)) return {};
    const FT_Size_Metrics& metrics = face_->face->size->metrics;
    return {fromFixed(metrics.ascender), fromFixed(metrics.descender), fromFixed(metrics.height)};
}

// The returned reference survives later insertions, as unordered_map does not move its elements. A
// glyph that fails to load is cached with all zeros and is not tried again.
const GlyphMetrics& Font::glyphMetrics(std::uint32_t glyph, int pixelSize) {
    pixelSize = clampSize(pixelSize);
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | glyph;
    if (auto found = metricsCache_.find(key); found != metricsCache_.end()) return found->second;
    GlyphMetrics metrics;
    if (useSize(pixelSize) && FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT) == 0) {
        const FT_GlyphSlot slot = face_->face->glyph;
        metrics.advance = fromFixed(slot->advance.x);
        // The left edge rounds down and the values below round up, so the box covers partly
        // touched pixels: a bearing of -10 units gives -1, and a height of 65 units gives (65 +
        // 63) >> 6 = 2.
        metrics.left = static_cast<int>(slot->metrics.horiBearingX >> 6);
        metrics.top = static_cast<int>((slot->metrics.horiBearingY + 63) >> 6);
        metrics.width = static_cast<int>((slot->metrics.width + 63) >> 6);
        metrics.height = static_cast<int>((slot->metrics.height + 63) >> 6);
    }
    return metricsCache_.emplace(key, metrics).first->second;
}

// Takes glyph indices, not code points. The size must be current first because FreeType scales the
// kerning distance to it.
float Font::kerning(std::uint32_t left, std::uint32_t right, int pixelSize) {
    if (!hasKerning() || !useSize(clampSize(pixelSize))) return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_->face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
    return fromFixed(delta.x);
}

// Leaves coverage and metrics untouched when it returns false.
bool Font::rasterize(std::uint32_t glyph, int pixelSize, std::vector<std::uint8_t>& coverage, GlyphMetrics& metrics) {
    pixelSize = clampSize(pixelSize);
    if (!useSize(pixelSize) || FT_Load_Glyph(face_->face, glyph, FT_LOAD_RENDER) != 0) {
        Log::warning("Font: glyph " + std::to_string(glyph) + " could not be rendered from " + file_.string());
        return false;
    }
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without ink has no rows and passes whatever its format; it then succeeds with an
    // empty coverage vector.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
        Log::warning("Font: unexpected bitmap format from " + file_.string());
        return false;
    }
    metrics.advance = fromFixed(slot->advance.x);
    metrics.left = slot->bitmap_left;
    metrics.top = slot->bitmap_top;
    metrics.width = static_cast<int>(bitmap.width);
    metrics.height = static_cast<int>(bitmap.rows);
    coverage.resize(static_cast<std::size_t>(metrics.width) * static_cast<std::size_t>(metrics.height));
    for (int row = 0; row < metrics.height; ++row) {
        // Copied row by row because pitch, the byte distance between bitmap rows, can differ from
        // the width. The copy is needed since the next glyph load overwrites the slot.
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(metrics.width), source,
                    static_cast<std::size_t>(metrics.width));
    }
    return true;
}

}  // namespace rcsim::platform

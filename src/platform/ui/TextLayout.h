#pragma once
// Lays UTF-8 text out in a rectangle with a font at a pixel size: lines broken
// at '\n' and, when wrapping, before the word that would cross the right edge
// (a word longer than a whole line is broken between characters), then
// aligned by one of nine anchors. Positions are pixels from the rect's
// bottom-left, y up, on whole pixels. Spaces at the end of a line do not
// count towards its width. Kerning is applied when the font has kerning data.
//
// With vertical truncation only the lines that fit entirely are kept. The
// text fits when all its lines fit in height, no line is wider than the rect
// and no word had to be broken; bestFit() picks the largest font size in a
// range that fits.

#include "platform/math/Vec2.h"
#include "platform/ui/Font.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rcsim::platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    int pixelSize = 14;  ///< pixels per em, clamped to 1..Font::kMaxPixelSize
    Vec2 extent;         ///< pixels: size of the rect (a negative side counts as 0)
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;  ///< multiple of the font's line height
};

struct PlacedGlyph {
    std::uint32_t glyph = 0;  ///< the font's glyph index
    char32_t codePoint = 0;
    Vec2 origin;                 ///< pixels: pen position on the baseline
    float advance = 0.0f;        ///< pixels
    std::size_t byteOffset = 0;  ///< of the code point in the text
};

struct TextLine {
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
    std::size_t startByte = 0;  ///< first byte of the line's text
    std::size_t endByte = 0;    ///< one past its last glyph's code point
    float width = 0.0f;         ///< pixels, trailing spaces excluded
    float startX = 0.0f;        ///< pixels: pen position where the line starts
    float endX = 0.0f;          ///< pixels: pen position after the line's last glyph
    float baseline = 0.0f;      ///< pixels from the rect's bottom
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;  ///< of the kept lines
    std::vector<TextLine> lines;      ///< kept lines, top first (one, empty, for empty text)
    Vec2 size;                        ///< pixels: widest line × height of all lines (kept or not)
    FontLineMetrics metrics;          ///< of the pixel size used
    int pixelSize = 0;                ///< used
    bool fits = false;
};

class TextLayout {
public:
    /// Lays text out into result (its memory is reused).
    static void layout(Font& font, std::string_view text, const TextSettings& settings, TextLayoutResult& result);
    /// The largest font size in minSize..maxSize (units, pixelSize = round(size × pixelsPerUnit)) whose layout
    /// fits, or minSize when none does; result holds that layout. settings.pixelSize is ignored.
    static int bestFit(Font& font, std::string_view text, TextSettings settings, int minSize, int maxSize,
                       float pixelsPerUnit, TextLayoutResult& result);
    /// Pen position (pixels, on the baseline) before the code point at byteOffset, or after the last glyph of
    /// the line it ends; the end of the last kept line for offsets past it.
    static Vec2 caretPosition(const TextLayoutResult& result, std::size_t byteOffset);
};

}  // namespace rcsim::platform

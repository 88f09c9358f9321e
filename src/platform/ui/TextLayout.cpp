/*
 * Turns text into positioned glyphs in two passes. LineBreaker first appends glyphs and lines to
 * the result with x counted from each line's start; align() then moves the lines that are kept to
 * their place in the rect. Between the two, layout() measures the whole text, decides whether it
 * fits and drops lines that overflow. bestFit() repeats layout() at different sizes, and
 * caretPosition() reads a finished result.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

// Slack for fractional advances, so that a sum slightly over the edge does not wrap or drop a
// line. Wrapping, the fit test and truncation share it so that they agree.
constexpr float kFitTolerance = 0.5f;  ///< pixels
constexpr std::size_t kNoWord = static_cast<std::size_t>(-1);

bool isSpace(char32_t codePoint) {
    return codePoint == U' ' || codePoint == U'\t' || codePoint == 0x00A0 || codePoint == 0x3000;
}

/// Splits text into lines of placed glyphs (x only, from each line's start).
class LineBreaker {
public:
    LineBreaker(Font& font, int pixelSize, bool wrap, float maxWidth, TextLayoutResult& result)
        : font_(font), pixelSize_(pixelSize), wrap_(wrap), maxWidth_(maxWidth), result_(result) {}

    /// True when a word had to be broken between characters.
    bool run(std::string_view text) {
        for (std::size_t offset = 0; offset < text.size();) {
            // decode() moves offset past the code point, so its first byte is saved beforehand.
            const std::size_t start = offset;
            const char32_t codePoint = utf8::decode(text, offset);
            if (codePoint == U'\n') {
                // The line ends before the newline byte and the next starts after it, so the
                // newline belongs to neither. A '\r' gets no glyph, which makes "\r\n" act like
                // "\n".
                closeLine(result_.glyphs.size(), start);
                startLine(result_.glyphs.size(), offset);
            } else if (codePoint != U'\r') {
                place(codePoint, start);
            }
        }
        // The last line is closed even without glyphs: empty text gives one line, and "a\n" gives
        // two.
        closeLine(result_.glyphs.size(), text.size());
        return brokeWord_;
    }

private:
    void place(char32_t codePoint, std::size_t byteOffset) {
        const std::uint32_t glyph = font_.glyphIndex(codePoint);
        const float advance = font_.glyphMetrics(glyph, pixelSize_).advance;
        float x = pen_ + (hasPrevious_ ? font_.kerning(previous_, glyph, pixelSize_) : 0.0f);
        const bool lineHasGlyphs = result_.glyphs.size() > lineFirst_;
        // The first glyph of a line is accepted whatever its width, so a rect of zero width still
        // gets one glyph per line. Spaces do not cause a break and may hang over the edge.
        if (wrap_ && lineHasGlyphs && !isSpace(codePoint) && x + advance > maxWidth_ + kFitTolerance)
            x = breakLine(byteOffset);
        result_.glyphs.push_back({glyph, codePoint, {x, 0.0f}, advance, byteOffset});
        pen_ = x + advance;
        previous_ = glyph;
        hasPrevious_ = true;
        if (isSpace(codePoint)) wordStart_ = result_.glyphs.size();
    }

    /// Ends the line before the current word (or before this character); returns the new pen x.
    float breakLine(std::size_t byteOffset) {
        if (wordStart_ != kNoWord && wordStart_ > lineFirst_ && wordStart_ < result_.glyphs.size()) {
            // Copied because startLine() resets wordStart_.
            const std::size_t first = wordStart_;
            closeLine(first, result_.glyphs[first].byteOffset);
            startLine(first, result_.glyphs[first].byteOffset);
            const float shift = result_.glyphs[first].origin.x;
            for (std::size_t i = first; i < result_.glyphs.size(); ++i) result_.glyphs[i].origin.x -= shift;
            return pen_ - shift;
        }
        // If wordStart_ equals the glyph count, the previous glyph was a space and this character
        // begins a new word, so nothing is split. Otherwise the break falls inside a word, which
        // makes the layout count as not fitting.
        brokeWord_ = brokeWord_ || (wordStart_ != result_.glyphs.size());
        closeLine(result_.glyphs.size(), byteOffset);
        startLine(result_.glyphs.size(), byteOffset);
        return 0.0f;
    }

    void startLine(std::size_t firstGlyph, std::size_t startByte) {
        lineFirst_ = firstGlyph;
        lineStartByte_ = startByte;
        pen_ = 0.0f;
        // Kerning must not reach back to the last glyph of the previous line.
        hasPrevious_ = false;
        wordStart_ = kNoWord;
    }

    void closeLine(std::size_t endGlyph, std::size_t endByte) {
        TextLine line;
        line.firstGlyph = lineFirst_;
        line.glyphCount = endGlyph - lineFirst_;
        line.startByte = lineStartByte_;
        line.endByte = endByte;
        // Walks back from the end: the last glyph sets endX, and the first non-space found sets
        // width. For "ab " with advances of 5, endX is 15 and width 10. A line of spaces keeps
        // width 0.
        for (std::size_t i = endGlyph; i > lineFirst_; --i) {
            const PlacedGlyph& glyph = result_.glyphs[i - 1];
            if (i == endGlyph) line.endX = glyph.origin.x + glyph.advance;
            if (!isSpace(glyph.codePoint)) {
                line.width = glyph.origin.x + glyph.advance;
                break;
            }
        }
        result_.lines.push_back(line);
    }

    Font& font_;
    int pixelSize_;
    bool wrap_;
    float maxWidth_;
    TextLayoutResult& result_;
    std::size_t lineFirst_ = 0;
    std::size_t lineStartByte_ = 0;
    std::size_t wordStart_ = kNoWord;  ///< first glyph after the line's last space
    float pen_ = 0.0f;
    std::uint32_t previous_ = 0;
    bool hasPrevious_ = false;
    bool brokeWord_ = false;
};

// Both helpers rely on the order in which TextAnchor is declared: LowerCenter is 7, so its column
// is 7 % 3 = 1 and its row 7 / 3 = 2.
int column(TextAnchor anchor) {
    return static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
}

int row(TextAnchor anchor) {
    return static_cast<int>(anchor) / 3;  // 0 upper, 1 middle, 2 lower
}

/// Moves the kept lines to their aligned place.
void align(TextLayoutResult& result, const TextSettings& settings, const Vec2& extent, float lineStep,
           float blockHeight) {
    float top = extent.y;
    // y points up, so top is the upper edge of the block. For a rect 100 high and a block of 40 it
    // is 100, 70 or 40 for upper, middle and lower.
    if (row(settings.alignment) == 1) top = (extent.y + blockHeight) * 0.5f;
    if (row(settings.alignment) == 2) top = blockHeight;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        TextLine& line = result.lines[i];
        float x = 0.0f;
        // A line wider than the rect gets a negative start and sticks out equally on both sides:
        // width 80 in 50 gives -15.
        if (column(settings.alignment) == 1) x = (extent.x - line.width) * 0.5f;
        if (column(settings.alignment) == 2) x = extent.x - line.width;
        line.startX = std::round(x);
        line.baseline = std::round(top - result.metrics.ascender - static_cast<float>(i) * lineStep);
        line.endX += line.startX;
        for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
            result.glyphs[g].origin = {result.glyphs[g].origin.x + line.startX, line.baseline};
    }
}

}  // namespace

void TextLayout::layout(Font& font, std::string_view text, const TextSettings& settings, TextLayoutResult& result) {
    result.glyphs.clear();
    result.lines.clear();
    result.pixelSize = std::clamp(settings.pixelSize, 1, Font::kMaxPixelSize);
    result.metrics = font.lineMetrics(result.pixelSize);
    const Vec2 extent(std::max(0.0f, settings.extent.x), std::max(0.0f, settings.extent.y));
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const bool brokeWord = LineBreaker(font, result.pixelSize, wrap, extent.x, result).run(text);

    const float glyphHeight = result.metrics.ascender - result.metrics.descender;
    float lineStep = result.metrics.lineHeight * (std::isfinite(settings.lineSpacing) ? settings.lineSpacing : 1.0f);
    // Also catches NaN; a step of zero or less would stack the lines or reverse their order.
    if (!(lineStep > 0.0f)) lineStep = static_cast<float>(result.pixelSize);
    const auto heightOf = [&](std::size_t lines) {
        // The last line counts with its glyph height only, not a full step: three lines with step
        // 20 and glyph height 16 need 2 * 20 + 16 = 56.
        return lines == 0 ? 0.0f : static_cast<float>(lines - 1) * lineStep + glyphHeight;
    };

    float widest = 0.0f;
    for (const TextLine& line : result.lines) widest = std::max(widest, line.width);
    const float fullHeight = heightOf(result.lines.size());
    // Size and fit are taken before truncation, since bestFit() must know whether the whole text
    // fits, not just the lines left over.
    result.size = {widest, fullHeight};
    result.fits = fullHeight <= extent.y + kFitTolerance && widest <= extent.x + kFitTolerance && !brokeWord;

    std::size_t kept = result.lines.size();
    // Can go down to zero lines when the rect is lower than a single line. With the 56 above and a
    // rect of 50, two lines of 36 in total remain.
    if (settings.verticalOverflow == VerticalWrapMode::Truncate)
        while (kept > 0 && heightOf(kept) > extent.y + kFitTolerance) --kept;
    if (kept < result.lines.size()) {
        // Glyphs are stored in line order, so the first glyph of the first dropped line is also
        // the number of glyphs to keep.
        result.glyphs.resize(result.lines[kept].firstGlyph);
        result.lines.resize(kept);
    }
    align(result, settings, extent, lineStep, heightOf(kept));
}

int TextLayout::bestFit(Font& font, std::string_view text, TextSettings settings, int minSize, int maxSize,
                        float pixelsPerUnit, TextLayoutResult& result) {
    if (!(std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0f)) pixelsPerUnit = 1.0f;
    minSize = std::max(1, minSize);
    // Swapped limits collapse to minSize, so the search below has at least one size to try.
    maxSize = std::max(minSize, maxSize);
    const auto layoutAt = [&](int size) {
        settings.pixelSize = static_cast<int>(std::lround(static_cast<float>(size) * pixelsPerUnit));
        layout(font, text, settings, result);
    };
    int best = minSize;
    int low = minSize;
    int high = maxSize;
    int lastLaidOut = 0;
    // Binary search, which takes it that sizes above a failing one fail too. For 10..40 where 21
    // is the largest fit, it tries 25, 17, 21, 23 and 22.
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        layoutAt(middle);
        lastLaidOut = middle;
        if (result.fits) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // The result holds the last size tried, which may be one that failed, as 22 in that search; it
    // is laid out again at the chosen size.
    if (lastLaidOut != best) layoutAt(best);
    return best;
}

Vec2 TextLayout::caretPosition(const TextLayoutResult& result, std::size_t byteOffset) {
    if (result.lines.empty()) return {};
    for (const TextLine& line : result.lines) {
        // An offset equal to endByte stays on this line. In "ab\ncd", offset 2 is the end of the
        // first line and 3 is before the c. At a wrap, the shared offset shows at the end of the
        // upper line.
        if (byteOffset > line.endByte) continue;
        for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
            if (result.glyphs[g].byteOffset >= byteOffset) return {result.glyphs[g].origin.x, line.baseline};
        return {line.endX, line.baseline};
    }
    // Reached when the offset lies in lines cut by truncation or past the end of the text.
    const TextLine& last = result.lines.back();
    return {last.endX, last.baseline};
}

}  // namespace rcsim::platform

/*
 * Checks how text is broken into lines, cut off, sized, aligned and given caret positions, using a
 * real font file. The fixture opens the font before each test. Most tests then pack their
 * arguments into settings through one helper and read back lines, glyphs and overall size, while
 * the best-fit test fills the settings itself. Expected widths and heights are measured from the
 * same font at run time, so the checks compare layouts with each other rather than with fixed
 * glyph widths.
 */
#include "platform/ui/TextLayout.h"

#include "platform/io/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::test {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // The font is opened here rather than in a constructor because ASSERT_NE returns from a void
    // function. A fatal failure in SetUp also makes GoogleTest skip the test body, so the helpers
    // below can dereference font without checking it.
    void SetUp() override {
        font = pf::Font::open(std::filesystem::path(pf::FontLibrary::kDefaultFontFile));
        ASSERT_NE(font, nullptr) << "DejaVu Sans (fonts-dejavu-core) must be installed";
    }

    // The defaults wrap at the width and drop lines below the height, so a test about wrapping
    // alone must pass a height with room for every line it expects. The lines in the result hold
    // byte offsets into text, not copies, so the caller needs the same text again to read them.
    pf::TextLayoutResult layout(std::string_view text, int pixelSize, pf::Vec2 extent,
                                pf::HorizontalWrapMode wrap = pf::HorizontalWrapMode::Wrap,
                                pf::VerticalWrapMode vertical = pf::VerticalWrapMode::Truncate,
                                pf::TextAnchor alignment = pf::TextAnchor::UpperLeft) {
        pf::TextSettings settings;
        settings.pixelSize = pixelSize;
        settings.extent = extent;
        settings.horizontalOverflow = wrap;
        settings.verticalOverflow = vertical;
        settings.alignment = alignment;
        pf::TextLayoutResult result;
        pf::TextLayout::layout(*font, text, settings, result);
        return result;
    }
    /// Width of text on one line.
    float widthOf(std::string_view text, int pixelSize) {
        // The rect is far larger than the test strings and wrapping is off, so neither limit can
        // affect the measured width.
        return layout(text, pixelSize, {10000, 10000}, pf::HorizontalWrapMode::Overflow).size.x;
    }
    // Cuts a line's bytes out of the text it was laid out from. Trailing spaces are removed so
    // that a comparison does not depend on whether the space at a wrap point belongs to the line
    // before it.
    static std::string lineText(std::string_view text, const pf::TextLine& line) {
        std::string part(text.substr(line.startByte, line.endByte - line.startByte));
        while (!part.empty() && part.back() == ' ') part.pop_back();
        return part;
    }

    std::shared_ptr<pf::Font> font;
};

TEST_F(TextLayoutTest, WidthGrowsInProportionToTheSize) {
    const float small = widthOf("Radio control", 10);
    const float medium = widthOf("Radio control", 20);
    const float large = widthOf("Radio control", 40);
    EXPECT_GT(small, 0.0f);
    EXPECT_GT(medium, small);
    EXPECT_GT(large, medium);
    // Doubling the size need not double the width exactly, so any ratio from 1.85 to 2.15 passes.
    EXPECT_NEAR(large / medium, 2.0f, 0.15f);
}

TEST_F(TextLayoutTest, WrappingBreaksBeforeTheWordThatCrossesTheEdge) {
    const std::string text = "one two three four";
    // The wider of the two expected lines plus one pixel, so both of them fit. The assertion below
    // confirms that a third word does not fit on the first line; without it a different font could
    // move the break and the test would fail for an unclear reason.
    const float width = std::max(widthOf("one two", 16), widthOf("three four", 16)) + 1.0f;
    ASSERT_GT(widthOf("one two three", 16), width);
    const pf::TextLayoutResult result = layout(text, 16, {width, 200});
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(lineText(text, result.lines[0]), "one two");
    EXPECT_EQ(lineText(text, result.lines[1]), "three four");
    EXPECT_LE(result.size.x, width);
    EXPECT_GT(result.lines[0].baseline, result.lines[1].baseline);  // first line on top
    EXPECT_TRUE(result.fits);

    // Without wrapping the same text stays on one line, wider than the rect.
    const pf::TextLayoutResult overflow = layout(text, 16, {width, 200}, pf::HorizontalWrapMode::Overflow);
    EXPECT_EQ(overflow.lines.size(), 1u);
    EXPECT_FALSE(overflow.fits);
}

TEST_F(TextLayoutTest, NewlinesStartLinesAndLongWordsBreakBetweenCharacters) {
    const pf::TextLayoutResult lines = layout("top\nmiddle\nbottom", 16, {500, 500});
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(lineText("top\nmiddle\nbottom", lines.lines[1]), "middle");

    // There is no space to break at, so the word has to be split between characters. The width
    // holds "Helico" with a pixel to spare, which leaves "pter" for the second line.
    const float width = widthOf("Helico", 16) + 1.0f;
    const pf::TextLayoutResult broken = layout("Helicopter", 16, {width, 500});
    EXPECT_EQ(broken.lines.size(), 2u);
    EXPECT_FALSE(broken.fits);  // a broken word does not count as fitting
    // One glyph for each of the ten letters: the break loses none and adds no hyphen.
    EXPECT_EQ(broken.glyphs.size(), 10u);
}

TEST_F(TextLayoutTest, TruncationKeepsOnlyTheLinesThatFit) {
    const std::string text = "a\nb\nc\nd";
    const float lineHeight = font->lineMetrics(20).lineHeight;
    const float height = 2.5f * lineHeight;  // room for two lines, not three
    const pf::TextLayoutResult truncated = layout(text, 20, {200, height});
    EXPECT_EQ(truncated.lines.size(), 2u);
    // One letter for each kept line. Newlines produce no glyphs, and the dropped lines leave none
    // behind.
    EXPECT_EQ(truncated.glyphs.size(), 2u);
    EXPECT_FALSE(truncated.fits);
    const pf::TextLayoutResult overflow =
        layout(text, 20, {200, height}, pf::HorizontalWrapMode::Wrap, pf::VerticalWrapMode::Overflow);
    EXPECT_EQ(overflow.lines.size(), 4u);
}

// Searches the sizes 8 to 40 for the largest at which the text fits, and leaves the layout at that
// size in result. The pixel size in settings is not set beforehand because the search chooses it.
TEST_F(TextLayoutTest, BestFitShrinksLongTextToFitTheRect) {
    const std::string text = "Select a model and a flying field, then press Fly to start";
    pf::TextSettings settings;
    settings.extent = {160, 40};
    pf::TextLayoutResult result;
    const int size = pf::TextLayout::bestFit(*font, text, settings, 8, 40, 1.0f, result);
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 8);
    EXPECT_TRUE(result.fits);
    EXPECT_EQ(result.pixelSize, size);
    // One size larger would not fit.
    settings.pixelSize = size + 1;
    // A separate result, laid out one size up with the same extent. Its failure to fit proves that
    // the search returned the largest fitting size and not just some size that fits.
    pf::TextLayoutResult larger;
    pf::TextLayout::layout(*font, text, settings, larger);
    EXPECT_FALSE(larger.fits);

    // A short word takes the largest size; text that never fits takes the smallest.
    EXPECT_EQ(pf::TextLayout::bestFit(*font, "OK", settings, 8, 30, 1.0f, result), 30);
    // The 400 letters have no space between them, so at any size in the range they must be broken,
    // and a broken word never counts as fitting. The search then ends at its minimum.
    EXPECT_EQ(pf::TextLayout::bestFit(*font, std::string(400, 'x'), settings, 8, 30, 1.0f, result), 8);
    // At two pixels per unit the chosen size is in units, laid out at twice the pixels.
    settings.extent = {320, 80};
    // The extent is in pixels: 320 × 80 pixels at two pixels per unit is the same 160 × 40 units
    // as before. The returned size is in units, so a result of 12, for example, would be laid out
    // at 24 pixels.
    const int scaled = pf::TextLayout::bestFit(*font, text, settings, 8, 40, 2.0f, result);
    EXPECT_EQ(result.pixelSize, 2 * scaled);
}

// One anchor with the indices of its expected position in the xs and tops arrays of the test.
struct AlignRow {
    pf::TextAnchor anchor;
    int column;  ///< 0 left, 1 centre, 2 right
    int row;     ///< 0 upper, 1 middle, 2 lower
};

TEST_F(TextLayoutTest, NineAnchorsPlaceTheLine) {
    const std::vector<AlignRow> rows = {
        {pf::TextAnchor::UpperLeft, 0, 0},  {pf::TextAnchor::UpperCenter, 1, 0},  {pf::TextAnchor::UpperRight, 2, 0},
        {pf::TextAnchor::MiddleLeft, 0, 1}, {pf::TextAnchor::MiddleCenter, 1, 1}, {pf::TextAnchor::MiddleRight, 2, 1},
        {pf::TextAnchor::LowerLeft, 0, 2},  {pf::TextAnchor::LowerCenter, 1, 2},  {pf::TextAnchor::LowerRight, 2, 2},
    };
    const pf::Vec2 extent(200, 100);
    const pf::FontLineMetrics metrics = font->lineMetrics(20);
    // The descender is negative, being below the baseline, so subtracting it adds its depth. A
    // single line takes this height, without the extra gap that a line height may include.
    const float blockHeight = metrics.ascender - metrics.descender;
    const float width = widthOf("Hi", 20);
    // Starting positions are whole pixels. If "Hi" were 21 pixels wide, the centred line would
    // start at (200 - 21) / 2 = 89.5, rounded to 90, and the right-aligned one at 179.
    const float xs[3] = {0.0f, std::round((extent.x - width) / 2), std::round(extent.x - width)};
    // The y axis points up, so the upper row has the largest value. With a block 24 pixels high
    // the tops would be 100, 62 and 24, and the baseline lies one ascender below each.
    const float tops[3] = {extent.y, (extent.y + blockHeight) / 2, blockHeight};
    for (const AlignRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.anchor));
        const pf::TextLayoutResult result =
            layout("Hi", 20, extent, pf::HorizontalWrapMode::Wrap, pf::VerticalWrapMode::Truncate, row.anchor);
        ASSERT_EQ(result.lines.size(), 1u);
        // These comparisons are exact, so the expected values have to be rounded in the same
        // places as the layout rounds them.
        EXPECT_EQ(result.lines[0].startX, xs[row.column]);
        EXPECT_EQ(result.lines[0].baseline, std::round(tops[row.row] - metrics.ascender));
        EXPECT_EQ(result.glyphs[0].origin.x, xs[row.column]);
    }
}

// Caret offsets count bytes while glyphs count code points. Here 'a' is at byte 0, 'é' at 1, the
// space at 3 and 'b' at 4, so offset 3 belongs to glyph 2.
TEST_F(TextLayoutTest, CaretSitsBeforeTheCodePointAtItsOffset) {
    const std::string text = "aé b";  // 'é' takes two bytes
    const pf::TextLayoutResult result = layout(text, 20, {400, 100});
    ASSERT_EQ(result.glyphs.size(), 4u);
    EXPECT_EQ(pf::TextLayout::caretPosition(result, 0).x, result.glyphs[0].origin.x);
    EXPECT_EQ(pf::TextLayout::caretPosition(result, 1).x, result.glyphs[1].origin.x);
    EXPECT_EQ(pf::TextLayout::caretPosition(result, 3).x, result.glyphs[2].origin.x);
    // The offset past the last byte has no glyph of its own, so the caret goes where the next one
    // would start: the last origin plus its advance.
    const pf::Vec2 end = pf::TextLayout::caretPosition(result, text.size());
    EXPECT_NEAR(end.x, result.glyphs[3].origin.x + result.glyphs[3].advance, 1e-3f);
    EXPECT_EQ(end.y, result.lines[0].baseline);

    // Empty text still has a line, so a centred caret sits in the middle.
    const pf::TextLayoutResult empty = layout("", 20, {200, 100}, pf::HorizontalWrapMode::Wrap,
                                              pf::VerticalWrapMode::Truncate, pf::TextAnchor::MiddleCenter);
    ASSERT_EQ(empty.lines.size(), 1u);
    // An empty line has zero width, so centring it in 200 pixels gives 100.
    EXPECT_EQ(pf::TextLayout::caretPosition(empty, 0).x, 100.0f);
}

}  // namespace
}  // namespace rcsim::test

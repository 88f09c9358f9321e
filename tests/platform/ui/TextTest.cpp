/*
 * Draws a text component through whole engine frames and checks its quads, its font size and the
 * logged warnings. Each test makes a canvas with one label, changes the label's settings and then
 * runs a frame, after which the draw list and layout result are read.
 */
#include "UiTest.h"

#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

class TextTest : public UiTest {
protected:
    // Makes a new canvas on each call, so it is meant to be called once per test.
    pf::Text& createText(const pf::Vec2& anchorMin, const pf::Vec2& anchorMax, std::string text) {
        auto& label = createElement(createCanvas(), "Label", anchorMin, anchorMax).addComponent<pf::Text>();
        label.setText(std::move(text));
        return label;
    }
};

TEST_F(TextTest, DrawsOneQuadPerVisibleGlyph) {
    createText({0, 0}, {1, 1}, "Fly now");
    frame();
    EXPECT_EQ(ui->uiDrawList().vertices().size(), 4u * 6u);  // the space has no quad
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheScreensPixelSize) {
    ASSERT_TRUE(engine.setScreen({1600, 1200, 96.0f}));  // canvas scale 2
    pf::Text& label = createText({0, 0}, {1, 1}, "Sharp");
    label.setFontSize(20);
    frame();
    EXPECT_EQ(label.usedFontSize(), 20);
    // Font sizes are in canvas units and glyphs in screen pixels: 20 units at scale 2 give 40
    // pixels.
    EXPECT_EQ(label.layoutResult().pixelSize, 40);
}

TEST_F(TextTest, BestFitShrinksToTheElement) {
    // The anchors span 0.2 × 0.1 of the 800 × 600 canvas, an element of 160 × 60 units.
    pf::Text& label = createText({0.4f, 0.45f}, {0.6f, 0.55f}, "Download all the fields and models");
    label.setResizeTextForBestFit(true);
    label.setResizeTextMinSize(6);
    label.setResizeTextMaxSize(40);
    frame();
    EXPECT_LT(label.usedFontSize(), 40);
    EXPECT_TRUE(label.layoutResult().fits);
    // A larger element gives a larger size.
    const int small = label.usedFontSize();
    // Only the upper right corner moves, which makes the element 400 × 270 units. The new size is
    // chosen in the next frame.
    label.node().getComponent<pf::RectTransform>()->setAnchorMax({0.9f, 0.9f});
    frame();
    EXPECT_GT(label.usedFontSize(), small);
}

TEST_F(TextTest, AnUnknownFontFallsBackToTheDefault) {
    pf::Text& label = createText({0, 0}, {1, 1}, "A");
    label.setFont("Helvetica.ttf");
    frame();
    EXPECT_EQ(ui->uiDrawList().vertices().size(), 4u);
    EXPECT_EQ(log.count("unknown font 'Helvetica.ttf'"), 1);
}

}  // namespace
}  // namespace rcsim::test

/*
 * Checks what the user interface module draws and what the pointer hits. Each test builds canvases
 * and elements, runs one frame and then reads the draw list, whose batches group quads that share
 * a texture. Several tests also cast a ray at a screen point to confirm that hit testing agrees
 * with the drawing. Positions are in screen pixels with the origin at the lower left.
 */
#include "UiTest.h"

#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class UiSystemTest : public UiTest {};

TEST_F(UiSystemTest, TwoImagesWithOneTextureDrawInOneBatch) {
    pf::Node& canvas = createCanvas();
    const auto sprite = pf::Texture2D::create(8, 8);
    for (const float left : {0.1f, 0.6f}) {
        auto& image = createElement(canvas, "Image", {left, 0.1f}, {left + 0.3f, 0.9f}).addComponent<pf::Image>();
        image.setTexture(sprite);
    }
    frame();
    const pf::UiDrawList& list = ui->uiDrawList();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, sprite);
    // Two quads of two triangles each: 2 × 6 = 12 indices.
    EXPECT_EQ(list.batches()[0].indexCount, 12u);
    EXPECT_EQ(list.screenWidth(), 800);
    // The first vertex is the lower left corner of the first image: 0.1 × 800 = 80 and 0.1 × 600 =
    // 60.
    EXPECT_EQ(list.vertices()[0].position, pf::Vec2(80, 60));
}

TEST_F(UiSystemTest, PlainImagesAndTextShareTheAtlasBatch) {
    pf::Node& canvas = createCanvas();
    // An image without a texture is drawn from the glyph atlas, so it need not interrupt the
    // batch. The label lies between two such images here, which would give three batches if they
    // used another texture.
    createElement(canvas, "Panel", {0, 0}, {1, 1}).addComponent<pf::Image>().setColor({0.5f, 0.5f, 0.5f, 0.4f});
    createElement(canvas, "Label", {0.1f, 0.1f}, {0.9f, 0.9f}).addComponent<pf::Text>().setText("Hover");
    createElement(canvas, "Bar", {0, 0}, {1, 0.1f}).addComponent<pf::Image>();
    frame();
    const pf::UiDrawList& list = ui->uiDrawList();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, ui->atlas().texture());
    EXPECT_EQ(list.vertices().size(), 4u * (2 + 5));  // two images, five glyphs
    // The panel's colour, translucent, is in its vertices.
    EXPECT_EQ(list.vertices()[0].color, pf::Rgba8::fromColor({0.5f, 0.5f, 0.5f, 0.4f}));
}

TEST_F(UiSystemTest, CanvasesDrawInSortOrderAndInactiveElementsNot) {
    const auto back = pf::Texture2D::create(4, 4);
    const auto front = pf::Texture2D::create(4, 4);
    // The canvas that belongs in front is created first, so creation order alone would give the
    // wrong result. Only the sort order puts it last in the draw list.
    pf::Node& upper = createCanvas();
    upper.getComponent<pf::Canvas>()->setSortOrder(5);
    createElement(upper, "Front", {0, 0}, {1, 1}).addComponent<pf::Image>().setTexture(front);
    pf::Node& lower = engine.createNode("Lower");
    lower.addComponent<pf::Canvas>();
    createElement(lower, "Back", {0, 0}, {1, 1}).addComponent<pf::Image>().setTexture(back);
    pf::Node& hidden = createElement(lower, "Hidden", {0, 0}, {1, 1});
    // This image has no texture, so if it were drawn it would add a third batch with the atlas
    // texture and fail the count below.
    hidden.addComponent<pf::Image>();
    hidden.setActive(false);
    frame();
    const pf::UiDrawList& list = ui->uiDrawList();
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_EQ(list.batches()[0].texture, back);
    EXPECT_EQ(list.batches()[1].texture, front);
    // The pointer meets the front canvas first.
    EXPECT_EQ(ui->raycast({10, 10})->node().name(), "Front");
}

TEST_F(UiSystemTest, SlicedImagesKeepTheirBordersAtTheCanvasScale) {
    ASSERT_TRUE(engine.setScreen({1600, 1200, 96.0f}));  // scale 2
    pf::Node& canvas = createCanvas();
    auto& image = createElement(canvas, "Frame", {0, 0}, {0.5f, 0.5f}).addComponent<pf::Image>();
    image.setTexture(pf::Texture2D::create(32, 32));
    image.setType(pf::ImageType::Sliced);
    // The first two values are the left and bottom borders, in texture pixels.
    image.setBorder({8, 4, 8, 4});
    frame();
    const auto vertices = ui->uiDrawList().vertices();
    ASSERT_EQ(vertices.size(), 9u * 4u);
    // The bottom-left patch: 8 × 4 texture pixels, 16 × 8 screen pixels.
    EXPECT_EQ(vertices[2].position, pf::Vec2(16, 8));
    // The border ends at 8 of 32 texels across and 4 of 32 up, so 0.25 and 0.125. The canvas scale
    // enlarges the position but not the texture coordinate.
    EXPECT_EQ(vertices[2].uv, pf::Vec2(0.25f, 0.125f));
    // The centre patch stretches over the rest.
    EXPECT_EQ(vertices[4 * 4 + 0].position, pf::Vec2(16, 8));
    // Patch 4 of the nine is the centre, four vertices per patch. The element covers half of the
    // 1600 × 1200 screen in each direction, 800 × 600, less a border of 16 × 8.
    EXPECT_EQ(vertices[4 * 4 + 2].position, pf::Vec2(800 - 16, 600 - 8));
}

TEST_F(UiSystemTest, ScaledElementsDrawAndAreHitWhereTheyAreShown) {
    pf::Node& canvas = createCanvas();
    pf::Node& panel = createElement(canvas, "Panel", {0, 0}, {1, 1});
    // The scale works about the panel's centre: 800 × 600 shrinks to 400 × 300 around (400, 300),
    // covering x 200 to 600 and y 150 to 450.
    panel.setLocalScale({0.5f, 0.5f, 1});
    panel.addComponent<pf::Image>();
    auto& text = createElement(panel, "Label", {0, 0}, {1, 1}).addComponent<pf::Text>();
    text.setText("Scaled");
    text.setFontSize(40);
    // The same text at the same font size without the scale, as a measure for the scaled label.
    // Its element is narrow, so wrapping is switched off to keep the text on one line.
    auto& unscaled = createElement(canvas, "Unscaled", {0, 0}, {0.1f, 0.1f}).addComponent<pf::Text>();
    unscaled.setText("Scaled");
    unscaled.setFontSize(40);
    unscaled.setHorizontalOverflow(pf::HorizontalWrapMode::Overflow);
    frame();
    const auto vertices = ui->uiDrawList().vertices();
    ASSERT_FALSE(vertices.empty());
    // The panel over the middle quarter of the screen.
    EXPECT_EQ(vertices[0].position, pf::Vec2(200, 150));
    EXPECT_EQ(vertices[2].position, pf::Vec2(600, 450));
    // Its text is set at half the size.
    EXPECT_NEAR(text.layoutResult().size.x, unscaled.layoutResult().size.x / 2, 4.0f);
    // The label fills the panel and is drawn over it, so it is hit first.
    EXPECT_EQ(ui->raycast({210, 160})->node().name(), "Label");
    // This point is inside the panel's unscaled rect but ten pixels left of the shown one, so a
    // hit would mean that the scale was ignored.
    EXPECT_EQ(ui->raycast({190, 300}), nullptr) << "outside the shown panel";

    // A zero scale hides the element and everything below it.
    panel.setLocalScale({0.5f, 0, 1});
    // One zero axis is enough to hide the panel. The centre of the screen then hits nothing,
    // neither the panel nor its label.
    frame();
    EXPECT_EQ(ui->raycast({400, 300}), nullptr);
}

TEST_F(UiSystemTest, ACanvasWithoutTheModuleIsReported) {
    // A second engine without the module, separate from the fixture's. No frame is run, so the
    // message has to come from adding the canvas; the fixture's log capture receives it.
    pf::Engine bare;
    bare.createNode("Canvas").addComponent<pf::Canvas>();
    EXPECT_TRUE(log.contains("the engine has no UiSystem module"));
}

}  // namespace
}  // namespace rcsim::test

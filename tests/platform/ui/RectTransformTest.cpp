#include "UiTest.h"

#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

void expectRect(const pf::Rect& actual, const pf::Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

struct PlacementRow {
    const char* what;
    pf::Rect parent;
    pf::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    pf::Rect expected;
};

TEST(RectTransform, RectFromAnchorsPivotPositionAndSize) {
    const pf::Rect screen(0, 0, 800, 600);
    const std::vector<PlacementRow> rows = {
        // Equal anchors at the centre: a fixed size centred on the pivot.
        {"centred", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        // Anchors over the whole parent, no size change: the parent's rect.
        {"stretched", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 800, 600}},
        // A negative size change insets both sides equally around a centred pivot.
        {"inset", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {10, 5, 780, 590}},
        // Bottom-left anchor, pivot at the rect's own corner: the position is that corner.
        {"bottom-left", screen, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        // Top-right anchor and pivot, moved in by (-10, -10).
        {"top-right", screen, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {690, 540, 100, 50}},
        // The pivot picks the rect's point that sits on the anchor.
        {"pivot top-left", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {400, 250, 100, 50}},
        // Screen-fraction anchors: 25 %..75 % across, 40 %..60 % up.
        {"fractions", screen, {0.25f, 0.4f}, {0.75f, 0.6f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 240, 400, 120}},
        // Stretched across only: width from the anchors minus 40, a fixed height raised by 10.
        {"horizontal band", screen, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-40, 30}, {20, 295, 760, 30}},
        // Inside a parent that is not at the origin.
        {"offset parent",
         {100, 50, 200, 100},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {20, 20},
         {190, 90, 20, 20}},
    };
    pf::Engine engine;
    pf::Node& node = engine.createNode("Element");
    auto& rect = node.addComponent<pf::RectTransform>();
    for (const PlacementRow& row : rows) {
        SCOPED_TRACE(row.what);
        rect.setAnchorMin(row.anchorMin);
        rect.setAnchorMax(row.anchorMax);
        rect.setPivot(row.pivot);
        rect.setAnchoredPosition(row.anchoredPosition);
        rect.setSizeDelta(row.sizeDelta);
        expectRect(rect.rectInParent(row.parent), row.expected);
    }
}

TEST(RectTransform, OffsetsPlaceCornersWhateverThePivot) {
    pf::Engine engine;
    auto& rect = engine.createNode("Element").addComponent<pf::RectTransform>();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({1, 1});
    for (const pf::Vec2 pivot : {pf::Vec2(0.5f, 0.5f), pf::Vec2(0.2f, 0.7f)}) {
        SCOPED_TRACE(pivot.x);
        rect.setPivot(pivot);
        rect.setOffsetMin({10, 20});
        rect.setOffsetMax({-30, -40});
        expectRect(rect.rectInParent({0, 0, 800, 600}), {10, 20, 760, 540});
        // Moving one corner keeps the other.
        rect.setOffsetMin({0, 0});
        expectRect(rect.rectInParent({0, 0, 800, 600}), {0, 0, 770, 560});
        EXPECT_NEAR(rect.offsetMax().x, -30.0f, 1e-4f);
        EXPECT_NEAR(rect.offsetMax().y, -40.0f, 1e-4f);
    }
}

TEST(RectTransform, NonFiniteValuesAreRefused) {
    pf::LogCapture log;
    pf::Engine engine;
    auto& rect = engine.createNode("Element").addComponent<pf::RectTransform>();
    rect.setSizeDelta({NAN, 5});
    rect.setAnchoredPosition({INFINITY, 0});
    EXPECT_EQ(rect.sizeDelta(), pf::Vec2(100, 100));
    EXPECT_EQ(rect.anchoredPosition(), pf::Vec2(0, 0));
    EXPECT_EQ(log.count("non-finite"), 2);
}

struct ScreenRow {
    const char* what;
    int width, height;  ///< screen pixels
    pf::Rect centred;   ///< screen rect of a 100 × 50 element at the centre
};

class RectTransformOnCanvas : public UiTest {};

TEST_F(RectTransformOnCanvas, ScreenRectsFollowTheCanvasScaler) {
    const float root2 = std::sqrt(2.0f);
    const std::vector<ScreenRow> rows = {
        // At the reference resolution canvas units are pixels.
        {"reference", 800, 600, {350, 275, 100, 50}},
        // Twice the reference on both sides: everything twice as large.
        {"double", 1600, 1200, {700, 550, 200, 100}},
        // Twice as wide only: width and height matched half each, scale √2.
        {"wide", 1600, 600, {800 - 50 * root2, 300 - 25 * root2, 100 * root2, 50 * root2}},
        // Half the reference: half the size.
        {"small", 400, 300, {175, 137.5f, 50, 25}},
    };
    pf::Node& canvas = createCanvas();
    pf::Node& panel = createElement(canvas, "Panel", {0, 0}, {1, 1});
    pf::Node& fraction = createElement(panel, "Fraction", {0.25f, 0.4f}, {0.75f, 0.6f});
    pf::Node& centred = engine.createNode("Centred", &panel);
    centred.addComponent<pf::RectTransform>().setSizeDelta({100, 50});
    for (const ScreenRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(engine.setScreen({row.width, row.height, 96.0f}));
        const auto w = static_cast<float>(row.width);
        const auto h = static_cast<float>(row.height);
        expectRect(panel.getComponent<pf::RectTransform>()->screenRect(), {0, 0, w, h});
        // Anchors are fractions of the parent at any scale.
        expectRect(fraction.getComponent<pf::RectTransform>()->screenRect(), {0.25f * w, 0.4f * h, 0.5f * w, 0.2f * h});
        expectRect(centred.getComponent<pf::RectTransform>()->screenRect(), row.centred);
    }
}

TEST_F(RectTransformOnCanvas, PixelPerfectCanvasRoundsToWholePixels) {
    pf::Node& canvas = createCanvas();
    canvas.getComponent<pf::Canvas>()->setPixelPerfect(true);
    pf::Node& element = engine.createNode("Element", &canvas);
    auto& rect = element.addComponent<pf::RectTransform>();
    rect.setSizeDelta({100, 50});
    rect.setAnchoredPosition({0.4f, 0.3f});
    expectRect(rect.screenRect(), {350, 275, 100, 50}, 0.0f);
}

TEST_F(RectTransformOnCanvas, ScreenRectPlacesByPixelsUnderAnyParentAndScale) {
    struct Row {
        const char* what;
        int width, height;  ///< screen pixels
        pf::Rect pixels;
    };
    const std::vector<Row> rows = {
        {"reference", 800, 600, {10, 20, 100, 50}},
        // Twice the reference: canvas units are half the pixels, the pixel rect stays.
        {"double", 1600, 1200, {-30, 700, 64, 64}},
        {"small", 400, 300, {250.5f, 0, 20, 10}},
    };
    pf::Node& canvas = createCanvas();
    pf::Node& panel = createElement(canvas, "Panel", {0.25f, 0.5f}, {0.75f, 1.0f});
    pf::Node& knob = engine.createNode("Knob", &panel);
    auto& rect = knob.addComponent<pf::RectTransform>();
    rect.setPivot({0.3f, 0.8f});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(engine.setScreen({row.width, row.height, 96.0f}));
        rect.setScreenRect(row.pixels);
        expectRect(rect.screenRect(), row.pixels);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rect.setScreenRect({nan, 0, 10, 10});
    expectRect(rect.screenRect(), rows.back().pixels);
}

TEST_F(RectTransformOnCanvas, ScaleShrinksTheRectAndEverythingBelowAboutItsPivot) {
    pf::Node& canvas = createCanvas();
    // A panel over the whole canvas, shown at 0.8 about its centre (400, 300).
    pf::Node& panel = createElement(canvas, "Panel", {0, 0}, {1, 1});
    panel.setLocalScale({0.8f, 0.8f, 1});
    pf::Node& button = engine.createNode("Button", &panel);
    auto& buttonRect = button.addComponent<pf::RectTransform>();
    buttonRect.setSizeDelta({160, 50});
    buttonRect.setAnchoredPosition({-100, -100});
    // Below the button, a label scaled twice about its lower-left corner.
    pf::Node& label = engine.createNode("Label", &button);
    auto& labelRect = label.addComponent<pf::RectTransform>();
    labelRect.setSizeDelta({40, 10});
    labelRect.setPivot({0, 0});
    label.setLocalScale({2, 2, 1});
    struct Row {
        const char* what;
        const pf::RectTransform* rect;
        pf::Rect layout;  ///< canvasRect(): before any scale
        pf::Rect shown;   ///< screenRect()
    };
    const std::vector<Row> rows = {
        {"panel", panel.getComponent<pf::RectTransform>(), {0, 0, 800, 600}, {80, 60, 640, 480}},
        // Layout (220, 175, 160, 50), each point pulled to the panel's centre by 0.8.
        {"button", &buttonRect, {220, 175, 160, 50}, {256, 200, 128, 40}},
        // Layout (300, 200, 40, 10) in the button; its own scale 2 about (300, 200), then the panel's 0.8.
        {"label", &labelRect, {300, 200, 40, 10}, {320, 220, 64, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectRect(row.rect->canvasRect(), row.layout);
        expectRect(row.rect->screenRect(), row.shown);
    }
    // Placing by pixels under the scaled parents shows the element at those pixels.
    labelRect.setScreenRect({500, 100, 30, 20});
    expectRect(labelRect.screenRect(), {500, 100, 30, 20});
    // Under a zero scale nothing can be placed: the placement stays.
    panel.setLocalScale({0, 0.8f, 1});
    const pf::Vec2 kept = labelRect.anchoredPosition();
    labelRect.setScreenRect({1, 2, 3, 4});
    EXPECT_EQ(labelRect.anchoredPosition(), kept);
    EXPECT_TRUE(log.contains("zero scale"));
}

}  // namespace
}  // namespace rcsim::test

// The exit dialog built from the platform's UI elements: its element tree as built, its buttons (also pressed
// after the dialog's component is gone), the element sizing rule, and a picture of the dialog as drawn from the
// frame's UI draw list, kept under "artefacts/menus/".

#include "menus/UICreator.h"

#include "core/CoreComponents.h"
#include "core/UiSetup.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UiDrawList.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;   ///< pixels: the reference resolution, so canvas units are pixels
constexpr int kHeight = 600;  ///< pixels

/// A headless engine with the UI, the shipped resources and every component type content carries.
class UiEngine {
public:
    // The component types are registered last because they go into the registry owned by the
    // Resources module, which has to exist by then. Prefabs such as the UITest scene rely on that
    // registry to create their components.
    UiEngine() {
        engine.setHeadless(true);
        engine.setScreen({kWidth, kHeight, 0});
        engine.addModule<pf::Input>();
        engine.addModule<pf::RenderWorld>();
        auto& resources = engine.addModule<pf::Resources>(shippedResources());
        enableUi(engine);
        registerCoreComponents(resources.components());
    }
    pf::Resources& resources() { return *engine.module<pf::Resources>(); }
    pf::Engine engine;
};

class ExitDialog : public ::testing::Test {
protected:
    // Adding the component does not make the dialog available to the tests yet; the frame run here
    // gives it the chance to build its elements. The engine owns the node, and host merely points
    // to it.
    void SetUp() override {
        host = &ui.engine.createNode("ExitDialog");
        host->addComponent<UICreator>();
        ui.engine.runFrame();
    }

    // Searches direct children and returns the first of that name. A null parent gives null, so
    // panel() can chain through canvas() and a missing canvas shows up as a missing panel instead
    // of a crash.
    pf::Node* child(pf::Node* parent, const std::string& name) {
        if (parent == nullptr) return nullptr;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->name() == name) return parent->child(i);
        return nullptr;
    }
    pf::Node* canvas() { return child(host, "Canvas"); }
    pf::Node* panel() { return child(canvas(), "Panel"); }
    /// The panel's child of that name whose first text reads label (a text itself or a button's label).
    pf::Node* element(const std::string& name, const std::string& label) {
        // The name alone is not enough, because the panel has several children named "Text" and
        // several named "Button"; the label tells them apart.
        pf::Node* p = panel();
        for (std::size_t i = 0; p != nullptr && i < p->childCount(); ++i) {
            pf::Node* node = p->child(i);
            const auto* text = node->getComponentInChildren<pf::Text>();
            if (node->name() == name && text != nullptr && text->text() == label) return node;
        }
        return nullptr;
    }
    // Returns a reference and so cannot report a missing button by null; the exception ends the
    // test with the label in its message.
    pf::Button& button(const std::string& label) {
        pf::Node* node = element("Button", label);
        if (node == nullptr || node->getComponent<pf::Button>() == nullptr)
            throw std::runtime_error("no button " + label);
        return *node->getComponent<pf::Button>();
    }
    void press(const std::string& label) {
        pf::Button& b = button(label);
        b.onClick().invoke(b);
    }

    UiEngine ui;
    pf::Node* host = nullptr;
};

TEST_F(ExitDialog, CanvasEventSystemAndPanelAreBuiltUnderTheComponentsNode) {
    ASSERT_NE(canvas(), nullptr);
    EXPECT_EQ(canvas()->layer(), 5);
    const auto* c = canvas()->getComponent<pf::Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isRootCanvas());
    EXPECT_TRUE(c->pixelPerfect());
    const auto* scaler = canvas()->getComponent<pf::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->referenceResolution(), pf::Vec2(800, 600));

    const auto* events =
        child(canvas(), "EventSystem") ? child(canvas(), "EventSystem")->getComponent<pf::EventSystem>() : nullptr;
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->sendNavigationEvents());
    EXPECT_EQ(events->dragThreshold(), 5);
    EXPECT_EQ(events->horizontalAxis(), "Horizontal");
    EXPECT_EQ(events->verticalAxis(), "Vertical");

    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->layer(), 5);
    const auto* rect = panel()->getComponent<pf::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors at opposite corners with zero offsets make the panel fill the canvas, and the scale
    // below then shrinks it. On 800 x 600 that shows 640 x 480 about the centre, leaving margins
    // of 80 at the sides and 60 above and below, which the picture test measures.
    EXPECT_EQ(rect->anchorMin(), pf::Vec2(0, 0));
    EXPECT_EQ(rect->anchorMax(), pf::Vec2(1, 1));
    EXPECT_EQ(rect->offsetMin(), pf::Vec2(0, 0));
    EXPECT_EQ(rect->offsetMax(), pf::Vec2(0, 0));
    EXPECT_EQ(panel()->localScale(), pf::Vec3(0.8f, 0.8f, 1));
    const auto* image = panel()->getComponent<pf::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->texture(), nullptr);
    // Compares the texture objects, not their pixels, so it relies on a second load of the same
    // name giving back the same object.
    EXPECT_EQ(image->texture(), ui.resources().load<pf::Texture2D>("UIPrefabs/UIPanel"));
    EXPECT_EQ(image->type(), pf::ImageType::Simple);
}

TEST_F(ExitDialog, TextsAndButtonsStandWhereAndAsTheDialogWants) {
    struct Row {
        const char* name;  ///< node name
        const char* text;  ///< its text, or the button's label
        pf::Vec2 position;
        int fontSize;
        pf::Vec2 size;  ///< 0: any
    };
    // Positions, font sizes and sizes are in the panel's own units, before its scale of 0.8. A
    // button of 160 x 50 at (-100, -100) therefore appears as 128 x 40 at 80 pixels left of and
    // below the centre.
    const std::vector<Row> rows = {
        {"Text", "Message", {0, 100}, 32, {}},
        {"Text", "Are you sure, you want to exit?", {0, 0}, 24, {}},
        {"Button", "Yes", {-100, -100}, 24, {160, 50}},
        {"Button", "No", {100, -100}, 24, {160, 50}},
    };
    const auto buttonPicture = ui.resources().load<pf::Texture2D>("UIPrefabs/UIButtonDefault");
    ASSERT_NE(buttonPicture, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        pf::Node* node = element(row.name, row.text);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->layer(), 5);
        EXPECT_EQ(node->localScale(), pf::Vec3::one());
        const auto* rect = node->getComponent<pf::RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->anchoredPosition(), row.position);
        if (row.size != pf::Vec2()) {
            EXPECT_EQ(rect->canvasRect().size(), row.size);
        }

        // Cannot be null here, because element() matched the node by this very text. For a "Text"
        // row it sits on the node itself, for a button on a child node.
        const auto* text = node->getComponentInChildren<pf::Text>();
        EXPECT_EQ(text->fontSize(), row.fontSize);
        EXPECT_EQ(text->font(), "Arial.ttf");
        EXPECT_EQ(text->alignment(), pf::TextAnchor::MiddleCenter);
        EXPECT_EQ(text->horizontalOverflow(), pf::HorizontalWrapMode::Overflow);
        EXPECT_EQ(text->color(), pf::Color::blue());
        EXPECT_EQ(text->node().layer(), 5);

        // Only the two "Button" rows get past this condition; for plain texts the component is
        // absent and the checks are skipped.
        if (const auto* b = node->getComponent<pf::Button>()) {
            EXPECT_TRUE(b->interactable());
            EXPECT_EQ(text->node().name(), "Text");
            const auto* image = node->getComponent<pf::Image>();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->texture(), buttonPicture);
        }
    }
}

TEST_F(ExitDialog, YesQuits) {
    // Checked before the press, so that the request seen afterwards can only come from "Yes".
    // Quitting is a flag on the engine, and the test goes on running normally.
    EXPECT_FALSE(ui.engine.quitRequested());
    press("Yes");
    EXPECT_TRUE(ui.engine.quitRequested());
}

TEST_F(ExitDialog, NoRemovesTheControllerButTheDialogStaysOnScreen) {
    press("No");
    // The component is removed during the frame, not by the press itself. Its canvas, panel and
    // buttons are separate nodes below host and are neither removed nor hidden with it.
    ui.engine.runFrame();
    EXPECT_EQ(host->getComponent<UICreator>(), nullptr);
    ASSERT_NE(canvas(), nullptr);
    EXPECT_NE(panel(), nullptr);
    EXPECT_NE(element("Text", "Are you sure, you want to exit?"), nullptr);
    EXPECT_NE(element("Button", "Yes"), nullptr);
    EXPECT_FALSE(ui.engine.quitRequested());
    const pf::UiDrawList& drawn = ui.engine.module<pf::UiDrawListSource>()->uiDrawList();
    EXPECT_FALSE(drawn.empty());
}

// The buttons outlive the component they call: pressed once it has been removed — by "No", or destroyed at once
// — they do nothing (and the sanitizer build sees no use of the freed component).
TEST_F(ExitDialog, ButtonsPressedAfterTheComponentIsGoneDoNothing) {
    struct Row {
        const char* how;
        bool byNo;
    };
    for (const Row row : {Row{"removed by No", true}, Row{"destroyed at once", false}}) {
        SCOPED_TRACE(row.how);
        // host is pointed at a fresh dialog, so canvas(), panel() and press() now work on this
        // one. The dialog from SetUp() stays in the engine but is not touched again.
        host = &ui.engine.createNode(std::string("Dialog ") + row.how);
        host->addComponent<UICreator>();
        ui.engine.runFrame();
        if (row.byNo) {
            press("No");
            press("No");  // twice in one frame: the second press meets a component being removed
        } else {
            // Takes the component away at once, without waiting for the frame, so the two rows
            // cover both ways in which a button can outlive what it calls.
            ui.engine.destroyImmediate(*host->getComponent<UICreator>());
        }
        ui.engine.runFrame();
        // Must stop the test if it fails: with the component still alive, "Yes" below would
        // request a quit and the later checks would prove nothing.
        ASSERT_EQ(host->getComponent<UICreator>(), nullptr);
        // The capture starts after the removal, so it holds the messages of the presses below and
        // none from tearing the component down. It is needed because a failing handler shows in
        // the log and not as an exception here.
        pf::LogCapture log;
        press("Yes");
        press("No");
        ui.engine.runFrame();
        EXPECT_FALSE(ui.engine.quitRequested());
        EXPECT_FALSE(log.contains("message handler")) << "a handler failed";
        ui.engine.destroyImmediate(*host);
    }
}

TEST(UICreatorSetSize, BothEdgesMoveByThePivot) {
    UiEngine ui;
    pf::Node& canvasNode = ui.engine.createNode("Canvas");
    canvasNode.addComponent<pf::Canvas>();
    struct Row {
        const char* what;
        pf::Vec2 pivot;
        pf::Vec2 anchorMin, anchorMax;  ///< of the 800 x 600 canvas
        pf::Vec2 before;                ///< sizeDelta before
        pf::Vec2 wanted;
        pf::Vec2 offsetMin, offsetMax;  ///< expected after
    };
    const pf::Vec2 mid(0.5f, 0.5f);
    // The expected offsets follow from the size change d = wanted - current: the lower edge moves
    // by -d * pivot, the upper one by d * (1 - pivot). About the centre, 100 x 100 starts at
    // offsets -50 and 50; d is (60, -50), which gives (-80, -25) and (80, 25). The stretched row
    // starts at 800 x 600 with zero offsets; d is (-640, -550), so the edges move inwards by 320
    // and 275.
    const std::vector<Row> rows = {
        {"grow about the lower-left corner", {0, 0}, mid, mid, {100, 100}, {160, 50}, {0, 0}, {160, 50}},
        {"grow about the centre", mid, mid, mid, {100, 100}, {160, 50}, {-80, -25}, {80, 25}},
        {"grow about the upper-right corner", {1, 1}, mid, mid, {100, 100}, {160, 50}, {-160, -50}, {0, 0}},
        {"shrink about the lower-left corner", {0, 0}, mid, mid, {300, 200}, {160, 50}, {0, 0}, {160, 50}},
        {"shrink about the centre", mid, mid, mid, {300, 200}, {160, 50}, {-80, -25}, {80, 25}},
        {"shrink about the upper-right corner", {1, 1}, mid, mid, {300, 200}, {160, 50}, {-160, -50}, {0, 0}},
        {"mixed pivot, one side grows, one shrinks", {0, 1}, mid, mid, {100, 100}, {160, 50}, {0, -50}, {160, 0}},
        {"stretched over the canvas, shrunk about the centre",
         mid,
         {0, 0},
         {1, 1},
         {0, 0},
         {160, 50},
         {320, 275},
         {-320, -275}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new node for each row, so no pivot, anchor or offset carries over from the row before.
        pf::Node& node = ui.engine.createNode(row.what, &canvasNode);
        auto& rect = node.addComponent<pf::RectTransform>();
        rect.setPivot(row.pivot);
        rect.setAnchorMin(row.anchorMin);
        rect.setAnchorMax(row.anchorMax);
        rect.setSizeDelta(row.before);
        UICreator::SetSize(rect, row.wanted);
        EXPECT_EQ(rect.offsetMin(), row.offsetMin);
        EXPECT_EQ(rect.offsetMax(), row.offsetMax);
        // Checks the result independently of the offsets. In the stretched row the anchors span
        // 800 x 600, and taking 320 off both sides and 275 off top and bottom leaves 160 x 50.
        EXPECT_EQ(rect.canvasRect().size(), row.wanted);
    }
}

// --- the picture -----------------------------------------------------------------------------------------------

/// The frame's UI draw list painted over a background the way the renderer draws it (straight alpha, vertex
/// colour times the texture's nearest texel), bottom row first.
class Painter {
public:
    Painter(int width, int height, pf::Rgba8 background)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, background) {}

    // Batches are painted in list order, each blending over what is already there, so a changed
    // order would hide texts behind the panel. The texels are fetched once per batch and stay
    // empty for one without a texture, where paintQuad() does not read them.
    void paint(const pf::UiDrawList& list) {
        const auto vertices = list.vertices();
        const auto indices = list.indices();
        for (const pf::UiBatch& batch : list.batches()) {
            const std::vector<pf::Rgba8> texels =
                batch.texture ? batch.texture->getPixels32() : std::vector<pf::Rgba8>{};
            // The list holds quads: four corners, six indices each.
            for (std::uint32_t i = batch.firstIndex; i + 6 <= batch.firstIndex + batch.indexCount; i += 6) {
                // The first and third index of a quad name opposite corners, the lower-left and
                // the upper-right. Two corners are enough because the quads are taken as upright
                // rectangles.
                const pf::UiVertex& low = vertices[indices[i]];
                const pf::UiVertex& high = vertices[indices[i + 2]];
                paintQuad(low, high, batch.texture.get(), texels);
            }
        }
    }
    const std::vector<pf::Rgba8>& pixels() const { return pixels_; }
    // There is no range check; callers must keep x and y inside the picture.
    pf::Rgba8 at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    void paintQuad(const pf::UiVertex& low, const pf::UiVertex& high, const pf::Texture2D* texture,
                   const std::vector<pf::Rgba8>& texels) {
        // Edges are rounded to whole pixels and cut off at the picture's border, with x1 and y1
        // exclusive. A quad without width or height gives an empty loop, so the divisions by its
        // extent below are never reached.
        const int x0 = std::max(0, static_cast<int>(std::lround(low.position.x)));
        const int x1 = std::min(width_, static_cast<int>(std::lround(high.position.x)));
        const int y0 = std::max(0, static_cast<int>(std::lround(low.position.y)));
        const int y1 = std::min(height_, static_cast<int>(std::lround(high.position.y)));
        // The colour of one corner is used for the whole quad, so a gradient between corners would
        // not be reproduced.
        const pf::Color tint = low.color.toColor();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                pf::Color source = tint;
                if (texture != nullptr) {
                    // Samples at the pixel's centre. For a quad from x 100 to 200 with u from 0 to
                    // 1, pixel 150 gives u = 50.5 / 100 = 0.505, which is texel 32 of a texture 64
                    // wide.
                    const float u = low.uv.x + (x + 0.5f - low.position.x) / (high.position.x - low.position.x) *
                                                   (high.uv.x - low.uv.x);
                    const float v = low.uv.y + (y + 0.5f - low.position.y) / (high.position.y - low.position.y) *
                                                   (high.uv.y - low.uv.y);
                    // Without the clamp a u or v of exactly 1 would index one past the last texel.
                    const int tx = std::clamp(static_cast<int>(u * texture->width()), 0, texture->width() - 1);
                    const int ty = std::clamp(static_cast<int>(v * texture->height()), 0, texture->height() - 1);
                    source = source * texels[static_cast<std::size_t>(ty) * texture->width() + tx].toColor();
                }
                pf::Rgba8& target = pixels_[static_cast<std::size_t>(y) * width_ + x];
                const pf::Color below = target.toColor();
                // The source's alpha serves as the blend weight and is replaced by 1 in the colour
                // itself, so the picture stays opaque over its opaque background. With alpha 0.25
                // a pixel keeps three quarters of what lay below.
                target =
                    pf::Rgba8::fromColor(pf::Color::lerp(below, pf::Color(source.r, source.g, source.b, 1), source.a));
            }
    }

    int width_;
    int height_;
    std::vector<pf::Rgba8> pixels_;
};

/// Pixels inside a screen rect (pixels from the bottom-left) whose blue stands well above red and green: the
/// dialog's blue text.
int bluePixels(const Painter& picture, const pf::Rect& rect) {
    int count = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
            const pf::Rgba8 p = picture.at(x, y);
            if (p.b > p.r + 80 && p.b > p.g + 80) ++count;
        }
    return count;
}

// Allows a difference of 2 per channel for rounding in the blending; alpha is not compared.
bool sameColour(pf::Rgba8 a, pf::Rgba8 b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(ExitDialog, PictureShowsThePanelTheTextsAndBothButtons) {
    const pf::UiDrawList& list = ui.engine.module<pf::UiDrawListSource>()->uiDrawList();
    ASSERT_EQ(list.screenWidth(), kWidth);
    ASSERT_EQ(list.screenHeight(), kHeight);
    // Bluish, but not counted by bluePixels(): its blue is 72 above red and 43 above green, both
    // short of the 80 required.
    const pf::Rgba8 background{48, 77, 120, 255};
    Painter picture(kWidth, kHeight, background);
    picture.paint(list);
    const fs::path folder = fs::current_path() / "artefacts" / "menus";
    fs::create_directories(folder);
    EXPECT_TRUE(pf::ImageCodec::writePng(folder / "exit-dialog.png", picture.pixels(), kWidth, kHeight));

    // Each text: blue glyph pixels over the box its lines were laid out in, about ten per letter at least.
    for (const char* label : {"Message", "Are you sure, you want to exit?", "Yes", "No"}) {
        SCOPED_TRACE(label);
        pf::Node* node = element("Text", label);
        // "Yes" and "No" are not direct "Text" children of the panel but labels inside buttons, so
        // the first lookup finds nothing and this one takes over.
        if (node == nullptr) node = element("Button", label);
        ASSERT_NE(node, nullptr);
        const pf::Text* text = node->getComponentInChildren<pf::Text>();
        const pf::Rect rect = text->node().getComponent<pf::RectTransform>()->screenRect();
        const pf::Vec2 size = text->layoutResult().size;
        const pf::Rect glyphs(rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2, size.x, size.y);
        // The length includes spaces and punctuation: "Yes" needs more than 30 blue pixels, the
        // question with its 31 characters more than 310.
        EXPECT_GT(bluePixels(picture, glyphs), 10 * static_cast<int>(std::string(label).size())) << label;
    }
    // The panel: 0.8 of the screen about its centre, the background around it.
    const pf::Rgba8 panelColour = picture.at(kWidth / 2, 350);  // between the title and the question
    EXPECT_FALSE(sameColour(panelColour, background));
    // The panel's edges lie at x 80 and 720 and at y 60 and 540. The points here are 2 pixels
    // inside them and those of the next loop 3 pixels outside, which leaves room for rounding at
    // the edge while still pinning down the size.
    for (const auto& [x, y] :
         {std::pair{kWidth / 2, 62}, {kWidth / 2, kHeight - 62}, {82, kHeight / 2}, {kWidth - 82, kHeight / 2}})
        EXPECT_FALSE(sameColour(picture.at(x, y), background)) << x << ", " << y << ": the panel's frame";
    for (const auto& [x, y] :
         {std::pair{kWidth / 2, 57}, {kWidth / 2, kHeight - 57}, {77, kHeight / 2}, {kWidth - 77, kHeight / 2}})
        EXPECT_TRUE(sameColour(picture.at(x, y), background)) << x << ", " << y << ": outside the panel";
    // Each button: its light picture over the shown 160 x 50 rect (0.8 of it), the panel just beside it.
    for (const char* label : {"Yes", "No"}) {
        SCOPED_TRACE(label);
        const pf::Rect rect = element("Button", label)->getComponent<pf::RectTransform>()->screenRect();
        EXPECT_NEAR(rect.width, 160 * 0.8f, 1);
        EXPECT_NEAR(rect.height, 50 * 0.8f, 1);
        const int middle = static_cast<int>(rect.y + rect.height / 2);
        // Taken near the left edge at half height, clear of the centred label. "Yes" spans x 256
        // to 384, so this reads at 264 and the panel sample below at 248; for "No", from 416, the
        // panel is read at 408, in the gap between the buttons.
        const pf::Rgba8 inside = picture.at(static_cast<int>(rect.x + 8), middle);
        EXPECT_GT(inside.r, 180);
        EXPECT_FALSE(sameColour(inside, panelColour));
        EXPECT_TRUE(sameColour(picture.at(static_cast<int>(rect.x - 8), middle), panelColour));
    }
}

TEST(UITestScene, CarriesTheExitDialogAndTheToolkitPages) {
    UiEngine ui;
    const auto scene = ui.resources().load<pf::Prefab>("scenes/UITest");
    ASSERT_NE(scene, nullptr);
    scene->instantiate(ui.engine);
    // The scene's components get two frames to build their elements before the lookups. The canvas
    // and panel checked below are what UICreator builds under its node, so finding them shows that
    // the component ran, not merely that it was loaded.
    ui.engine.runFrame();
    ui.engine.runFrame();
    pf::Node* dialog = ui.engine.find("ExitDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->getComponent<UICreator>(), nullptr);
    EXPECT_NE(dialog->find("Canvas/Panel"), nullptr);
    for (const char* name : {"panel1", "text1", "Menu1", "ButtonName3"})
        EXPECT_NE(ui.engine.find(name), nullptr) << name;
    EXPECT_EQ(ui.engine.find("Menu2"), nullptr);
}

}  // namespace
}  // namespace rcsim::test

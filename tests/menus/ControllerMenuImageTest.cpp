// What a person sees of the calibration wizard, drawn by the real GL renderer in an off-screen window
// (Mesa, no display needed): the screen with its pages through the real context on the shipped airfield.
// Each label is drawn once as it stands and once blanked; the pixels that differ must lie where the label
// stands, so the prompt and the buttons are really rendered. The pictures are kept in the test folder
// under "artefacts/menus/".

#include "menus/ControllerMenu.h"

#include "core/Context.h"
#include "core/UIMenu.h"
#include "menus/MenuFixture.h"
#include "platform/input/SdlWindow.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/ScreenPixels.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "radio/Controller.h"
#include "support/PixelDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

constexpr int kWidth = 800;   ///< pixels
constexpr int kHeight = 600;  ///< pixels
constexpr int kMargin = 3;    ///< pixels a glyph may reach past its element's rectangle

fs::path artefacts() {
    const fs::path folder = fs::current_path() / "artefacts" / "menus";
    fs::create_directories(folder);
    return folder;
}

void keep(std::vector<pf::Rgba8> pixels, const std::string& name) {
    for (pf::Rgba8& pixel : pixels) pixel.a = 255;
    EXPECT_TRUE(pf::ImageCodec::writePng(artefacts() / (name + ".png"), pixels, kWidth, kHeight));
}

/// A screen-fraction rectangle (x, y, width, height from the top-left) in pixels, rows from the top.
struct Box {
    int minX, minY, maxX, maxY;
    static Box of(float x, float y, float w, float h) {
        return {static_cast<int>(x * kWidth), static_cast<int>(y * kHeight), static_cast<int>((x + w) * kWidth),
                static_cast<int>((y + h) * kHeight)};
    }
    bool holds(int px, int py) const {
        return px >= minX - kMargin && px <= maxX + kMargin && py >= minY - kMargin && py <= maxY + kMargin;
    }
};

/// Where two pictures differ, split into inside and outside a box.
struct Difference {
    int inside = 0;
    int outside = 0;
};

Difference compare(const std::vector<pf::Rgba8>& a, const std::vector<pf::Rgba8>& b, const Box& box) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!pixelsDiffer(a[i], b[i])) continue;
        const int x = static_cast<int>(i) % kWidth;
        const int y = kHeight - 1 - static_cast<int>(i) / kWidth;  // pixel rows start at the bottom
        (box.holds(x, y) ? d.inside : d.outside) += 1;
    }
    return d;
}

class WizardImage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Controller::shared.reset();
        pf::Engine& engine = fixture.engine();
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"wizard image test", kWidth, kHeight});
        ASSERT_TRUE(window->hasContext()) << "no off-screen GL context (Mesa's EGL drivers installed?)";
        engine.addModule<pf::GlRenderer>(*window);
        fixture.prepare();
        fixture.context().loadScreen(Context::LEVEL_CONTROLLER_SETUP);
        fixture.runFrames(5);
        pf::Node* node = engine.find("ControllerMenu");
        wizard = node != nullptr ? node->getComponent<ControllerMenu>() : nullptr;
        ASSERT_NE(wizard, nullptr);
        ASSERT_EQ(engine.screen().width, kWidth);
    }
    void TearDown() override { Controller::shared.reset(); }

    std::vector<pf::Rgba8> frame() {
        return nextScreenPixels(*fixture.engine().module<pf::GlRenderer>(), kWidth, kHeight,
                                [&] { fixture.runFrames(1); });
    }

    /// The text of the page element (a text, or a button's label) showing wanted.
    pf::Text* label(int stage, const std::string& wanted) {
        for (const pf::Handle<pf::Node>& node : wizard->page(stage)->goList)
            if (pf::Text* text = node ? node->getComponentInChildren<pf::Text>() : nullptr)
                if (text->text() == wanted) return text;
        return nullptr;
    }

    /// Each label drawn and blanked in turn: its pixels lie in its rectangle, and there are some.
    void expectLabelsRendered(int stage, const std::vector<std::pair<std::string, Box>>& labels,
                              const std::vector<pf::Rgba8>& shown) {
        for (const auto& [wanted, box] : labels) {
            SCOPED_TRACE(wanted);
            pf::Text* text = label(stage, wanted);
            ASSERT_NE(text, nullptr);
            text->setText("");
            const std::vector<pf::Rgba8> blank = frame();
            text->setText(wanted);
            const Difference d = compare(shown, blank, box);
            const int area = (box.maxX - box.minX) * (box.maxY - box.minY);
            EXPECT_GT(d.inside, std::max(20, area / 400)) << "glyph pixels where the label stands";
            EXPECT_EQ(d.outside, 0) << "nothing else changed";
        }
    }

    MenuFixture fixture;
    pf::SdlWindow* window = nullptr;
    ControllerMenu* wizard = nullptr;
};

TEST_F(WizardImage, FirstStageShowsItsTextsAndButtons) {
    ASSERT_EQ(wizard->page(1)->state, 1);
    const std::vector<pf::Rgba8> shown = frame();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth * kHeight));
    keep(shown, "controller-setup-stage-1");
    expectLabelsRendered(1,
                         {{"We need to examine and assign the controller controls.", Box::of(0.1f, 0.5f, 0.8f, 0.2f)},
                          {"Center all sticks, \nthen start the setup:", Box::of(0.3f, 0.6f, 0.4f, 0.2f)},
                          {"Start", Box::of(0.4f, 0.8f, 0.2f, 0.1f)},
                          {"Cancel", Box::of(0.01f, 0.01f, 0.1f, 0.1f)}},
                         shown);
}

TEST_F(WizardImage, MeasuringStageShowsItsPromptAndTheStickViews) {
    pf::Button* start = wizard->page(1)->getButtonObject("button2");
    ASSERT_NE(start, nullptr);
    start->onClick().invoke(*start);
    fixture.runFrames(3);
    ASSERT_EQ(wizard->page(2)->state, 1);
    const std::vector<pf::Rgba8> shown = frame();
    keep(shown, "controller-setup-stage-2");
    expectLabelsRendered(2,
                         {{"1. Hold LEFT stick full FORWARD", Box::of(0.3f, 0.6f, 0.4f, 0.2f)},
                          {"Cancel", Box::of(0.01f, 0.01f, 0.1f, 0.1f)}},
                         shown);

    // The left stick view: a landscape screen puts it 0.1 of the height from the bottom-left corner, 0.3 of
    // the height square; its gimbal's red knob is in it (red however the field's sky lights it).
    const Box view = Box::of(0.075f, 0.6f, 0.225f, 0.3f);
    int knob = 0;
    for (int y = view.minY; y < view.maxY; ++y)
        for (int x = view.minX; x < view.maxX; ++x) {
            const pf::Rgba8& p = shown[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)];
            if (p.r > 80 && p.r > 3 * p.g && p.r > 3 * p.b) ++knob;
        }
    EXPECT_GT(knob, 20) << "the left stick's knob is drawn in its view";
}

}  // namespace
}  // namespace rcsim::test

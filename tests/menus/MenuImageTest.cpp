// What a person sees of each screen, drawn by the real GL renderer into an off-screen window (Mesa, no display
// needed) with the UI over the scene, from the real start-up with the shipped content: the main menu and its
// camera, wind and controls pages, the content browser, the import screen and the play screen. Each screen is
// kept as a picture in the test folder under "artefacts/menus/" and checked for what a person checks: every
// text on it (titles, button labels) and every button is drawn where it stands, and on the main menu the
// picked model is drawn. With time frozen each is drawn again without the one thing looked at; the pixels
// that change must be enough and lie where that thing stands.

#include "core/Context.h"
#include "core/StartupFixture.h"
#include "menus/MainMenu.h"
#include "menus/ScreenUser.h"
#include "model/ModelControl.h"
#include "platform/input/SdlWindow.h"
#include "platform/math/Vec3.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/ScreenPixels.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/PixelDifference.h"
#include "support/ScreenBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

constexpr int kWidth = 800;        ///< pixels
constexpr int kHeight = 600;       ///< pixels
constexpr float kMargin = 3;       ///< pixels a change may lie outside the thing's rect (antialiasing)
constexpr int kScreenChange = 60;  ///< frames

fs::path artefacts() {
    const fs::path folder = fs::current_path() / "artefacts" / "menus";
    fs::create_directories(folder);
    return folder;
}

/// The changes lie inside box, grown by the margin.
void expectInside(const Difference& d, const pf::Rect& box, const std::string& what) {
    EXPECT_GE(static_cast<float>(d.minX), box.x - kMargin) << what;
    EXPECT_LE(static_cast<float>(d.maxX), box.x + box.width + kMargin) << what;
    EXPECT_GE(static_cast<float>(d.minY), box.y - kMargin) << what;
    EXPECT_LE(static_cast<float>(d.maxY), box.y + box.height + kMargin) << what;
}

/// The part of rect on the screen.
pf::Rect clipped(const pf::Rect& rect) {
    const float x0 = std::max(rect.x, 0.0f), y0 = std::max(rect.y, 0.0f);
    const float x1 = std::min(rect.x + rect.width, static_cast<float>(kWidth));
    const float y1 = std::min(rect.y + rect.height, static_cast<float>(kHeight));
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

std::size_t visibleCharacters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n' && c != '\t'; }));
}

class MenuImage : public ::testing::Test {
protected:
    MenuImage() : fixture(StartupFixture::Options{.awaitWorker = true}) {}

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        pf::Engine& engine = fixture.engine();
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"menu image test", kWidth, kHeight});
        ASSERT_TRUE(window->hasContext()) << "no off-screen GL context (Mesa's EGL drivers installed?)";
        renderer = &engine.addModule<pf::GlRenderer>(*window);
        user = std::make_unique<ScreenUser>(engine);
        // The start screen's context carries the floor; this one is made without that screen.
        ctx().floorObject1 = engine.module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ASSERT_TRUE(user->runUntil([&] { return onScreen(Context::LEVEL_MENU) && shows("Start"); }, 2 * kScreenChange))
            << "the start-up reaches the main menu";
        ASSERT_TRUE(user->runUntil([&] { return static_cast<bool>(ctx().model); }, kScreenChange))
            << "the main menu shows its model";
    }
    void TearDown() override { fixture.engine().time().setTimeScale(1); }

    Context& ctx() { return fixture.context(); }
    bool onScreen(int level) { return fixture.engine().module<pf::Screens>()->current() == level; }
    bool shows(const std::string& label) { return user->button(label) != nullptr; }
    bool waitFor(const std::string& label) {
        const bool shown = user->runUntil([&] { return shows(label); }, kScreenChange);
        EXPECT_TRUE(shown) << "no button \"" << label << "\" comes; the screen shows: " << user->buttonsShown();
        return shown;
    }

    /// The screen as the next frame draws it.
    std::vector<pf::Rgba8> draw() {
        std::vector<pf::Rgba8> screen = nextScreenPixels(*renderer, kWidth, kHeight, [&] { user->frames(1); });
        EXPECT_FALSE(screen.empty()) << "the screen is read back at the window's size";
        return screen;
    }
    /// The changes to the picture when the graphic is not drawn.
    Difference withoutGraphic(const std::vector<pf::Rgba8>& picture, pf::Component& graphic) {
        graphic.setEnabled(false);
        const std::vector<pf::Rgba8> without = draw();
        graphic.setEnabled(true);
        return compare(picture, without, kWidth);
    }

    /// Texts drawn now: enabled, on active nodes, with something to read.
    std::vector<pf::Text*> textsShown() {
        std::vector<pf::Text*> shown;
        for (pf::Node* root : fixture.engine().roots())
            for (pf::Text* text : root->getComponentsInChildren<pf::Text>())
                if (text->enabled() && visibleCharacters(text->text()) > 0) shown.push_back(text);
        return shown;
    }
    /// Buttons on screen with a picture of their own that is not see-through (as a touch area over the
    /// close-up inset is).
    std::vector<pf::Image*> buttonPictures() {
        std::vector<pf::Image*> pictures;
        for (pf::Node* root : fixture.engine().roots())
            for (pf::Button* button : root->getComponentsInChildren<pf::Button>())
                if (pf::Image* image = button->node().getComponent<pf::Image>();
                    image != nullptr && image->enabled() && image->drawColor().a > 0.1f)
                    pictures.push_back(image);
        return pictures;
    }

    /// Keeps the screen's picture and checks each text and button on it; time stands still meanwhile.
    std::vector<pf::Rgba8> checkScreen(const std::string& name, const std::vector<std::string>& mustRead) {
        pf::Engine& engine = fixture.engine();
        engine.time().setTimeScale(0);
        user->frames(2);
        const std::vector<pf::Rgba8> picture = draw();
        std::vector<pf::Rgba8> opaque = picture;
        for (pf::Rgba8& pixel : opaque) pixel.a = 255;
        EXPECT_TRUE(pf::ImageCodec::writePng(artefacts() / (name + ".png"), opaque, kWidth, kHeight)) << name;
        EXPECT_EQ(compare(picture, draw(), kWidth).count, 0) << name << ": the frozen screen is drawn the same twice";

        std::vector<std::string> read;
        for (pf::Text* text : textsShown()) {
            const std::string what = name + ": the text \"" + text->text() + "\"";
            const pf::Rect rect = clipped(text->node().getComponent<pf::RectTransform>()->screenRect());
            EXPECT_GT(rect.width * rect.height, 0.0f) << what << " stands on the screen";
            const Difference d = withoutGraphic(picture, *text);
            EXPECT_GE(static_cast<std::size_t>(d.count), 4 * visibleCharacters(text->text())) << what << " is drawn";
            if (d.count > 0) expectInside(d, rect, what + " is drawn where it stands");
            read.push_back(text->text());
        }
        for (const std::string& wanted : mustRead)
            EXPECT_NE(std::find(read.begin(), read.end(), wanted), read.end()) << name << " reads \"" << wanted << "\"";
        for (pf::Image* image : buttonPictures()) {
            const pf::Button* button = image->node().getComponent<pf::Button>();
            const std::string what = name + ": the button \"" +
                                     (button->label() != nullptr ? button->label()->text() : std::string()) + "\"";
            const pf::Rect rect = clipped(image->node().getComponent<pf::RectTransform>()->screenRect());
            const Difference d = withoutGraphic(picture, *image);
            EXPECT_GE(static_cast<float>(d.count), 0.3f * rect.width * rect.height) << what << " is drawn";
            if (d.count > 0) expectInside(d, rect, what + " is drawn where it stands");
        }
        engine.time().setTimeScale(1);
        return picture;
    }

    /// The screen box of the model's renderers seen by camera; false when a corner lies behind it.
    static bool screenBox(const pf::Camera& camera, const std::vector<pf::MeshRenderer*>& renderers, pf::Rect& box) {
        std::vector<pf::Vec3> corners;
        for (const pf::MeshRenderer* renderer : renderers) {
            const pf::Bounds b = renderer->worldBounds();
            const std::vector<pf::Vec3> own = boxCorners(b.min(), b.max());
            corners.insert(corners.end(), own.begin(), own.end());
        }
        return test::screenBox(camera, corners, box);
    }

    StartupFixture fixture;
    pf::SdlWindow* window = nullptr;
    pf::GlRenderer* renderer = nullptr;
    std::unique_ptr<ScreenUser> user;
};

TEST_F(MenuImage, TheMainMenuShowsItsButtonsAndThePickedModelTurningOnTheField) {
    const std::vector<pf::Rgba8> picture = checkScreen(
        "main-menu", {"Start", "User Content", "Controls Setup", "Share this app with friends!",
                      MainMenu::modelLabel(ctx().modelItems[static_cast<std::size_t>(ctx().curModel)]->title)});

    ASSERT_TRUE(ctx().model);
    const std::vector<pf::MeshRenderer*> renderers = ctx().model.get()->getComponentsInChildren<pf::MeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    pf::Node* cameraNode = fixture.engine().find("Camera");
    ASSERT_NE(cameraNode, nullptr);
    const pf::Camera* camera = cameraNode->getComponent<pf::Camera>();
    ASSERT_NE(camera, nullptr);
    pf::Rect box;
    ASSERT_TRUE(screenBox(*camera, renderers, box)) << "the model stands in front of the menu camera";
    fixture.engine().time().setTimeScale(0);
    for (pf::MeshRenderer* r : renderers) r->setEnabled(false);
    const std::vector<pf::Rgba8> without = draw();
    for (pf::MeshRenderer* r : renderers) r->setEnabled(true);
    fixture.engine().time().setTimeScale(1);
    const Difference d = compare(picture, without, kWidth);
    EXPECT_GE(static_cast<float>(d.count), std::max(100.0f, 0.1f * box.width * box.height)) << "the model is drawn";
    if (d.count > 0) expectInside(d, clipped(box), "the model is drawn where it stands");
}

TEST_F(MenuImage, TheCameraWindAndControlsPagesShowTheirChoices) {
    ASSERT_TRUE(user->tap("Camera: " + ctx().camMode1));
    ASSERT_TRUE(waitFor(ctx().camMode2));
    checkScreen("camera-page", {ctx().camMode1, ctx().camMode2, ctx().camMode3, ctx().camMode4});
    ASSERT_TRUE(user->tap(ctx().camMode2));

    ASSERT_TRUE(waitFor("Wind: No Wind"));
    ASSERT_TRUE(user->tap("Wind: No Wind"));
    ASSERT_TRUE(waitFor("Gusty Day 1"));
    checkScreen("wind-page", {"No Wind", "Gusty Day 1", "Windy Day 4", "Summer Day 2", "Steady Updraft", "Back"});
    ASSERT_TRUE(user->tap("Windy Day 1"));
    ASSERT_TRUE(waitFor("Select"));
    checkScreen("wind-detail-page", {"Strenght: 100%", "Direction: 0 degree", "Cancel", "Select"});
    ASSERT_TRUE(user->tap("Cancel"));

    ASSERT_TRUE(waitFor("Controls Setup"));
    ASSERT_TRUE(user->tap("Controls Setup"));
    ASSERT_TRUE(waitFor("Accept"));
    checkScreen("controls-page", {"Accept"});
}

TEST_F(MenuImage, TheBrowserTheImportScreenAndThePlayScreenShowTheirTitlesAndButtons) {
    const std::string title = ctx().modelItems[static_cast<std::size_t>(ctx().curModel)]->title;
    ASSERT_TRUE(user->tap(MainMenu::modelLabel(title)));
    ASSERT_TRUE(user->runUntil([&] { return onScreen(Context::LEVEL_PURCHASE) && shows("Next"); }, kScreenChange));
    user->frames(2);
    checkScreen("browser", {title, "Home", "Previous", "Next", "Select", "Planes", "Status: Ready"});
    ASSERT_TRUE(user->tap("Home"));

    ASSERT_TRUE(user->runUntil([&] { return onScreen(Context::LEVEL_MENU) && shows("User Content"); }, kScreenChange));
    ASSERT_TRUE(user->tap("User Content"));
    ASSERT_TRUE(user->runUntil([&] { return onScreen(Context::LEVEL_IMPORT) && shows("Import"); }, kScreenChange));
    checkScreen("import-screen",
                {"Import Models:", "Import Models Instructions", "Back", "Import", "Enter Model Import URL:"});
    ASSERT_TRUE(user->tap("Back"));

    ASSERT_TRUE(user->runUntil([&] { return onScreen(Context::LEVEL_MENU) && shows("Start"); }, kScreenChange));
    ASSERT_TRUE(user->tap("Start"));
    ASSERT_TRUE(
        user->runUntil([&] { return onScreen(Context::LEVEL_PLAY) && ctx().model && shows("Home"); }, kScreenChange));
    user->frames(30);
    checkScreen("play-screen", {"Home", "Reset"});
}

}  // namespace
}  // namespace rcsim::test

// What a person sees of the play screen itself: the play scene loaded through the real context with the
// shipped trainer on the shipped airfield, drawn by the real GL renderer into an off-screen window (Mesa, no
// display needed) with its HUD, close-up inset and the model's blob shadow, in each of the eight camera
// modes. The whole window is read back after a frame; each picture is taken again with one thing hidden (the
// model, the HUD, the shadow) while the game stands still, and the pixels that differ must lie where that
// thing stands. The pictures are kept in the test folder under "artefacts/play-screen/". In every mode the
// field's near scenery (the airfield's runway, the harbour's pier and shore with the shipped boat) stands at
// its true place, at the height of the surface the model rests on.

#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "model/ModelControl.h"
#include "platform/input/SdlWindow.h"
#include "platform/math/Bounds.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/ScreenPixels.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/LevelMenu.h"
#include "support/PixelDifference.h"
#include "support/ScreenBox.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

constexpr int kWidth = 800;   ///< window pixels
constexpr int kHeight = 600;  ///< window pixels

fs::path artefacts() {
    const fs::path folder = fs::current_path() / "artefacts" / "play-screen";
    fs::create_directories(folder);
    return folder;
}

/// A picture of the window, bottom row first (as the engine's pictures are).
struct Picture {
    std::vector<pf::Rgba8> pixels;
    int width = 0;
    int height = 0;
};

void keep(const Picture& picture, const std::string& name) {
    std::vector<pf::Rgba8> pixels = picture.pixels;
    for (pf::Rgba8& pixel : pixels) pixel.a = 255;
    EXPECT_TRUE(pf::ImageCodec::writePng(artefacts() / (name + ".png"), pixels, picture.width, picture.height));
}

/// Where two pictures differ inside a pixel rectangle (from the bottom-left): the count and bounding box.
struct Difference {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

Difference compare(const Picture& a, const Picture& b, const pf::Rect& region, const pf::Rect* except = nullptr) {
    Difference d;
    const int x0 = std::max(0, static_cast<int>(std::floor(region.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(region.y)));
    const int x1 = std::min(a.width, static_cast<int>(std::ceil(region.x + region.width)));
    const int y1 = std::min(a.height, static_cast<int>(std::ceil(region.y + region.height)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (except != nullptr && except->contains(pf::Vec2(static_cast<float>(x), static_cast<float>(y)))) continue;
            const auto i = static_cast<std::size_t>(y * a.width + x);
            if (i >= a.pixels.size() || i >= b.pixels.size() || !pixelsDiffer(a.pixels[i], b.pixels[i])) continue;
            ++d.count;
            d.minX = std::min(d.minX, x);
            d.maxX = std::max(d.maxX, x);
            d.minY = std::min(d.minY, y);
            d.maxY = std::max(d.maxY, y);
        }
    return d;
}

/// The differing pixels lie inside box, grown by a margin of pixels.
void expectInside(const Difference& d, const pf::Rect& box, const std::string& what) {
    constexpr float margin = 4;
    EXPECT_GE(static_cast<float>(d.minX), box.x - margin) << what;
    EXPECT_LE(static_cast<float>(d.maxX), box.x + box.width + margin) << what;
    EXPECT_GE(static_cast<float>(d.minY), box.y - margin) << what;
    EXPECT_LE(static_cast<float>(d.maxY), box.y + box.height + margin) << what;
}

bool overlap(const pf::Rect& a, const pf::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/// The screen box of the corners of a world box seen by camera; false when a corner lies behind it.
bool screenBox(const pf::Camera& camera, const pf::Vec3& low, const pf::Vec3& high, pf::Rect& box) {
    return test::screenBox(camera, boxCorners(low, high), box);
}

class PlayScreenImage : public ::testing::Test {
protected:
    PlayScreenImage() : fixture(StartupFixture::Options{.resources = sourceRoot() / "resources"}) {}

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        pf::Engine& engine = fixture.engine();
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"play screen image test", kWidth, kHeight});
        ASSERT_TRUE(window->hasContext()) << "no off-screen GL context (Mesa's EGL drivers installed?)";
        engine.addModule<pf::GlRenderer>(*window);
        ASSERT_EQ(window->drawableWidth(), kWidth);
        ASSERT_EQ(window->drawableHeight(), kHeight);

        fixture.markStarted();
        Context& ctx = fixture.context();
        ctx.floorObject1 = engine.module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ctx.loadContent();
        for (std::size_t i = 0; i < ctx.landItems.size(); ++i)
            if (ctx.landItems[i]->productIdentifier == fieldId) ctx.curLandscape = static_cast<int>(i);
        ASSERT_EQ(ctx.getLandGameItem(ctx.curLandscape)->productIdentifier, fieldId);
        auto model = std::make_shared<GameItem>();
        model->title = modelFolder;
        model->productIdentifier = "image" + modelFolder;
        model->loadMethod = 1;
        model->localContent = 1;
        model->mType = modelKind;
        model->appDataPath = (sourceRoot() / "resources" / "models").string() + "/";
        model->modelDirName = modelFolder;
        ctx.modelItems = {model};
        ctx.curModel = 0;
        openScreen();
    }

    /// Loads the play screen (afresh, as its "Reset" does) and takes its parts once it is set up.
    void openScreen() {
        Context& ctx = fixture.context();
        ctx.loadScreen(Context::LEVEL_PLAY);
        fixture.runFrames(3);
        pf::Engine& engine = fixture.engine();
        menu = engine.find("Controller2")->getComponent<LevelMenu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->inited, 1);
        ASSERT_TRUE(menu->mc) << "the trainer was built";
        gameCamera = engine.find("GameCamera")->getComponent<pf::Camera>();
        insetCamera = engine.find("CloseUpCam")->getComponent<pf::Camera>();
        ASSERT_TRUE(gameCamera != nullptr && insetCamera != nullptr);
        renderers = ctx.model.get()->getComponentsInChildren<pf::MeshRenderer>();
        ASSERT_FALSE(renderers.empty());
    }

    /// Runs one frame and reads the window.
    Picture shot() {
        return {nextScreenPixels(*fixture.engine().module<pf::GlRenderer>(), kWidth, kHeight,
                                 [&] { fixture.runFrames(1); }),
                kWidth, kHeight};
    }
    void showModel(bool shown) {
        for (pf::MeshRenderer* renderer : renderers) renderer->setEnabled(shown);
    }
    /// The model's world box, from its renderers' bounds.
    void modelBox(pf::Vec3& low, pf::Vec3& high) const {
        low = pf::Vec3(1e9f, 1e9f, 1e9f);
        high = pf::Vec3(-1e9f, -1e9f, -1e9f);
        for (const pf::MeshRenderer* renderer : renderers) {
            const pf::Bounds b = renderer->worldBounds();
            low = pf::Vec3::min(low, b.min());
            high = pf::Vec3::max(high, b.max());
        }
    }
    /// m, the height of what the model rests on: the first thing straight down through it, its own colliders
    /// skipped.
    float surfaceUnderModel() {
        pf::Vec3 low, high;
        modelBox(low, high);
        const pf::Vec3 above((low.x + high.x) / 2, high.y + 1, (low.z + high.z) / 2);
        constexpr pf::LayerMask notTheModel =
            pf::PhysicsWorld::kDefaultRaycastLayers & ~(pf::LayerMask{1} << ModelControl::LAYER_MODEL_COLLIDER);
        const auto hit = pf::Physics::raycast(fixture.engine(), above, {0, -1, 0}, 20, notTheModel);
        EXPECT_TRUE(hit.has_value()) << "something under the model";
        return hit ? hit->point.y : -1e9f;
    }
    /// m, the top of a node of the field's base objects, which must stand where the field places it, unscaled.
    float topOfFieldObject(const std::string& name) {
        const std::shared_ptr<GameItem> field = fixture.context().getLandGameItem(fixture.context().curLandscape);
        const pf::Node* placed = fixture.engine().find(name);
        const pf::MeshRenderer* renderer = placed != nullptr ? placed->getComponent<pf::MeshRenderer>() : nullptr;
        const std::vector<pf::PrefabNode> none;
        const std::vector<pf::PrefabNode>& authored = field->intObjBase ? field->intObjBase->root().children : none;
        const auto own = std::find_if(authored.begin(), authored.end(),
                                      [&](const pf::PrefabNode& child) { return child.name == name; });
        if (renderer == nullptr) {
            ADD_FAILURE() << name << " is not drawn";
            return -1e9f;
        }
        const float top = renderer->worldBounds().max().y;
        if (own == authored.end()) {
            ADD_FAILURE() << name << " is not among the field's base objects";
            return top;
        }
        const pf::Vec3 at = placed->position();
        const pf::Vec3 scale = placed->lossyScale();
        EXPECT_NEAR(at.x, own->position.x, 0.01f) << name << " where the field places it";
        EXPECT_NEAR(at.z, own->position.z, 0.01f) << name << " where the field places it";
        EXPECT_NEAR(scale.x, own->scale.x, 1e-3f) << name << " keeps its size";
        EXPECT_NEAR(scale.y, own->scale.y, 1e-3f) << name << " keeps its size";
        EXPECT_NEAR(scale.z, own->scale.z, 1e-3f) << name << " keeps its size";
        return top;
    }
    /// The node of a HUD element by its name.
    pf::Node* hudElement(const char* name) { return menu->page(LevelMenu::kHudSlot)->getObject(name); }
    /// Where an element of a page stands on the screen: its button's or text's own rectangle (the page
    /// keeps the element's full-screen wrapper).
    static pf::Rect screenRectOf(const pf::Node* element) {
        if (element == nullptr) return {};
        const pf::Component* part = element->getComponentInChildren<pf::Button>();
        if (part == nullptr) part = element->getComponentInChildren<pf::Text>();
        const pf::Node& placed = part != nullptr ? part->node() : *element;
        const auto* rect = placed.getComponent<pf::RectTransform>();
        return rect != nullptr ? rect->screenRect() : pf::Rect();
    }

    std::string fieldId = "airfield1";    ///< product id of the shipped field
    std::string modelFolder = "Trainer";  ///< the shipped model made of files
    int modelKind = ModelControl::M_PLANE;
    StartupFixture fixture;
    pf::SdlWindow* window = nullptr;
    LevelMenu* menu = nullptr;
    pf::Camera* gameCamera = nullptr;
    pf::Camera* insetCamera = nullptr;
    std::vector<pf::MeshRenderer*> renderers;
};

TEST_F(PlayScreenImage, EveryCameraModeShowsTheModelTheHudAndTheInset) {
    Context& ctx = fixture.context();
    pf::Time& time = fixture.engine().time();
    const pf::Rect whole(0, 0, kWidth, kHeight);
    struct Row {
        float mode;
        bool fresh;       ///< the screen is loaded with this mode, as after choosing it in the settings
        bool onBoard;     ///< the camera rides on the model: the field is seen, the model hardly
        bool insetClear;  ///< nothing stands between the inset's camera and the model
    };
    // Track follow without a course goes on from the mode before it (here the follow, at speed 30 and
    // distance 0: the camera comes to its follow point 2 m above the model and looks down on it).
    const Row rows[] = {{1, true, false, true},  {2, true, false, true}, {3, true, true, true},  {4, true, false, true},
                        {8, false, false, true}, {5, true, false, true}, {6, true, false, true}, {7, true, true, true}};
    for (const Row& row : rows) {
        const std::string name = "play-screen-mode-" + std::to_string(static_cast<int>(row.mode));
        SCOPED_TRACE(name);
        ctx.camMode = row.mode;
        if (row.fresh) openScreen();
        fixture.runFrames(90);  // the camera settles into the mode
        time.setTimeScale(0);   // the game stands still while the pictures are compared
        // The runway lies on the ground the trainer stands on, whatever the camera does.
        EXPECT_NEAR(topOfFieldObject("Runway"), surfaceUnderModel(), 0.05f) << "the runway at ground level";
        const Picture with = shot();
        keep(with, name);
        const bool insetShown = insetCamera->enabled();
        EXPECT_EQ(insetShown, row.mode != 3 && row.mode != 4) << "the inset is off while riding or chasing";
        const pf::Rect inset = insetShown ? insetCamera->pixelRect() : pf::Rect();

        // The model: in the game view where it projects, and enlarged in the inset.
        showModel(false);
        const Picture withoutModel = shot();
        keep(withoutModel, name + "-without-model");
        showModel(true);
        if (row.onBoard) {
            // A person sees the field: low on the screen (ground) differs from high up (sky).
            const pf::Rgba8 low = with.pixels[static_cast<std::size_t>(kHeight / 4 * kWidth + kWidth / 3)];
            const pf::Rgba8 high = with.pixels[static_cast<std::size_t>(kHeight * 3 / 4 * kWidth + kWidth / 3)];
            EXPECT_TRUE(pixelsDiffer(low, high));
        } else {
            pf::Vec3 low, high;
            modelBox(low, high);
            pf::Rect box;
            ASSERT_TRUE(screenBox(*gameCamera, low, high, box)) << "the model lies in front of the camera";
            const float seenWidth = std::min(box.x + box.width, float{kWidth}) - std::max(box.x, 0.0f);
            const float seenHeight = std::min(box.y + box.height, float{kHeight}) - std::max(box.y, 0.0f);
            ASSERT_GT(std::min(seenWidth, seenHeight), 0) << "the model's box lies on the screen";
            const Difference model = compare(with, withoutModel, whole, insetShown ? &inset : nullptr);
            EXPECT_GE(model.count, 20) << "the model is in view";
            expectInside(model, box, "the model's pixels lie where it projects");
        }
        if (insetShown) {
            // Under the HUD's see-through close-up switch (made unless the screen opened in the follow), clear
            // of every other button.
            if (const pf::Node* toggle = hudElement("cam")) {
                const pf::Vec2 middle(inset.x + inset.width / 2, inset.y + inset.height / 2);
                EXPECT_TRUE(screenRectOf(toggle).contains(middle));
            }
            for (const pf::Handle<pf::Node>& element : menu->page(LevelMenu::kHudSlot)->goList) {
                const pf::Node* node = element.get();
                if (node == nullptr || node->name() == "cam" || node->getComponentInChildren<pf::Button>() == nullptr)
                    continue;
                EXPECT_FALSE(overlap(screenRectOf(element.get()), inset)) << node->name() << " covers the inset";
            }
        }
        if (insetShown && row.insetClear) {
            const Difference close = compare(with, withoutModel, inset);
            EXPECT_GT(close.count, static_cast<int>(0.05f * inset.width * inset.height)) << "the inset shows it";
            EXPECT_LT(static_cast<float>(close.minX), inset.x + inset.width / 2);
            EXPECT_GT(static_cast<float>(close.maxX), inset.x + inset.width / 2);
        }

        // The HUD: its labels are drawn where they stand.
        pf::Canvas* hud = pf::Canvas::rootCanvasOf(*hudElement("bl1"));
        ASSERT_NE(hud, nullptr);
        hud->node().setActive(false);
        const Picture withoutHud = shot();
        keep(withoutHud, name + "-without-hud");
        hud->node().setActive(true);
        for (const char* label : {"bl1", "bl2", "help"}) {
            const pf::Rect where = screenRectOf(hudElement(label));
            ASSERT_GT(where.width * where.height, 0) << label;
            const Difference drawn = compare(with, withoutHud, where);
            EXPECT_GT(drawn.count, static_cast<int>(0.05f * where.width * where.height)) << label;
        }
        const pf::Rect height = screenRectOf(menu->page(LevelMenu::kReadoutSlot)->getObject("Height"));
        EXPECT_GT(compare(with, withoutHud, height).count, 20) << "the height readout";
        time.setTimeScale(1);
    }
}

/// The play screen with the shipped boat in the shipped harbour.
class HarbourPlayScreenImage : public PlayScreenImage {
protected:
    HarbourPlayScreenImage() {
        fieldId = "harbour1";
        modelFolder = "Boat";
        modelKind = ModelControl::M_BOAT;
    }
};

TEST_F(HarbourPlayScreenImage, ThePierAndTheShoreStandJustAboveTheWaterTheBoatFloatsOn) {
    Context& ctx = fixture.context();
    for (const float mode : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE("camera mode " + std::to_string(static_cast<int>(mode)));
        ctx.camMode = mode;
        if (mode != 8) openScreen();  // track follow goes on from the mode before it
        fixture.runFrames(30);
        keep(shot(), "harbour-mode-" + std::to_string(static_cast<int>(mode)));
        const float water = surfaceUnderModel();
        for (const char* name : {"Pier", "Shore"}) {
            const float top = topOfFieldObject(name);
            EXPECT_GT(top, water) << name << " stands out of the water";
            EXPECT_LT(top, water + 1) << name << " a step up from the water";
        }
    }
}

TEST_F(PlayScreenImage, TheShadowLiesOnTheGroundUnderTheLiftedModel) {
    Context& ctx = fixture.context();
    ctx.camMode = 2;  // the real view from the pilot's place, looking at the model
    openScreen();
    // Standing on the ground its shadow is hidden under it: lift it 1 m (higher up the blob shrinks away).
    // The game stands still, so it stays up there; the shadow follows in the frame step.
    fixture.engine().time().setTimeScale(0);
    pf::Node& root = *ctx.modelObject.get();
    root.setPosition(root.position() + pf::Vec3(0, 1, 0));
    fixture.runFrames(1);
    const Picture with = shot();
    keep(with, "play-screen-shadow");
    pf::Node* shadow = menu->mc.get()->shadow.get();
    ASSERT_NE(shadow, nullptr);
    shadow->setActive(false);
    const Picture without = shot();
    keep(without, "play-screen-shadow-hidden");
    shadow->setActive(true);
    const pf::Rect inset = insetCamera->enabled() ? insetCamera->pixelRect() : pf::Rect();
    const Difference blob = compare(with, without, pf::Rect(0, 0, kWidth, kHeight), &inset);
    const pf::Bounds bounds = shadow->getComponentInChildren<pf::MeshRenderer>()->worldBounds();
    pf::Rect box;
    ASSERT_TRUE(screenBox(*gameCamera, bounds.min(), bounds.max(), box));
    EXPECT_GE(blob.count, 10) << "the shadow shows (a small blob at 11 m)";
    expectInside(blob, box, "the shadow's pixels lie where its blob projects");
    EXPECT_LT(bounds.center.y, root.position().y - 0.9f) << "on the ground, not at the model";
}

}  // namespace
}  // namespace rcsim::test

// What a person sees of the play screen's cameras, drawn by the real GL renderer into off-screen targets
// (Mesa, no display needed): the shipped quadcopter on the shipped airfield through the real context, seen
// from the game camera in each of its modes, from the close-up inset, and its blob shadow on the ground.
// Each picture is drawn twice, with and without the thing to be seen, and the pixels that differ must lie
// where that thing projects. The pictures are kept in the test folder under "artefacts/play/".

#include "model/ModelControl.h"
#include "platform/input/SdlWindow.h"
#include "platform/io/FileIO.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/GlRenderer.h"
#include "play/CloseUpCam.h"
#include "play/LookAtCamera.h"
#include "play/ScreenShot.h"
#include "play/Shadow.h"
#include "radio/Controller.h"
#include "scenarios/ShippedScene.h"
#include "support/PixelDifference.h"
#include "support/ScreenBox.h"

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

constexpr int kWidth = 800;   ///< pixels, a small screen: a model 40 m off is a few dozen pixels
constexpr int kHeight = 600;  ///< pixels

fs::path artefacts() {
    const fs::path folder = fs::current_path() / "artefacts" / "play";
    fs::create_directories(folder);
    return folder;
}

void keep(const pf::RenderTarget& target, const std::string& name) {
    std::vector<pf::Rgba8> pixels = target.pixels();
    for (pf::Rgba8& pixel : pixels) pixel.a = 255;
    EXPECT_TRUE(pf::ImageCodec::writePng(artefacts() / (name + ".png"), pixels, target.width(), target.height()));
}

/// The corners of a box of half size h around c.
std::vector<pf::Vec3> corners(const pf::Vec3& c, const pf::Vec3& h) {
    std::vector<pf::Vec3> result;
    for (const float x : {-1.f, 1.f})
        for (const float y : {-1.f, 1.f})
            for (const float z : {-1.f, 1.f}) result.push_back(c + pf::Vec3(x * h.x, y * h.y, z * h.z));
    return result;
}

class PlayImage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        pf::Engine& engine = scene.engine();
        ASSERT_TRUE(scene.ready());
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"play image test", 64, 64});
        ASSERT_TRUE(window->hasContext()) << "no off-screen GL context (Mesa's EGL drivers installed?)";
        engine.addModule<pf::GlRenderer>(*window);
        pf::Node& sun = engine.createNode("DirectionalLight");  // the play scene's light
        sun.setRotation(pf::Quat::euler(50, -30, 0));
        sun.addComponent<pf::Light>();
        renderers = scene.model().model.get()->getComponentsInChildren<pf::MeshRenderer>();
        ASSERT_FALSE(renderers.empty());
    }

    void showModel(bool shown) {
        for (pf::MeshRenderer* renderer : renderers) renderer->setEnabled(shown);
    }

    /// Draws camera with and without the model; the pixels that differ, both pictures kept.
    Difference modelPixels(pf::Camera& camera, const std::string& name) {
        EXPECT_TRUE(camera.render());
        const std::vector<pf::Rgba8> with = camera.targetTexture()->pixels();
        keep(*camera.targetTexture(), name);
        showModel(false);
        EXPECT_TRUE(camera.render());
        keep(*camera.targetTexture(), name + "-without-model");
        showModel(true);
        return compare(with, camera.targetTexture()->pixels(), camera.targetTexture()->width());
    }

    /// The model's world box, from its renderers' bounds.
    std::vector<pf::Vec3> modelCorners() {
        pf::Vec3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (const pf::MeshRenderer* renderer : renderers) {
            const pf::Bounds b = renderer->worldBounds();
            low = pf::Vec3::min(low, b.min());
            high = pf::Vec3::max(high, b.max());
        }
        return corners((low + high) * 0.5f, (high - low) * 0.5f);
    }

    /// The differing pixels lie inside box (grown by a margin of pixels).
    static void expectInside(const Difference& d, const pf::Rect& box, const std::string& what) {
        constexpr float margin = 3;
        EXPECT_GE(static_cast<float>(d.minX), box.x - margin) << what;
        EXPECT_LE(static_cast<float>(d.maxX), box.x + box.width + margin) << what;
        EXPECT_GE(static_cast<float>(d.minY), box.y - margin) << what;
        EXPECT_LE(static_cast<float>(d.maxY), box.y + box.height + margin) << what;
    }

    ShippedScene scene{"airfield1", "Quadcopter"};
    pf::SdlWindow* window = nullptr;
    std::vector<pf::MeshRenderer*> renderers;
};

TEST_F(PlayImage, GameCameraShowsTheModelInEveryMode) {
    pf::Engine& engine = scene.engine();
    Context& context = scene.ctx();
    pf::Node& node = engine.createNode("GameCamera");
    const pf::Vec3 model = scene.position();
    const pf::Vec3 pilot = model + pf::Vec3(-3, 1.5f, -8);
    node.setPosition(pilot);
    pf::Camera& camera = node.addComponent<pf::Camera>();
    camera.setTargetTexture(pf::RenderTarget::create(kWidth, kHeight));
    node.addComponent<LookAtCamera>();

    struct Row {
        float mode;
        bool onBoard;  ///< the camera rides on the model: the field is seen, the model hardly
        bool chase;    ///< the camera starts far behind and settles at its chase distance
    };
    // Mode 8 without a course goes on as the mode before it (here the follow, speed 30, distance 0).
    const Row rows[] = {{1, false, false}, {2, false, false}, {3, true, false}, {4, false, true},
                        {8, false, false}, {5, false, true},  {6, false, true}, {7, true, false}};
    for (const Row& row : rows) {
        context.camMode = row.mode;
        if (row.mode != 8) node.setPosition(row.chase ? pf::Vec3(model + pf::Vec3(-3, 1.5f, -70)) : pilot);
        scene.run(1.5f);
        const std::string name = "game-camera-mode-" + std::to_string(static_cast<int>(row.mode));
        if (row.onBoard) {
            ASSERT_TRUE(camera.render());
            keep(*camera.targetTexture(), name);
            // A person sees the field: the lower half (ground) differs from the upper (sky).
            const std::vector<pf::Rgba8>& pixels = camera.targetTexture()->pixels();
            const pf::Rgba8 low = pixels[static_cast<std::size_t>(kWidth / 2)];
            const pf::Rgba8 high = pixels[static_cast<std::size_t>((kHeight - 1) * kWidth + kWidth / 2)];
            EXPECT_GT(std::abs(low.r - high.r) + std::abs(low.g - high.g) + std::abs(low.b - high.b), kChannelStep)
                << name;
            continue;
        }
        const Difference d = modelPixels(camera, name);
        pf::Rect box;
        ASSERT_TRUE(screenBox(camera, modelCorners(), box)) << name;
        EXPECT_GE(static_cast<float>(d.count), std::max(4.0f, 0.1f * box.width * box.height)) << name;
        expectInside(d, box, name);
    }
}

TEST_F(PlayImage, InsetShowsTheModelInItsMiddle) {
    pf::Engine& engine = scene.engine();
    pf::Node& node = engine.createNode("CloseUpCam");
    pf::Camera& camera = node.addComponent<pf::Camera>();
    camera.setTargetTexture(pf::RenderTarget::create(160, 160));
    CloseUpCam& inset = node.addComponent<CloseUpCam>();
    engine.find("Controller2")->getComponent<Controller>()->closeUpCam = inset.handle<CloseUpCam>();
    scene.run(0.5f);
    ASSERT_EQ(inset.model.get(), scene.ctx().mobj.get());
    const Difference d = modelPixels(camera, "close-up-inset");
    EXPECT_GT(d.count, 200);  // enlarged
    EXPECT_LT(d.minX, 80);    // around the middle
    EXPECT_GT(d.maxX, 80);
    EXPECT_LT(d.minY, 80);
    EXPECT_GT(d.maxY, 80);
}

TEST_F(PlayImage, ShadowIsDrawnOnTheGroundUnderTheModel) {
    pf::Engine& engine = scene.engine();
    ModelControl& controller = scene.model();
    if (pf::Node* own = controller.shadow.get()) own->setActive(false);  // only this blob is looked at
    pf::Node& root = *controller.model.get();
    root.setPosition(root.position() + pf::Vec3(11, 3, 0));  // over the grass beside the runway, lifted
    Shadow& shadow = root.addComponent<Shadow>();
    shadow.scale = 8;  // 1.2 m across on the ground
    pf::Node& node = engine.createNode("ShadowCam");
    pf::Camera& camera = node.addComponent<pf::Camera>();
    camera.setTargetTexture(pf::RenderTarget::create(kWidth, kHeight));
    engine.runFrame(scene.dt());
    ASSERT_TRUE(shadow.shadow);
    pf::Node& blob = *shadow.shadow.get();
    const pf::Vec3 under = blob.position();
    node.setPosition(under + pf::Vec3(3, 4, -3));
    node.lookAt(under);

    ASSERT_TRUE(camera.render());
    const std::vector<pf::Rgba8> with = camera.targetTexture()->pixels();
    keep(*camera.targetTexture(), "shadow");
    blob.setActive(false);
    ASSERT_TRUE(camera.render());
    keep(*camera.targetTexture(), "shadow-without-blob");
    blob.setActive(true);
    const Difference d = compare(with, camera.targetTexture()->pixels(), kWidth);
    EXPECT_GT(d.count, 100);
    const float half = blob.localScale().x * 0.5f;
    pf::Rect box;
    ASSERT_TRUE(screenBox(camera, corners(under, {half, 0.01f, half}), box));
    expectInside(d, box, "shadow");
    EXPECT_NEAR(under.y, scene.ctx().groundLevel + Shadow::kLift, 1e-3f);
}

TEST_F(PlayImage, ScreenShotWritesTheCamerasStillIntoANewFile) {
    pf::Engine& engine = scene.engine();
    pf::Node& node = engine.createNode("GameCamera");
    node.setPosition(scene.position() + pf::Vec3(-4, 1.5f, -12));
    node.lookAt(scene.position());
    node.addComponent<pf::Camera>();
    ScreenShot& shot = node.addComponent<ScreenShot>();
    shot.resWidth = 96;
    shot.resHeight = 64;
    const fs::path folder = (fs::path(scene.ctx().apath) / ".." / "screenshots").lexically_normal();
    ASSERT_FALSE(fs::exists(folder));
    shot.SnapPicture();
    engine.runFrame(scene.dt());
    shot.SnapPicture();  // the same second: a name of its own
    engine.runFrame(scene.dt());
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        const std::optional<std::vector<std::uint8_t>> bytes = pf::FileIO::readBytes(file);
        ASSERT_TRUE(bytes) << file;
        const std::shared_ptr<pf::Texture2D> still = pf::ImageCodec::decode(*bytes);
        ASSERT_TRUE(still) << file;
        EXPECT_EQ(still->width(), 96);
        EXPECT_EQ(still->height(), 64);
        EXPECT_EQ(file.filename().string().rfind("screen_96x64_", 0), 0u) << file;
    }
    EXPECT_FALSE(shot.takeHiResShot);
}

}  // namespace
}  // namespace rcsim::test

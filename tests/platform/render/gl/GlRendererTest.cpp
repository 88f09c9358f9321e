#include "platform/render/gl/GlRenderer.h"

#include "GlSceneFixture.h"
#include "platform/render/Cubemap.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Light.h"
#include "platform/render/ReflectiveWater.h"
#include "platform/render/SkyDome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

namespace {

/// Half an 8-bit step of read-back rounding plus a little shader arithmetic.
constexpr float kColorTolerance = 2.5f / 255.0f;

}  // namespace

using GlRendererTest = GlSceneFixture;

TEST_F(GlRendererTest, LitCubeFacesShowAmbientPlusDirectionalLight) {
    pf::Camera& camera = orthoCamera(64, 64, 1.2f);
    const pf::Color albedo(0.8f, 0.6f, 0.4f);
    auto lit = material("Standard (Specular setup)");
    lit->setColor(albedo);
    lit->setColor("_SpecColor", pf::Color::black());  // no highlight, no reflection: diffuse only
    const pf::Quat turn = pf::Quat::euler(25, 40, 0);
    place("cube", cube(), lit, {0, 0, 0}).node().setRotation(turn);

    const pf::Vec3 shining = pf::Vec3(0.3f, -0.8f, 0.6f).normalized();
    pf::Node& sun = engine().createNode("sun");
    sun.setRotation(pf::Quat::lookRotation(shining));
    auto& light = sun.addComponent<pf::Light>();
    light.setColor({1.0f, 0.9f, 0.8f});
    light.setIntensity(0.9f);
    const pf::Color ambient(0.1f, 0.15f, 0.2f);
    world().settings().ambientMode = pf::AmbientMode::Flat;
    world().settings().ambientLight = ambient;

    renderFrame();
    const pf::RenderTarget& target = *camera.targetTexture();
    const pf::Vec3 sides[6] = {pf::Vec3::right(), pf::Vec3::left(),    pf::Vec3::up(),
                               pf::Vec3::down(),  pf::Vec3::forward(), pf::Vec3::back()};
    int seen = 0;
    for (const pf::Vec3& side : sides) {
        const pf::Vec3 normal = turn * side;
        if (normal.z > -0.25f) continue;  // faces away from (or edge-on to) the camera
        ++seen;
        const pf::Vec3 screen = camera.worldToScreenPoint(normal * 0.5f);
        const float lambert = std::max(0.0f, pf::Vec3::dot(normal, -shining));
        const pf::Color expected = albedo * (ambient + light.color() * (light.intensity() * lambert));
        SCOPED_TRACE(testing::Message() << "face " << side.x << "," << side.y << "," << side.z);
        expectRgbNear(pixel(target, static_cast<int>(screen.x), static_cast<int>(screen.y)), expected, kColorTolerance);
    }
    EXPECT_EQ(seen, 3);
    expectRgbNear(pixel(target, 0, 0), pf::Color::black(), 0.0f);
}

TEST_F(GlRendererTest, InstancesAndDisabledRenderersAffectOnlyTheirRenderer) {
    pf::Camera& camera = orthoCamera(96, 32, 1.0f);  // x from −3 to 3 m
    auto shared = unlitColor(pf::Color::green());
    place("a", quad(1), shared, {-1.5f, 0, 0});
    auto& b = place("b", quad(1), shared, {0, 0, 0});
    auto& c = place("c", quad(1), shared, {1.5f, 0, 0});
    b.material()->setColor(pf::Color::red());
    c.setEnabled(false);

    renderFrame();
    const pf::RenderTarget& target = *camera.targetTexture();
    expectRgbNear(pixel(target, 24, 16), pf::Color::green(), kColorTolerance);
    expectRgbNear(pixel(target, 48, 16), pf::Color::red(), kColorTolerance);
    expectRgbNear(pixel(target, 72, 16), pf::Color::black(), kColorTolerance);

    // Turned back on, it draws again, with the shared material.
    c.setEnabled(true);
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 72, 16), pf::Color::green(), kColorTolerance);
}

TEST_F(GlRendererTest, SubMeshesDrawWithTheMaterialOfTheirSlot) {
    pf::Camera& camera = orthoCamera(64, 32, 1.0f);  // x from −2 to 2 m
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->combine({{quad(1), pf::Mat4::trs({-1, 0, 0}, {}, pf::Vec3::one()), -1},
                   {quad(1), pf::Mat4::trs({1, 0, 0}, {}, pf::Vec3::one()), -1}},
                  false);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    auto& renderer = place("pair", mesh, nullptr, {0, 0, 0});
    renderer.setSharedMaterials({unlitColor(pf::Color::red()), unlitColor(pf::Color::blue())});

    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 16, 16), pf::Color::red(), kColorTolerance);
    expectRgbNear(pixel(*camera.targetTexture(), 48, 16), pf::Color::blue(), kColorTolerance);
}

TEST_F(GlRendererTest, CamerasDrawInDepthOrderIntoTheirViewportsWithTheirClearFlags) {
    struct Row {
        const char* what;
        float overlayDepth;
        pf::CameraClearFlags overlayClear;
        pf::Color left;   // colour of the left half, where the overlay's viewport is
        pf::Color right;  // colour of the right half
    };
    const std::vector<Row> rows = {
        {"overlay after the main camera", 1, pf::CameraClearFlags::SolidColor, pf::Color::blue(), pf::Color::red()},
        // The main camera clears everything after it.
        {"overlay before the main camera", -1, pf::CameraClearFlags::SolidColor, pf::Color::red(), pf::Color::red()},
        {"overlay clearing depth only", 1, pf::CameraClearFlags::Depth, pf::Color::red(), pf::Color::red()},
        {"overlay clearing nothing", 1, pf::CameraClearFlags::Nothing, pf::Color::red(), pf::Color::red()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& main = orthoCamera(32, 16, 1.0f, pf::Color::red());
        pf::Camera& overlay = orthoCamera(32, 16, 1.0f, pf::Color::blue());
        overlay.setTargetTexture(main.targetTexture());
        overlay.setRect({0.0f, 0.0f, 0.5f, 1.0f});
        overlay.setDepth(row.overlayDepth);
        overlay.setClearFlags(row.overlayClear);

        renderFrame();
        const pf::RenderTarget& target = *main.targetTexture();
        expectRgbNear(pixel(target, 8, 8), row.left, kColorTolerance);
        expectRgbNear(pixel(target, 24, 8), row.right, kColorTolerance);
    }
}

TEST(GlRendererWithoutContext, DrawsNothingAndKeepsTheFrameLoopRunning) {
    // A surface without a context (headless): the renderer stays idle instead of failing.
    struct NoSurface : pf::GlSurface {
        bool hasContext() const override { return false; }
        bool makeCurrent() override { return false; }
        void swapBuffers() override { ++swaps; }
        int drawableWidth() const override { return 0; }
        int drawableHeight() const override { return 0; }
        int swaps = 0;
    } surface;
    pf::Engine engine;
    engine.setHeadless(true);
    engine.addModule<pf::RenderWorld>();
    auto& renderer = engine.addModule<pf::GlRenderer>(surface);
    engine.createNode("camera").addComponent<pf::Camera>();
    engine.runFrames(3);
    EXPECT_FALSE(renderer.ready());
    EXPECT_EQ(surface.swaps, 0);
}

TEST_F(GlRendererTest, NormalMapTiltsTheShadingNormalAlongTheUvAxes) {
    // The quad faces −z with u along +x and v along +y, so a map normal (x, y, z) is the world normal
    // (x, y, −z). The light comes from the given direction; ambient is off.
    struct Row {
        const char* what;
        pf::Vec3 mapNormal;  // tangent space, unit
        pf::Vec3 towardsLight;
        float lambert;  // expected n · l
    };
    const float s = 0.6f, c = 0.8f;
    const std::vector<Row> rows = {
        {"flat map", {0, 0, 1}, {s, 0, -c}, c},
        {"tilted towards +u, light there", {s, 0, c}, {s, 0, -c}, 1.0f},
        {"tilted towards +u, light opposite", {s, 0, c}, {-s, 0, -c}, c * c - s * s},
        {"tilted towards +v, light there", {0, s, c}, {0, s, -c}, 1.0f},
        {"tilted towards +v, light opposite", {0, s, c}, {0, -s, -c}, c * c - s * s},
    };
    const pf::Color albedo(0.9f, 0.7f, 0.5f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& camera = orthoCamera(16, 16, 1.0f);
        auto lit = material("Standard (Specular setup)");
        lit->setColor(albedo);
        lit->setColor("_SpecColor", pf::Color::black());
        const pf::Vec3 encoded = (row.mapNormal + pf::Vec3::one()) * 127.5f;
        lit->setTexture("_BumpMap", solidTexture({static_cast<std::uint8_t>(std::lround(encoded.x)),
                                                  static_cast<std::uint8_t>(std::lround(encoded.y)),
                                                  static_cast<std::uint8_t>(std::lround(encoded.z)), 255}));
        place("wall", quad(2), lit, {0, 0, 0});
        engine().createNode("sun").setRotation(pf::Quat::lookRotation(-row.towardsLight));
        engine().find("sun")->addComponent<pf::Light>();
        world().settings().ambientMode = pf::AmbientMode::Flat;
        world().settings().ambientLight = pf::Color::black();

        renderFrame();
        expectRgbNear(pixel(*camera.targetTexture(), 8, 8), albedo * row.lambert, 3.0f / 255.0f);
    }
}

TEST_F(GlRendererTest, EveryRegistryShaderDrawsAMesh) {
    // Sky shaders on a mesh fall back to unlit; every other name has a program of its own.
    const char* const names[] = {"Standard",
                                 "Standard (Specular setup)",
                                 "Custom/Standard2Sided",
                                 "Custom/TransparentVertexLit",
                                 "Legacy Shaders/Transparent/VertexLit",
                                 "Unlit/Texture",
                                 "Unlit/Color",
                                 "Unlit/Transparent",
                                 "Skybox/6 Sided",
                                 "Skybox/Cubemap",
                                 "Legacy Shaders/Reflective/Specular",
                                 "FX/Water",
                                 "Particles/Alpha Blended",
                                 "Particles/Additive",
                                 "UI/Default",
                                 "Sprites/Default"};
    const pf::Color background(1.0f, 0.0f, 1.0f);
    pf::Camera& camera = orthoCamera(16, 16, 1.0f, background);
    engine().createNode("sun").addComponent<pf::Light>();
    auto& shown = place("shown", quad(2), nullptr, {0, 0, 0});
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_NE(world().shaders().find(name), nullptr);
        shown.setSharedMaterial(material(name));
        renderFrame();
        const pf::Color centre = pixel(*camera.targetTexture(), 8, 8);
        const float difference = std::fabs(centre.r - background.r) + std::fabs(centre.g - background.g) +
                                 std::fabs(centre.b - background.b);
        EXPECT_GT(difference, 0.1f);
    }
}

TEST_F(GlRendererTest, GpuCopiesLeaveWithTheirObjects) {
    pf::Camera& camera = orthoCamera(16, 16, 1.0f);
    auto textured = material("Unlit/Texture");
    textured->setMainTexture(solidTexture({10, 20, 30, 255}));
    pf::Node& shown = place("shown", quad(1), textured, {0, 0, 0}).node();
    textured.reset();
    renderFrame();
    const pf::GlCacheCounts drawn = renderer().cacheCounts();
    EXPECT_EQ(drawn.meshes, 1u);
    EXPECT_EQ(drawn.textures, 1u);
    EXPECT_EQ(drawn.targets, 1u);

    // The same objects next frame: nothing new.
    renderFrame();
    EXPECT_EQ(renderer().cacheCounts().meshes, 1u);
    EXPECT_EQ(renderer().cacheCounts().textures, 1u);

    engine().destroy(shown);
    camera.setTargetTexture(nullptr);
    renderFrame();
    renderFrame();
    const pf::GlCacheCounts gone = renderer().cacheCounts();
    EXPECT_EQ(gone.meshes, 0u);
    EXPECT_EQ(gone.textures, 0u);
    EXPECT_EQ(gone.targets, 0u);
}

TEST_F(GlRendererTest, ReflectiveMaterialsShowTheirCubeMap) {
    // Without light or ambient, a smooth metal and the reflective shader show only what they reflect.
    const pf::Color sky(0.2f, 0.6f, 0.4f);
    auto uniformCube = [&sky] {
        auto cube = pf::Cubemap::create(4);
        const std::vector<pf::Rgba8> face(16, pf::Rgba8::fromColor(sky));
        for (int f = 0; f < pf::Cubemap::kFaceCount; ++f) cube->setPixels32(static_cast<pf::CubemapFace>(f), face);
        return cube;
    };
    struct Row {
        const char* what;
        bool sceneReflection;  // the cube map comes from the render settings, not the material
    };
    const std::vector<Row> rows = {{"metallic standard, scene reflection", true},
                                   {"reflective specular, own cube map", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& camera = orthoCamera(16, 16, 1.0f);
        world().settings().ambientMode = pf::AmbientMode::Flat;
        world().settings().ambientLight = pf::Color::black();
        std::shared_ptr<pf::Material> shiny;
        if (row.sceneReflection) {
            world().settings().reflection = uniformCube();
            shiny = material("Standard");
            shiny->setFloat("_Metallic", 1.0f);
            shiny->setFloat("_Glossiness", 1.0f);
        } else {
            shiny = material("Legacy Shaders/Reflective/Specular");
            shiny->setColor("_ReflectColor", pf::Color::white());
            shiny->setCubemap("_Cube", uniformCube());
        }
        place("mirror", quad(2), shiny, {0, 0, 0});

        renderFrame();
        expectRgbNear(pixel(*camera.targetTexture(), 8, 8), sky, 3.0f / 255.0f);
    }
}

namespace {

/// A perspective camera at position looking along forward, drawing its sky into a new 16 × 16 target.
pf::Camera& skyCamera(pf::Engine& engine, const pf::Vec3& position, const pf::Vec3& forward) {
    pf::Node& node = engine.createNode("sky camera");
    node.setPosition(position);
    node.setRotation(
        pf::Quat::lookRotation(forward, std::fabs(forward.y) > 0.9f ? pf::Vec3::forward() : pf::Vec3::up()));
    auto& camera = node.addComponent<pf::Camera>();
    camera.setClearFlags(pf::CameraClearFlags::Skybox);
    camera.setBackgroundColor({0.9f, 0.1f, 0.1f, 1.0f});
    camera.setTargetTexture(pf::RenderTarget::create(16, 16));
    return camera;
}

/// Square of side × side m in the x-z plane facing up.
std::shared_ptr<pf::Mesh> floorQuad(float side) {
    const float h = side * 0.5f;
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
    mesh->setNormals({pf::Vec3::up(), pf::Vec3::up(), pf::Vec3::up(), pf::Vec3::up()});
    mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

float totalDifference(const pf::RenderTarget& a, const std::vector<pf::Rgba8>& b) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const pf::Color x = a.pixels()[i].toColor(), y = b[i].toColor();
        sum += std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b);
    }
    return sum;
}

}  // namespace

TEST_F(GlRendererTest, MaterialBlendFactorsAndPremultipliedTransparencyReachThePixels) {
    // Unlit by anything, a standard material shows only its emission E; over the background B:
    const pf::Color emission(0.4f, 0.2f, 0.1f);
    const pf::Color background(0.2f, 0.4f, 0.6f);
    struct Row {
        const char* what;
        std::function<void(pf::Material&)> setUp;
        pf::Color expected;
    };
    const std::vector<Row> rows = {
        {"opaque", [](pf::Material&) {}, emission},
        {"factors 1 and 1: E + B",
         [](pf::Material& m) {
             m.setInt("_SrcBlend", 1);
             m.setInt("_DstBlend", 1);
         },
         emission + background},
        {"mode 3, premultiplied: E + B·(1 − a)", [](pf::Material& m) { m.setFloat("_Mode", 3); },
         emission + background * 0.75f},
        {"straight alpha by factors and keyword: E·a + B·(1 − a)",
         [](pf::Material& m) {
             m.setFloat("_Mode", 3);
             m.setInt("_SrcBlend", 5);
             m.setInt("_DstBlend", 10);
             m.setInt("_ZWrite", 0);
             m.enableKeyword("_ALPHABLEND_ON");
         },
         emission * 0.25f + background * 0.75f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& camera = orthoCamera(16, 16, 1.0f, background);
        world().settings().ambientMode = pf::AmbientMode::Flat;
        world().settings().ambientLight = pf::Color::black();
        auto glow = material("Standard");
        glow->setColor(pf::Color(1, 1, 1, 0.25f));
        glow->setFloat("_Glossiness", 0.0f);
        glow->setColor("_EmissionColor", emission);
        row.setUp(*glow);
        place("glow", quad(2), glow, {0, 0, 0});
        renderFrame();
        expectRgbNear(pixel(*camera.targetTexture(), 8, 8), row.expected, kColorTolerance);
    }
}

TEST_F(GlRendererTest, TheSkyDomeShowsItsGradientUntilSwitchedOff) {
    pf::Node& domeNode = engine().createNode("Sky Dome");
    auto& dome = domeNode.addComponent<pf::SkyDome>();
    dome.setTopColor({0.1f, 0.2f, 0.9f});
    dome.setHorizonColor({0.8f, 0.85f, 0.9f});
    dome.setGroundColor({0.3f, 0.3f, 0.2f});
    struct Row {
        const char* what;
        pf::Vec3 forward;
    };
    const std::vector<Row> rows = {
        {"up", {0, 1, 0}}, {"ahead", {0, 0, 1}}, {"down", {0, -1, 0}}, {"aslant", {1, 1, 1}}};
    std::vector<pf::Camera*> cameras;
    for (const Row& row : rows) cameras.push_back(&skyCamera(engine(), {3, 50, -7}, row.forward.normalized()));
    renderFrame();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        const pf::Camera& camera = *cameras[i];
        for (const auto& [x, y] : {std::pair{8, 8}, {1, 14}, {13, 2}}) {
            const pf::Vec3 through = camera.screenPointToRay({x + 0.5f, y + 0.5f, 0}).direction();
            expectRgbNear(pixel(*camera.targetTexture(), x, y), dome.colorAt(through), 3.0f / 255.0f);
        }
    }
    // Off: the cameras fall back to their background (there is no sky-box material).
    domeNode.setActive(false);
    renderFrame();
    for (const pf::Camera* camera : cameras)
        expectRgbNear(pixel(*camera->targetTexture(), 8, 8), camera->backgroundColor(), kColorTolerance);
}

TEST_F(GlRendererTest, TheSkyDomesSunLightsTheSceneWhenTheDirectionalLightIsOff) {
    pf::Camera& camera = orthoCamera(16, 16, 1.0f);
    const pf::Color albedo(0.8f, 0.7f, 0.6f);
    auto lit = material("Standard (Specular setup)");
    lit->setColor(albedo);
    lit->setColor("_SpecColor", pf::Color::black());
    place("wall", quad(2), lit, {0, 0, 0});  // faces the camera, −z
    pf::Node& lightNode = engine().createNode("DirectionalLight");
    lightNode.addComponent<pf::Light>();
    lightNode.setActive(false);  // as the game camera does once the dome is there

    auto& dome = engine().createNode("Sky Dome").addComponent<pf::SkyDome>();
    dome.setSunElevation(30);
    dome.setSunAzimuth(180);  // behind the camera: towards (0, 0.5, −0.866)
    dome.setSunColor({1.0f, 0.9f, 0.8f});
    dome.setSunIntensity(0.5f);
    world().settings().ambientMode = pf::AmbientMode::Skybox;
    renderFrame();
    const float lambert = pf::Vec3::dot(dome.sunDirection(), pf::Vec3::back());
    EXPECT_NEAR(lambert, 0.8660254f, 1e-5f);
    const pf::Color sunlit = albedo * (dome.ambientColor() + dome.sunColor() * (dome.sunIntensity() * lambert));
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), sunlit, kColorTolerance);

    // The dome off and no light: only the flat sky-mode ambient, which without a sky-box is the setting's.
    dome.setEnabled(false);
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), albedo * world().settings().ambientLight, kColorTolerance);
}

TEST_F(GlRendererTest, WaterMovesWithTime) {
    pf::Node& eye = engine().createNode("eye");
    eye.setPosition({0, 4, -4});
    eye.setRotation(pf::Quat::lookRotation(pf::Vec3(0, -1, 1).normalized()));
    auto& camera = eye.addComponent<pf::Camera>();
    camera.setClearFlags(pf::CameraClearFlags::SolidColor);
    camera.setTargetTexture(pf::RenderTarget::create(16, 16));
    pf::Node& lake = engine().createNode("lake");
    lake.addComponent<pf::MeshFilter>().setSharedMesh(floorQuad(40));
    lake.addComponent<pf::ReflectiveWater>();
    engine().createNode("Sky Dome").addComponent<pf::SkyDome>();

    renderFrame();
    const std::vector<pf::Rgba8> first = camera.targetTexture()->pixels();
    renderFrame();  // same time, same picture
    EXPECT_EQ(totalDifference(*camera.targetTexture(), first), 0.0f);
    engine().runFrame(0.4f);
    EXPECT_GT(totalDifference(*camera.targetTexture(), first), 0.5f);

    // Switched off, the water is not drawn at all.
    lake.getComponent<pf::ReflectiveWater>()->setEnabled(false);
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), camera.backgroundColor(), kColorTolerance);
}

TEST_F(GlRendererTest, DebugLinesShowOnlyWhileOn) {
    pf::Camera& camera = orthoCamera(16, 16, 1.0f);
    pf::DebugLines& lines = world().debugLines();
    const auto drawAcross = [&] { lines.drawLine({-5, 0.0625f, 0}, {5, 0.0625f, 0}, pf::Color::red()); };
    drawAcross();  // off: dropped
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), pf::Color::black(), kColorTolerance);

    lines.setEnabled(true);
    drawAcross();
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 3, 8), pf::Color::red(), kColorTolerance);
    expectRgbNear(pixel(*camera.targetTexture(), 3, 12), pf::Color::black(), kColorTolerance);
    // Not added again: gone in the next frame.
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 3, 8), pf::Color::black(), kColorTolerance);
}

TEST_F(GlRendererTest, OneCameraIsDrawnAtOnceOnRequest) {
    pf::Camera& camera = orthoCamera(16, 16, 1.0f);
    camera.setEnabled(false);  // the frames do not draw it
    auto paint = unlitColor(pf::Color::green());
    place("board", quad(2), paint, {0, 0, 0});
    renderFrame();
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), pf::Color(0, 0, 0), 0.0f);

    ASSERT_TRUE(camera.render());
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), pf::Color::green(), kColorTolerance);
    // Again, after a change and without a frame.
    paint->setColor(pf::Color::blue());
    ASSERT_TRUE(camera.render());
    expectRgbNear(pixel(*camera.targetTexture(), 8, 8), pf::Color::blue(), kColorTolerance);
}

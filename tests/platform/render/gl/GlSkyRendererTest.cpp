/*
 * Draws a skybox from inside and checks that each of six view directions shows the right face,
 * neither mirrored nor turned. Every face has its own base colour and four quadrants of different
 * brightness, so one pixel per quadrant identifies both face and orientation. The same face pixels
 * go through a cubemap sky and a six-texture sky, and both must give the same picture.
 */
#include "platform/render/gl/GlSkyRenderer.h"

#include "GlSceneFixture.h"
#include "platform/render/Cubemap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

namespace {

constexpr int kFace = 4;    // pixels per face side
constexpr int kView = 16;   // pixels per view side
constexpr int kBase = 250;  // the top-left quadrant's channel value

/// One base colour per face, in CubemapFace order (+x, −x, +y, −y, +z, −z).
constexpr std::array<pf::Rgba8, 6> kFaceColors = {{
    {kBase, 0, 0, 255},
    {0, kBase, kBase, 255},
    {0, kBase, 0, 255},
    {kBase, 0, kBase, 255},
    {0, 0, kBase, 255},
    {kBase, kBase, 0, 255},
}};

/// Quadrants as seen from inside: top-left × 1, top-right × 0.6, bottom-left × 0.3, bottom-right × 0.18.
float quadrantFactor(bool right, bool top) {
    // The four products differ, so any flip or quarter turn changes at least one sampled value: a
    // channel of 250 becomes about 250, 150, 75 or 45.
    return (right ? 0.6f : 1.0f) * (top ? 1.0f : 0.3f);
}

std::vector<pf::Rgba8> facePixels(const pf::Rgba8& base) {
    std::vector<pf::Rgba8> pixels;
    for (int y = 0; y < kFace; ++y) {
        for (int x = 0; x < kFace; ++x) {
            // Row 0 is the bottom of the face, so y of 2 and 3 form the top half.
            const float f = quadrantFactor(x >= kFace / 2, y >= kFace / 2);
            pixels.push_back({static_cast<std::uint8_t>(base.r * f), static_cast<std::uint8_t>(base.g * f),
                              static_cast<std::uint8_t>(base.b * f), 255});
        }
    }
    return pixels;
}

}  // namespace

using GlSkyRendererTest = GlSceneFixture;

TEST_F(GlSkyRendererTest, EachViewDirectionShowsItsFaceUpright) {
    struct View {
        const char* what;
        pf::Vec3 euler;  // camera rotation, degrees
        pf::CubemapFace face;
    };
    const std::vector<View> views = {
        {"forward", {0, 0, 0}, pf::CubemapFace::PositiveZ}, {"back", {0, 180, 0}, pf::CubemapFace::NegativeZ},
        {"right", {0, 90, 0}, pf::CubemapFace::PositiveX},  {"left", {0, -90, 0}, pf::CubemapFace::NegativeX},
        {"up", {-90, 0, 0}, pf::CubemapFace::PositiveY},    {"down", {90, 0, 0}, pf::CubemapFace::NegativeY},
    };
    // Six-sided textures by face: +x is "_LeftTex" and −x "_RightTex".
    const std::array<const char*, 6> sixSidedNames = {"_LeftTex", "_RightTex", "_UpTex",
                                                      "_DownTex", "_FrontTex", "_BackTex"};
    for (const bool sixSided : {false, true}) {
        SCOPED_TRACE(sixSided ? "6 Sided" : "Cubemap");
        // Must come before material(), which looks the shader up in the current world; the new
        // engine also starts without the previous pass's camera and sky.
        open({});
        auto sky = material(sixSided ? "Skybox/6 Sided" : "Skybox/Cubemap");
        auto cube = pf::Cubemap::create(kFace);
        // The index f picks the colour, the texture name and the CubemapFace value, so all three
        // orders have to agree.
        for (int f = 0; f < 6; ++f) {
            const auto pixels = facePixels(kFaceColors[f]);
            if (sixSided) {
                auto texture = pf::Texture2D::create(kFace, kFace);
                texture->setPixels32(pixels);
                texture->apply(false);
                sky->setTexture(sixSidedNames[f], texture);
            } else {
                cube->setPixels32(static_cast<pf::CubemapFace>(f), pixels);
            }
        }
        if (!sixSided) sky->setCubemap("_Tex", cube);
        // No mesh is placed in the scene, so the sky is all there is to see.
        world().settings().skybox = sky;

        pf::Node& eye = engine().createNode("eye");
        auto& camera = eye.addComponent<pf::Camera>();
        camera.setFieldOfView(90.0f);  // one face fills the view
        camera.setTargetTexture(pf::RenderTarget::create(kView, kView));
        for (const View& view : views) {
            SCOPED_TRACE(view.what);
            eye.setRotation(pf::Quat::euler(view.euler));
            renderFrame();
            const pf::Color base = kFaceColors[static_cast<int>(view.face)].toColor();
            for (const bool right : {false, true}) {
                for (const bool top : {false, true}) {
                    // Each texel covers 4 view pixels. Pixel centres 3.5 and 12.5 fall at texel
                    // positions 0.875 and 3.125, where even linear filtering mixes only texels of
                    // the same quadrant.
                    const pf::Color seen = pixel(*camera.targetTexture(), right ? 12 : 3, top ? 12 : 3);
                    expectRgbNear(seen, base * quadrantFactor(right, top), 3.0f / 255.0f);
                }
            }
        }
    }
}

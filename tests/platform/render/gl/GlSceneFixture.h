#pragma once
// A real GL scene for renderer tests: an off-screen SDL window (Mesa, no
// display needed), the render world and the GL renderer, plus builders for
// cameras that draw into render targets, meshes and materials. A context
// that fails to open fails the test; it never skips.

#include "platform/input/SdlWindow.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace rcsim::test {

namespace pf = rcsim::platform;

class GlSceneFixture : public ::testing::Test {
protected:
    void SetUp() override { open({}); }

    /// (Re)creates window, world and renderer with the given options.
    void open(pf::GlRendererOptions options) {
        engine_ = std::make_unique<pf::Engine>();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = &engine_->addModule<pf::SdlWindow>(pf::WindowSettings{"gl test", 64, 64});
        ASSERT_TRUE(window_->hasContext()) << "no off-screen GL context (Mesa's EGL drivers installed?)";
        world_ = &engine_->addModule<pf::RenderWorld>();
        renderer_ = &engine_->addModule<pf::GlRenderer>(*window_, options);
    }

    pf::Engine& engine() { return *engine_; }
    pf::RenderWorld& world() { return *world_; }
    pf::GlRenderer& renderer() { return *renderer_; }

    /// Runs one frame and checks that the renderer drew it.
    void renderFrame() {
        engine_->runFrame(0.0f);
        ASSERT_TRUE(renderer_->ready());
    }

    /// An orthographic camera at (0, 0, −10) looking along +z, halfHeight m above and below its axis,
    /// drawing into a new target of width × height pixels over a solid background.
    pf::Camera& orthoCamera(int width, int height, float halfHeight, const pf::Color& background = pf::Color::black()) {
        pf::Node& node = engine_->createNode("camera");
        node.setPosition({0, 0, -10});
        auto& camera = node.addComponent<pf::Camera>();
        camera.setOrthographic(true);
        camera.setOrthographicSize(halfHeight);
        camera.setNearClipPlane(0.1f);
        camera.setFarClipPlane(100.0f);
        camera.setClearFlags(pf::CameraClearFlags::SolidColor);
        camera.setBackgroundColor(background);
        camera.setTargetTexture(pf::RenderTarget::create(width, height));
        return camera;
    }

    std::shared_ptr<pf::Material> material(std::string_view shader) {
        return std::make_shared<pf::Material>(world_->shaders().findOrDefault(shader), std::string(shader));
    }
    std::shared_ptr<pf::Material> unlitColor(const pf::Color& color) {
        auto result = material("Unlit/Color");
        result->setColor(color);
        return result;
    }

    /// A node drawing mesh with material at position (m).
    pf::MeshRenderer& place(const std::string& name, std::shared_ptr<pf::Mesh> mesh,
                            std::shared_ptr<pf::Material> material, const pf::Vec3& position) {
        pf::Node& node = engine_->createNode(name);
        node.setPosition(position);
        node.addComponent<pf::MeshFilter>().setSharedMesh(std::move(mesh));
        auto& renderer = node.addComponent<pf::MeshRenderer>();
        renderer.setSharedMaterial(std::move(material));
        return renderer;
    }

    /// Square of side × side m in the x-y plane facing −z (towards the cameras), UV (0, 0) bottom-left.
    static std::shared_ptr<pf::Mesh> quad(float side) {
        const float h = side * 0.5f;
        auto mesh = std::make_shared<pf::Mesh>();
        mesh->setVertices({{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}});
        mesh->setNormals({pf::Vec3::back(), pf::Vec3::back(), pf::Vec3::back(), pf::Vec3::back()});
        mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
        return mesh;
    }

    /// Unit cube around the origin with one flat-shaded face per side, wound clockwise seen from outside.
    static std::shared_ptr<pf::Mesh> cube() {
        std::vector<pf::Vec3> positions, normals;
        std::vector<std::uint32_t> indices;
        const pf::Vec3 sides[6] = {pf::Vec3::right(), pf::Vec3::left(),    pf::Vec3::up(),
                                   pf::Vec3::down(),  pf::Vec3::forward(), pf::Vec3::back()};
        for (const pf::Vec3& n : sides) {
            const pf::Vec3 up = std::fabs(n.y) > 0.5f ? pf::Vec3::forward() : pf::Vec3::up();
            const pf::Vec3 right = pf::Vec3::cross(n, up);  // seen from outside
            const auto base = static_cast<std::uint32_t>(positions.size());
            for (const auto& [x, y] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}}) {
                positions.push_back((n + right * x + up * y) * 0.5f);
                normals.push_back(n);
            }
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
        }
        auto mesh = std::make_shared<pf::Mesh>();
        mesh->setVertices(std::move(positions));
        mesh->setNormals(std::move(normals));
        mesh->setTriangles(std::move(indices), 0);
        return mesh;
    }

    /// A 1×1 RGBA32 texture of one colour.
    static std::shared_ptr<pf::Texture2D> solidTexture(const pf::Rgba8& pixel) {
        auto texture = pf::Texture2D::create(1, 1);
        const pf::Rgba8 pixels[1] = {pixel};
        texture->setPixels32(pixels);
        texture->apply(false);
        return texture;
    }

    /// Pixel (x, y) of a target, (0, 0) bottom-left.
    static pf::Color pixel(const pf::RenderTarget& target, int x, int y) {
        return target
            .pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width()) +
                      static_cast<std::size_t>(x)]
            .toColor();
    }

    static void expectRgbNear(const pf::Color& actual, const pf::Color& expected, float tolerance) {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
    }

private:
    std::unique_ptr<pf::Engine> engine_;
    pf::SdlWindow* window_ = nullptr;
    pf::RenderWorld* world_ = nullptr;
    pf::GlRenderer* renderer_ = nullptr;
};

}  // namespace rcsim::test

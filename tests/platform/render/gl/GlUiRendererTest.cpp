/*
 * Draws a fixed two-quad UI over a camera that only clears to blue and checks the result by single
 * pixels. FakeUi refills its draw list in the GUI pass, and the renderer under test blends that
 * list over the camera's picture. The first test reads the window itself; the second reads the
 * picture the renderer hands out on request and checks that a request counts for one frame.
 */
#include "platform/render/gl/GlUiRenderer.h"

#include "GlSceneFixture.h"
#include "platform/render/UiDrawList.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

namespace {

constexpr int kScreen = 64;  // pixels, the fixture's window

/// Stands in for the retained UI: a fixed list built in the GUI pass.
class FakeUi : public pf::UiDrawListSource {
public:
    FakeUi(pf::Engine& engine, std::shared_ptr<pf::Texture2D> texture)
        : UiDrawListSource(engine), texture_(std::move(texture)) {}
    std::string_view name() const override { return "FakeUi"; }
    void gui() override {
        // The size and the quads are in window pixels with y upwards, so the quad at (32, 32)
        // lands top right.
        list_.reset(kScreen, kScreen);
        // Left half opaque red, untextured.
        list_.addQuad({0, 0, 32, 64}, {0, 0, 1, 1}, {255, 0, 0, 255}, nullptr);
        // Top-right quarter: the texture at half alpha.
        list_.addQuad({32, 32, 32, 32}, {0, 0, 1, 1}, {255, 255, 255, 128}, texture_);
    }
    const pf::UiDrawList& uiDrawList() const override { return list_; }

private:
    std::shared_ptr<pf::Texture2D> texture_;
    pf::UiDrawList list_;
};

/// The window's pixel at (x, y) from the bottom-left, read from the default framebuffer.
pf::Color screenPixel(int x, int y) {
    pf::Rgba8 value;
    // Without this, glReadPixels would read whichever framebuffer was last bound for reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
    return value.toColor();
}

}  // namespace

using GlUiRendererTest = GlSceneFixture;

TEST_F(GlUiRendererTest, UiBatchesBlendOverTheScreenAfterTheScene) {
    engine().addModule<FakeUi>(solidTexture({0, 255, 0, 255}));
    auto& camera = engine().createNode("camera").addComponent<pf::Camera>();
    camera.setClearFlags(pf::CameraClearFlags::SolidColor);
    camera.setBackgroundColor(pf::Color::blue());

    renderFrame();
    struct Probe {
        const char* what;
        int x, y;
        pf::Color expected;
    };
    // One point in each region. At (48, 48) the texture's green has alpha 128, so green is 128/255
    // = 0.502 and the blue below keeps 1 - 0.502 = 0.498.
    const std::vector<Probe> probes = {
        {"untextured quad", 16, 48, pf::Color::red()},
        {"half-transparent texture over the scene", 48, 48, pf::Color(0.0f, 0.502f, 0.498f)},
        {"no UI: the camera's background", 48, 16, pf::Color::blue()},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        expectRgbNear(screenPixel(probe.x, probe.y), probe.expected, 2.5f / 255.0f);
    }
}

TEST_F(GlUiRendererTest, AScreenIsReadBackOnlyWhenAskedAndHoldsTheUi) {
    engine().addModule<FakeUi>(solidTexture({0, 255, 0, 255}));
    auto& camera = engine().createNode("camera").addComponent<pf::Camera>();
    camera.setClearFlags(pf::CameraClearFlags::SolidColor);
    camera.setBackgroundColor(pf::Color::blue());

    renderFrame();
    EXPECT_EQ(renderer().capturedScreen(), nullptr) << "not asked";
    renderer().captureNextScreen();
    renderFrame();
    const std::shared_ptr<const pf::RenderTarget> screen = renderer().capturedScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->width(), kScreen);
    ASSERT_EQ(screen->height(), kScreen);
    // Rows are stored bottom first, so (16, 48) is element 48 * 64 + 16 = 3088.
    const auto at = [&](int x, int y) { return screen->pixels()[static_cast<std::size_t>(y * kScreen + x)].toColor(); };
    expectRgbNear(at(16, 48), pf::Color::red(), 2.5f / 255.0f);
    expectRgbNear(at(48, 16), pf::Color::blue(), 2.5f / 255.0f);

    // A changed background gives this frame a different picture, and the same pointer afterwards
    // shows it was not captured.
    camera.setBackgroundColor(pf::Color::black());
    renderFrame();
    EXPECT_EQ(renderer().capturedScreen(), screen) << "one picture per request";
}

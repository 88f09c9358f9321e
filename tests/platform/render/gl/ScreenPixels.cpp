/*
 * Requests a capture, draws one frame and returns its pixels only when a new picture of the
 * expected size came out.
 */
#include "platform/render/gl/ScreenPixels.h"

#include "platform/render/RenderTarget.h"
#include "platform/render/gl/GlRenderer.h"

#include <memory>

namespace rcsim::test {

std::vector<rcsim::platform::Rgba8> nextScreenPixels(rcsim::platform::GlRenderer& renderer, int width, int height,
                                                     const std::function<void()>& drawFrame) {
    // Kept to tell a picture left by an earlier request from a new one; holding it also keeps its
    // address from being reused.
    const std::shared_ptr<const rcsim::platform::RenderTarget> before = renderer.capturedScreen();
    renderer.captureNextScreen();
    drawFrame();
    const std::shared_ptr<const rcsim::platform::RenderTarget> screen = renderer.capturedScreen();
    if (screen == nullptr || screen == before || screen->width() != width || screen->height() != height) return {};
    return screen->pixels();
}

}  // namespace rcsim::test

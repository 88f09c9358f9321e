#include "platform/render/gl/ScreenPixels.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace rcsim::test {

std::vector<rcsim::platform::Rgba8> readScreen(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<rcsim::platform::Rgba8> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace rcsim::test

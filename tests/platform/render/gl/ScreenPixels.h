#pragma once
// What the window shows: the screen of the next frame (scene, insets and the UI drawn over them) as the GL
// renderer reads it back just before presenting, for tests of other folders that check a whole screen.

#include "platform/render/Rgba8.h"

#include <functional>
#include <vector>

namespace rcsim::platform {
class GlRenderer;
}

namespace rcsim::test {

/// Asks the renderer for the next screen, lets drawFrame run one frame, and returns the pixels read back
/// from the bottom-left corner, bottom row first; empty when no frame was drawn or the screen read back is
/// not width × height.
std::vector<rcsim::platform::Rgba8> nextScreenPixels(rcsim::platform::GlRenderer& renderer, int width, int height,
                                                     const std::function<void()>& drawFrame);

}  // namespace rcsim::test

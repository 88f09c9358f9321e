#pragma once
// What the window shows: the default framebuffer read back after a frame (scene, insets and the UI drawn
// over them), for tests of other folders that check a whole screen, so only platform tests include GL.
// Call it on the thread whose GL context the renderer made current (the frame loop's).

#include "platform/render/Rgba8.h"

#include <vector>

namespace rcsim::test {

/// width × height pixels from the bottom-left corner, bottom row first; empty when the sizes are not
/// positive.
std::vector<rcsim::platform::Rgba8> readScreenPixels(int width, int height);

}  // namespace rcsim::test

#pragma once
// The window's last drawn frame for picture tests of other folders, read from the default framebuffer of
// the current GL context (the renderer leaves it current after a frame; an off-screen window keeps the
// frame after presenting it), so those tests see the 3D view and the interface together without GL.

#include "platform/render/Rgba8.h"

#include <vector>

namespace rcsim::test {

/// width × height pixels, row 0 (the bottom of the screen) first as in Texture2D and RenderTarget (empty
/// for a zero size). A GL context must be current.
std::vector<rcsim::platform::Rgba8> readScreen(int width, int height);

}  // namespace rcsim::test

#pragma once

namespace rcsim::platform {

/// Size of the output surface, set by the window backend (engine.setScreen).
struct ScreenMetrics {
    int width = 800;    ///< pixels
    int height = 600;   ///< pixels
    float dpi = 96.0f;  ///< dots per inch; <= 0 when the display does not report it
};

}  // namespace rcsim::platform

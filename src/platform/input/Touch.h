#pragma once
// One finger on the screen (or the mouse's left button) as the input module reports it.

#include "platform/math/Vec2.h"

namespace rcsim::platform {

enum class TouchPhase {
    Began,       ///< went down this frame
    Moved,       ///< moved this frame
    Stationary,  ///< down, not moved this frame
    Ended,       ///< lifted this frame; gone next frame
};

struct Touch {
    int fingerId = -1;   ///< the lowest id not in use when the finger went down; kept until it ends
    Vec2 position;       ///< pixels from the bottom-left of the screen
    Vec2 deltaPosition;  ///< pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace rcsim::platform

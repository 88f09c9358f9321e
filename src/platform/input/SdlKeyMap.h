#pragma once
// SDL key symbols (SDL_Keycode, by the user's layout) to our key codes, for the SDL input source.

#include "platform/input/KeyCode.h"

#include <cstdint>

namespace rcsim::platform {

/// KeyCode::None for a key we have no code for.
KeyCode keyCodeFromSdl(std::int32_t sdlKeycode);

}  // namespace rcsim::platform

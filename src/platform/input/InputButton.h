#pragma once
// One button that named axes and callers read: a key, a mouse button or a button of any game pad.

#include "platform/input/KeyCode.h"
#include "platform/input/PadButton.h"

namespace rcsim::platform {

struct InputButton {
    enum class Kind { None, Key, Mouse, Pad };

    Kind kind = Kind::None;
    int code = 0;  ///< the KeyCode, mouse button (0 left, 1 right, 2 middle) or PadButton, by kind

    /// KeyCode::None gives no button.
    static constexpr InputButton key(KeyCode key) {
        return {key == KeyCode::None ? Kind::None : Kind::Key, static_cast<int>(key)};
    }
    static constexpr InputButton mouse(int button) { return {Kind::Mouse, button}; }
    static constexpr InputButton pad(PadButton button) { return {Kind::Pad, static_cast<int>(button)}; }
};

}  // namespace rcsim::platform

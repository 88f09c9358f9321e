#pragma once
// Buttons of a game controller as SDL's controller mappings name them (A is the bottom face button).

namespace rcsim::platform {

enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count  ///< number of buttons, not a button
};

inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

}  // namespace rcsim::platform

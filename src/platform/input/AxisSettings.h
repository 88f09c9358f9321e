#pragma once
// One entry of the named-axis table. Several entries may share a name (keys in one, a pad stick in
// another); the axis then reads the entry whose value is largest in magnitude, and its button is held
// when any entry's positive button is.

#include "platform/input/InputButton.h"
#include "platform/input/PadAxis.h"

#include <string>

namespace rcsim::platform {

struct AxisSettings {
    enum class Kind {
        Buttons,       ///< moves towards -1, 0 or 1 by the held buttons, at sensitivity / gravity
        PadAxis,       ///< reads padAxis of the game pads (the one pushed furthest)
        JoystickAxis,  ///< reads raw axis joystickAxis of the first joystick connected
    };

    std::string name;
    Kind kind = Kind::Buttons;
    InputButton negative;
    InputButton positive;  ///< also the axis' button (getButton), whatever the kind
    InputButton altNegative;
    InputButton altPositive;  ///< also the axis' button
    PadAxis padAxis = PadAxis::LeftX;
    int joystickAxis = 0;      ///< 0..19, "X1" is 0
    float sensitivity = 3.0f;  ///< Buttons: units/s towards the target; axes: factor on the reading
    float gravity = 3.0f;      ///< Buttons: units/s back to 0 while no button is held
    float deadZone = 0.001f;   ///< axes: readings smaller in magnitude are 0, the rest rescaled to reach ±1
    bool snap = false;         ///< Buttons: jump to 0 first when the target is opposite the value
    bool invert = false;       ///< negates the value (and the raw value)
};

}  // namespace rcsim::platform

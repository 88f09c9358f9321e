/*
 * Builds the axis entries that Input hands to its AxisTable when the caller gives no list. Small
 * factories each fill one AxisSettings for one sort of control, and defaultAxes lists their
 * results and appends the raw pad axes. Entries that share a name form one axis, read as the entry
 * value of largest magnitude, so keys and a stick can serve "Horizontal" side by side. Settings a
 * factory leaves alone keep the defaults of AxisSettings.
 */
#include "platform/input/DefaultAxes.h"

#include "platform/input/Input.h"
#include "platform/io/TextNumbers.h"

#include <string>
#include <utility>

namespace rcsim::platform {

namespace {

constexpr float kUiDeadZone = 0.19f;     ///< of a worn pad stick at rest
constexpr float kRadioDeadZone = 0.1f;   ///< the radio input adds its own dead band
constexpr float kButtonSpeed = 1000.0f;  ///< units/s: a pure button reaches 1 at once

// Sensitivity and gravity are left at the AxisSettings defaults, so changing those defaults
// changes the feel of the key axes made here, though not of the levers.
AxisSettings keys(std::string name, KeyCode negative, KeyCode positive, KeyCode altNegative, KeyCode altPositive) {
    AxisSettings axis;
    axis.name = std::move(name);
    axis.negative = InputButton::key(negative);
    axis.positive = InputButton::key(positive);
    axis.altNegative = InputButton::key(altNegative);
    axis.altPositive = InputButton::key(altPositive);
    axis.snap = true;
    return axis;
}

/// Keys that move a lever which stays where it is left (a throttle without a spring).
AxisSettings lever(std::string name, KeyCode negative, KeyCode positive) {
    // The overrides have to follow this call, because keys() turns snap on.
    AxisSettings axis = keys(std::move(name), negative, positive, KeyCode::None, KeyCode::None);
    axis.sensitivity = 1.0f;
    axis.gravity = 0.0f;
    axis.snap = false;
    return axis;
}

AxisSettings stick(std::string name, PadAxis padAxis, float deadZone, bool invert) {
    AxisSettings axis;
    axis.name = std::move(name);
    axis.kind = AxisSettings::Kind::PadAxis;
    axis.padAxis = padAxis;
    axis.sensitivity = 1.0f;
    axis.deadZone = deadZone;
    axis.invert = invert;
    return axis;
}

AxisSettings buttons(std::string name, InputButton positive, InputButton altPositive) {
    AxisSettings axis;
    axis.name = std::move(name);
    axis.positive = positive;
    axis.altPositive = altPositive;
    // At 1000 units/s a 16 ms frame allows a step of 16, far beyond the full range, so press and
    // release both take effect within one frame.
    axis.sensitivity = kButtonSpeed;
    axis.gravity = kButtonSpeed;
    return axis;
}

AxisSettings rawAxis(int index) {
    AxisSettings axis;
    axis.name = "X" + TextNumbers::format(index + 1);
    axis.kind = AxisSettings::Kind::JoystickAxis;
    axis.joystickAxis = index;
    axis.sensitivity = 1.0f;
    axis.deadZone = 0.0f;
    return axis;
}

}  // namespace

std::vector<AxisSettings> defaultAxes() {
    using K = KeyCode;
    // Fills an unused second place; a button of Kind::None reads as not held.
    const InputButton none;
    // An entry from buttons() takes at most two buttons, so the four of "Submit" need two entries.
    std::vector<AxisSettings> axes = {
        keys("Horizontal", K::LeftArrow, K::RightArrow, K::A, K::D),
        stick("Horizontal", PadAxis::LeftX, kUiDeadZone, false),
        keys("Vertical", K::DownArrow, K::UpArrow, K::S, K::W),
        stick("Vertical", PadAxis::LeftY, kUiDeadZone, true),
        buttons("Fire1", InputButton::key(K::LeftControl), InputButton::mouse(0)),
        buttons("Fire1", InputButton::pad(PadButton::A), none),
        buttons("Submit", InputButton::key(K::Return), InputButton::pad(PadButton::A)),
        buttons("Submit", InputButton::key(K::KeypadEnter), InputButton::key(K::Space)),
        buttons("Cancel", InputButton::key(K::Escape), InputButton::pad(PadButton::B)),

        keys("Aileron1", K::LeftArrow, K::RightArrow, K::None, K::None),
        stick("Aileron1", PadAxis::RightX, kRadioDeadZone, false),
        keys("Elevator1", K::DownArrow, K::UpArrow, K::None, K::None),
        stick("Elevator1", PadAxis::RightY, kRadioDeadZone, true),
        keys("Rudder1", K::A, K::D, K::None, K::None),
        stick("Rudder1", PadAxis::LeftX, kRadioDeadZone, false),
        keys("Elevator1NG", K::S, K::W, K::None, K::None),
        stick("Elevator1NG", PadAxis::LeftY, kRadioDeadZone, true),
        lever("Throttle1", K::DownArrow, K::UpArrow),
        stick("Throttle1", PadAxis::RightY, kRadioDeadZone, true),
        lever("Throttle1NG", K::S, K::W),
        stick("Throttle1NG", PadAxis::LeftY, kRadioDeadZone, true),
    };
    // The bound is the size of the raw array in each pad, so names and stored axes stay in step.
    for (int i = 0; i < Input::kJoystickAxisCount; ++i) axes.push_back(rawAxis(i));
    return axes;
}

}  // namespace rcsim::platform

/*
 * Builds InputEvent values so that each type carries the fields Input::apply reads for it. The
 * helpers stack up: ofType sets the type, pointer adds source and position, and mouseButton adds
 * the button. Nothing is checked here; Input drops out-of-range and non-finite values when the
 * event is applied. Fields that a factory does not set keep their defaults.
 */
#include "platform/input/InputEvent.h"

#include <utility>

namespace rcsim::platform {

namespace {

InputEvent ofType(InputEvent::Type type) {
    InputEvent event;
    event.type = type;
    return event;
}

// The source is the finger id for touches. Mouse events pass 0, which Input does not read for
// them.
InputEvent pointer(InputEvent::Type type, std::int64_t source, const Vec2& position) {
    InputEvent event = ofType(type);
    event.source = source;
    event.position = position;
    return event;
}

InputEvent mouseButton(InputEvent::Type type, int button, const Vec2& position) {
    InputEvent event = pointer(type, 0, position);
    event.button = button;
    return event;
}

InputEvent padButtonEvent(InputEvent::Type type, std::int64_t device, PadButton button) {
    InputEvent event = ofType(type);
    event.source = device;
    event.padButton = button;
    return event;
}

}  // namespace

// The caller chooses KeyDown or KeyUp; with another type, Input would route the event by that type
// and leave the key unread.
InputEvent InputEvent::withKey(Type type, KeyCode key) {
    InputEvent event = ofType(type);
    event.key = key;
    return event;
}

InputEvent InputEvent::typed(std::string text) {
    InputEvent event = ofType(Type::Text);
    event.text = std::move(text);
    return event;
}

InputEvent InputEvent::mouseMove(const Vec2& position) {
    return pointer(Type::MouseMove, 0, position);
}

InputEvent InputEvent::mouseDown(int button, const Vec2& position) {
    return mouseButton(Type::MouseDown, button, position);
}

InputEvent InputEvent::mouseUp(int button, const Vec2& position) {
    return mouseButton(Type::MouseUp, button, position);
}

InputEvent InputEvent::touchDown(std::int64_t finger, const Vec2& position) {
    return pointer(Type::TouchDown, finger, position);
}

InputEvent InputEvent::touchMove(std::int64_t finger, const Vec2& position) {
    return pointer(Type::TouchMove, finger, position);
}

InputEvent InputEvent::touchUp(std::int64_t finger, const Vec2& position) {
    return pointer(Type::TouchUp, finger, position);
}

// The device id ties later events to this pad: Input ignores pad events whose id is not connected.
// The name travels in the text field.
InputEvent InputEvent::padConnected(std::int64_t device, std::string name, bool mapped) {
    InputEvent event = ofType(Type::PadConnected);
    event.source = device;
    event.text = std::move(name);
    event.mapped = mapped;
    return event;
}

// No button-up events are needed beforehand, as Input releases whatever the pad still holds.
InputEvent InputEvent::padDisconnected(std::int64_t device) {
    InputEvent event = ofType(Type::PadDisconnected);
    event.source = device;
    return event;
}

// Mapped axes and the raw ones of joystickAxis are stored apart, so an event of one sort does not
// change the other.
InputEvent InputEvent::padAxisMoved(std::int64_t device, PadAxis axis, float value) {
    InputEvent event = ofType(Type::PadAxisMoved);
    event.source = device;
    event.padAxis = axis;
    event.value = value;
    return event;
}

InputEvent InputEvent::padButtonDown(std::int64_t device, PadButton button) {
    return padButtonEvent(Type::PadButtonDown, device, button);
}

InputEvent InputEvent::padButtonUp(std::int64_t device, PadButton button) {
    return padButtonEvent(Type::PadButtonUp, device, button);
}

// The axis counts from 0, so 0 is read as "X1" and 19 as "X20".
InputEvent InputEvent::joystickAxis(std::int64_t device, int axis, float value) {
    InputEvent event = ofType(Type::JoystickAxis);
    event.source = device;
    event.index = axis;
    event.value = value;
    return event;
}

// The value is in g and reaches Input::acceleration unscaled.
InputEvent InputEvent::accelerated(const Vec3& acceleration) {
    InputEvent event = ofType(Type::Acceleration);
    event.acceleration = acceleration;
    return event;
}

}  // namespace rcsim::platform

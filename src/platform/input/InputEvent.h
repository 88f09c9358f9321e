#pragma once
// One thing that happened to an input device, in our own terms. Backends (SDL), scripts and tests feed
// these into the input module (Input::apply) from their InputSource::poll; the module keeps no SDL type.

#include "platform/input/KeyCode.h"
#include "platform/input/PadAxis.h"
#include "platform/input/PadButton.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <string>

namespace rcsim::platform {

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        Text,             ///< text: UTF-8 typed (layout and input method applied)
        MouseMove,        ///< position
        MouseDown,        ///< button, position
        MouseUp,          ///< button, position
        TouchDown,        ///< source: the device's finger id; position
        TouchMove,        ///< source, position
        TouchUp,          ///< source, position
        PadConnected,     ///< source: device id; text: its name; mapped
        PadDisconnected,  ///< source
        PadAxisMoved,     ///< source, padAxis, value
        PadButtonDown,    ///< source, padButton
        PadButtonUp,      ///< source, padButton
        JoystickAxis,     ///< source, index: raw axis 0..19 ("X1".."X20"), value
        Acceleration,     ///< acceleration
    };

    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;  ///< mouse button: 0 left, 1 right, 2 middle
    int index = 0;   ///< raw joystick axis, 0-based
    PadAxis padAxis = PadAxis::LeftX;
    PadButton padButton = PadButton::A;
    std::int64_t source = 0;  ///< finger or device id, unique per kind while it lasts
    Vec2 position;            ///< pixels from the bottom-left of the screen
    float value = 0.0f;       ///< axis reading, -1..1 (triggers 0..1)
    Vec3 acceleration;        ///< g; a device lying face up reads (0, 0, -1)
    std::string text;
    bool mapped = true;  ///< PadConnected: the pad is a game controller SDL's mappings know (not a bare joystick)

    static InputEvent keyDown(KeyCode key) { return withKey(Type::KeyDown, key); }
    static InputEvent keyUp(KeyCode key) { return withKey(Type::KeyUp, key); }
    static InputEvent typed(std::string text);
    static InputEvent mouseMove(const Vec2& position);
    static InputEvent mouseDown(int button, const Vec2& position);
    static InputEvent mouseUp(int button, const Vec2& position);
    static InputEvent touchDown(std::int64_t finger, const Vec2& position);
    static InputEvent touchMove(std::int64_t finger, const Vec2& position);
    static InputEvent touchUp(std::int64_t finger, const Vec2& position);
    static InputEvent padConnected(std::int64_t device, std::string name, bool mapped = true);
    static InputEvent padDisconnected(std::int64_t device);
    static InputEvent padAxisMoved(std::int64_t device, PadAxis axis, float value);
    static InputEvent padButtonDown(std::int64_t device, PadButton button);
    static InputEvent padButtonUp(std::int64_t device, PadButton button);
    static InputEvent joystickAxis(std::int64_t device, int axis, float value);
    static InputEvent accelerated(const Vec3& acceleration);

private:
    static InputEvent withKey(Type type, KeyCode key);
};

}  // namespace rcsim::platform

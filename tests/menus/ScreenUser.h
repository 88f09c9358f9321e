#pragma once
// A person at the screen of a headless engine: finds the controls that are on screen by what they read or
// by their name, and works them as a user does, through the platform input — a finger on the control's
// place, keys pressed and held, text typed — so the UI's hit test, the event system and the screen's own
// handlers all take part. Touches and keys go in as scripts of the platform's ScriptedInput (one per
// gesture); typed text goes in as text events. The engine needs the Input and UiSystem modules; the user
// makes the UiSystem read the Input module, as the app does.

#include "platform/input/KeyCode.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {
class Button;
class Engine;
class Input;
class Node;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim::test {

class TypedText;

class ScreenUser {
public:
    explicit ScreenUser(pf::Engine& engine);

    /// The topmost button on screen whose label reads label, or null.
    pf::Button* button(std::string_view label);
    /// The screen rect (pixels from the bottom-left) of the topmost control on screen (button, slider, input
    /// field) on or below a node named name; nullopt when there is none.
    std::optional<pf::Rect> control(std::string_view name);
    /// The labels of the buttons on screen in draw order, joined by " | " (for failure messages).
    std::string buttonsShown();
    /// The screen rect of the button reading label; nullopt when it is not on screen.
    std::optional<pf::Rect> buttonRect(std::string_view label);

    /// Touches the middle of the button reading label, lifts the finger on the next frame and lets one
    /// more frame run; false (and a test failure) when no such button is on screen.
    bool tap(std::string_view label);
    /// Touches the control named name at a fraction of its width from its left edge, the same way.
    bool tapControl(std::string_view name, float across = 0.5f);
    /// A touch at a point (pixels from the bottom-left), lifted on the next frame; runs three frames.
    void tapAt(const pf::Vec2& point);

    /// The key goes down (or up) at the next frame.
    void keyDown(pf::KeyCode key);
    void keyUp(pf::KeyCode key);
    /// Presses and releases the key (two frames).
    void press(pf::KeyCode key);
    /// Types the text into what has the focus (one frame).
    void type(std::string text);

    void frames(int count);
    /// Runs frames until done() holds, at most limit; false when it never did.
    bool runUntil(const std::function<bool()>& done, int limit);

private:
    /// Hands a script of timed events (frames counted from the next one) to the input module.
    void play(const std::string& script);

    pf::Engine& engine_;
    pf::Input& input_;
    TypedText* typed_ = nullptr;
};

}  // namespace rcsim::test

#pragma once
// Where the EventSystem reads pointers, keys, axes and typed text each frame.
// The app gives the UiSystem an InputUiSource over the Input module; tests
// give it their own.

#include "platform/math/Vec2.h"

#include <span>
#include <string_view>

namespace rcsim::platform {

struct UiPointer {
    int id = 0;            ///< stable while the pointer exists (0: the mouse, or the first touch)
    Vec2 position;         ///< pixels from the bottom-left of the screen
    bool pressed = false;  ///< button or finger down
};

/// Keys the UI edits text with.
enum class UiKey { Backspace, Delete, Left, Right, Home, End, Return, Escape };

class UiInputSource {
public:
    virtual ~UiInputSource() = default;

    /// Pointers this frame: the mouse while it is over the window (pressed while its button is held),
    /// touches while they last.
    virtual std::span<const UiPointer> pointers() const = 0;
    /// A named axis, -1..1 ("Horizontal", "Vertical"); 0 when unknown.
    virtual float axis(std::string_view name) const = 0;
    /// A named button went down this frame ("Submit").
    virtual bool buttonDown(std::string_view name) const = 0;
    /// The key went down this frame (key repeat included, where the source has it).
    virtual bool keyDown(UiKey key) const = 0;
    /// UTF-8 text typed this frame.
    virtual std::string_view textInput() const = 0;
};

}  // namespace rcsim::platform

#pragma once
// Interface of components that take UI events (Selectable and its kinds, or a
// system component beside a graphic). The EventSystem sends each event to the
// first running component with this interface on the node of the graphic hit
// (or of the selected element) or on its nearest ancestor; drags go to the
// first such component that wantsDrag().
//
// Pointer order: enter → down → (begin drag → drag… → end drag) → up →
// click (when released over the same target and no other target took the
// drag) → exit.

#include "platform/math/Vec2.h"

namespace rcsim::platform {

class UiInputSource;

struct UiPointerEvent {
    int pointerId = 0;
    Vec2 position;       ///< pixels from the bottom-left of the screen
    Vec2 pressPosition;  ///< pixels, where the press began
    Vec2 delta;          ///< pixels moved since the previous frame
};

enum class UiMoveDirection { Left, Right, Up, Down };

class UiEventTarget {
public:
    virtual ~UiEventTarget() = default;

    virtual void onPointerEnter(const UiPointerEvent& /*event*/) {}
    virtual void onPointerExit(const UiPointerEvent& /*event*/) {}
    virtual void onPointerDown(const UiPointerEvent& /*event*/) {}
    virtual void onPointerUp(const UiPointerEvent& /*event*/) {}
    virtual void onPointerClick(const UiPointerEvent& /*event*/) {}

    /// True for targets that follow drags (sliders); they get the drag events below.
    virtual bool wantsDrag() const { return false; }
    /// Once the pointer has moved the drag threshold from where it was pressed.
    virtual void onBeginDrag(const UiPointerEvent& /*event*/) {}
    virtual void onDrag(const UiPointerEvent& /*event*/) {}
    virtual void onEndDrag(const UiPointerEvent& /*event*/) {}

    // Sent to the selected element.
    virtual void onSelect() {}
    virtual void onDeselect() {}
    /// Each frame while selected, before navigation; returning true consumes the frame's keys (no
    /// navigation or submit), as a focused input field does.
    virtual bool onUpdateSelected(const UiInputSource& /*input*/) { return false; }
    virtual void onMove(UiMoveDirection /*direction*/) {}
    virtual void onSubmit() {}
};

}  // namespace rcsim::platform

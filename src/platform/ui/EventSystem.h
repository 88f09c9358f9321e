#pragma once
// Turns the UiInputSource's pointers, axes and keys into UI events each frame
// (in its update()): the element under each pointer is the topmost raycast
// target graphic in draw order; press, release and click go to the first
// UiEventTarget on or above it, drags to the first that wantsDrag() once the
// pointer has moved dragThreshold pixels from the press (a drag taken by
// another target than the pressed one cancels the click). A press selects
// the Selectable on or above the element (or clears the selection). The
// selected element gets onUpdateSelected, then — with navigation events on —
// onSubmit when the submit button goes down and onMove when a navigation axis
// passes ±0.5, repeated after repeatDelay at inputActionsPerSecond.
//
// Only the first running EventSystem of the engine works; needs the UiSystem
// module.

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiEventTarget.h"

#include <string>
#include <utility>
#include <vector>

namespace rcsim::platform {

class Node;
class Selectable;
class UiSystem;
struct UiPointer;

class EventSystem : public Cloneable<EventSystem> {
public:
    int dragThreshold() const { return dragThreshold_; }  ///< pixels
    /// Negative counts as 0.
    void setDragThreshold(int pixels);
    bool sendNavigationEvents() const { return sendNavigationEvents_; }
    void setSendNavigationEvents(bool send) { sendNavigationEvents_ = send; }
    const std::string& horizontalAxis() const { return horizontalAxis_; }
    void setHorizontalAxis(std::string name) { horizontalAxis_ = std::move(name); }
    const std::string& verticalAxis() const { return verticalAxis_; }
    void setVerticalAxis(std::string name) { verticalAxis_ = std::move(name); }
    const std::string& submitButton() const { return submitButton_; }
    void setSubmitButton(std::string name) { submitButton_ = std::move(name); }
    float inputActionsPerSecond() const { return inputActionsPerSecond_; }  ///< repeats per second
    /// Refuses (log line) a value that is not positive and finite.
    void setInputActionsPerSecond(float rate);
    float repeatDelay() const { return repeatDelay_; }  ///< s before a held direction repeats
    /// Refuses (log line) a negative or non-finite delay.
    void setRepeatDelay(float seconds);

    /// The selected element, or null.
    Selectable* selected() const;
    /// Deselects the previous one (onDeselect) and selects this one (onSelect); null clears.
    void setSelected(Selectable* selectable);

    void awake() override;
    void onDestroy() override;
    void update() override;

private:
    struct PointerState {
        int id = 0;
        bool seen = false;  ///< still reported by the source this frame
        bool pressed = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vec2 position;
        Vec2 pressPosition;
        Handle<Component> hovered;
        Handle<Component> pressTarget;
        Handle<Component> dragTarget;
    };

    PointerState& stateFor(const UiPointer& pointer);
    void processPointer(UiSystem& ui, const UiPointer& pointer, PointerState& state);
    void press(const UiPointerEvent& event, Node* hit, PointerState& state);
    void holdDown(const UiPointerEvent& event, PointerState& state);
    void release(const UiPointerEvent& event, UiEventTarget* underPointer, PointerState& state);
    void forget(PointerState& state);
    void processSelected(UiSystem& ui);

    int dragThreshold_ = 10;
    bool sendNavigationEvents_ = true;
    std::string horizontalAxis_ = "Horizontal";
    std::string verticalAxis_ = "Vertical";
    std::string submitButton_ = "Submit";
    float inputActionsPerSecond_ = 10.0f;
    float repeatDelay_ = 0.5f;

    std::vector<PointerState> pointers_;
    Handle<Selectable> selected_;
    bool moving_ = false;
    UiMoveDirection lastMove_ = UiMoveDirection::Left;
    double nextMoveTime_ = 0.0;  ///< s, unscaled
};

}  // namespace rcsim::platform

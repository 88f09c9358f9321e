/*
 * Turns the pointers and buttons of the UiSystem's input source into calls on UI elements, in
 * update() and only while this is the system's current EventSystem. Each pointer has a
 * PointerState that lasts between frames; comparing it with the new input yields enter and exit,
 * then press, drag or release. A press also moves the selection, which afterwards receives submit
 * and navigation. Targets are stored as handles and looked up again before they are called,
 * because a handler may remove them.
 */
#include "platform/ui/EventSystem.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiInputSource.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace rcsim::platform {

namespace {

constexpr float kMoveThreshold = 0.5f;  ///< axis value that counts as a navigation move

/// The first running UiEventTarget on node or the nearest ancestor that has one (wanting drags when drag).
Component* findTarget(Node* node, bool drag) {
    for (Node* at = node; at != nullptr; at = at->parent()) {
        UiEventTarget* target = at->getComponent<UiEventTarget>();
        auto* component = dynamic_cast<Component*>(target);
        if (component == nullptr || !component->isActiveAndEnabled()) continue;
        if (drag && !target->wantsDrag()) continue;
        return component;
    }
    return nullptr;
}

UiEventTarget* asTarget(const Handle<Component>& handle) {
    return dynamic_cast<UiEventTarget*>(handle.get());
}

std::optional<UiMoveDirection> moveDirection(float horizontal, float vertical) {
    // The stronger axis decides and a tie goes to the horizontal one: (0.6, 0.6) is Right, (0.6,
    // -0.8) is Down, and exactly 0.5 is no move yet.
    if (std::abs(horizontal) >= std::abs(vertical) && std::abs(horizontal) > kMoveThreshold)
        return horizontal > 0.0f ? UiMoveDirection::Right : UiMoveDirection::Left;
    if (std::abs(vertical) > kMoveThreshold) return vertical > 0.0f ? UiMoveDirection::Up : UiMoveDirection::Down;
    return std::nullopt;
}

}  // namespace

void EventSystem::setDragThreshold(int pixels) {
    dragThreshold_ = std::max(0, pixels);
}

void EventSystem::setInputActionsPerSecond(float rate) {
    // Zero must not get through, as the rate is a divisor in processSelected().
    if (!(std::isfinite(rate) && rate > 0.0f)) {
        Log::warning("EventSystem: inputActionsPerSecond must be positive; kept the previous value");
        return;
    }
    inputActionsPerSecond_ = rate;
}

void EventSystem::setRepeatDelay(float seconds) {
    if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
        Log::warning("EventSystem: repeatDelay must not be negative; kept the previous value");
        return;
    }
    repeatDelay_ = seconds;
}

// An inactive selection is hidden, not dropped: it counts again once the element is active and
// enabled.
Selectable* EventSystem::selected() const {
    Selectable* selectable = selected_.get();
    return selectable != nullptr && selectable->isActiveAndEnabled() ? selectable : nullptr;
}

void EventSystem::setSelected(Selectable* selectable) {
    Selectable* previous = selected_.get();
    if (previous == selectable) return;
    // Stored before the callbacks, so if onDeselect() selects something else, that choice stands
    // and onSelect() is skipped here.
    selected_ = Handle<Selectable>(selectable);
    if (previous != nullptr) previous->onDeselect();
    if (Selectable* current = selected_.get(); current != nullptr && current == selectable) current->onSelect();
}

void EventSystem::awake() {
    if (UiSystem* ui = engine().module<UiSystem>())
        ui->addEventSystem(*this);
    else
        Log::error("EventSystem on '" + node().name() + "' does nothing: the engine has no UiSystem module");
}

void EventSystem::onDestroy() {
    if (UiSystem* ui = engine().module<UiSystem>()) ui->removeEventSystem(*this);
}

void EventSystem::update() {
    UiSystem* ui = engine().module<UiSystem>();
    if (ui == nullptr || ui->eventSystem() != this) return;
    ui->updateLayout();

    // Pointers that went away are let go first, so a mouse turning into a touch leaves before it enters.
    const std::span<const UiPointer> current = ui->input().pointers();
    for (PointerState& state : pointers_) {
        state.seen = std::any_of(current.begin(), current.end(),
                                 [&](const UiPointer& pointer) { return pointer.id == state.id; });
        if (!state.seen) forget(state);
    }
    std::erase_if(pointers_, [](const PointerState& state) { return !state.seen; });
    for (const UiPointer& pointer : current) processPointer(*ui, pointer, stateFor(pointer));

    processSelected(*ui);
}

EventSystem::PointerState& EventSystem::stateFor(const UiPointer& pointer) {
    for (PointerState& state : pointers_)
        if (state.id == pointer.id) return state;
    PointerState& added = pointers_.emplace_back();
    added.id = pointer.id;
    // Starting at the current position makes the first delta zero.
    added.position = pointer.position;
    return added;
}

void EventSystem::processPointer(UiSystem& ui, const UiPointer& pointer, PointerState& state) {
    const Graphic* hit = ui.raycast(pointer.position);
    Node* hitNode = hit != nullptr ? &hit->node() : nullptr;
    UiPointerEvent event;
    event.pointerId = pointer.id;
    event.position = pointer.position;
    event.pressPosition = state.pressed ? state.pressPosition : pointer.position;
    event.delta = pointer.position - state.position;
    state.position = pointer.position;

    Component* underPointer = findTarget(hitNode, false);
    // Hover is settled before the press state, so an element is entered before it is pressed.
    if (underPointer != state.hovered.get()) {
        if (UiEventTarget* left = asTarget(state.hovered)) left->onPointerExit(event);
        state.hovered = Handle<Component>(underPointer);
        if (UiEventTarget* entered = asTarget(state.hovered)) entered->onPointerEnter(event);
    }

    if (pointer.pressed && !state.pressed)
        press(event, hitNode, state);
    else if (pointer.pressed)
        holdDown(event, state);
    else if (state.pressed)
        release(event, asTarget(state.hovered), state);
}

void EventSystem::press(const UiPointerEvent& event, Node* hit, PointerState& state) {
    state.pressed = true;
    state.dragging = false;
    state.eligibleForClick = true;
    state.pressPosition = event.position;
    state.pressTarget = Handle<Component>(findTarget(hit, false));
    // May be a different element: when the pressed one does not want drags, the nearest ancestor
    // that does is kept here.
    state.dragTarget = Handle<Component>(findTarget(hit, true));

    auto* selectable = dynamic_cast<Selectable*>(state.pressTarget.get());
    // A press on empty space or on something not selectable clears the selection.
    setSelected(selectable != nullptr && selectable->interactable() ? selectable : nullptr);
    if (UiEventTarget* target = asTarget(state.pressTarget)) target->onPointerDown(event);
}

void EventSystem::holdDown(const UiPointerEvent& event, PointerState& state) {
    // With a threshold of 5, a press at (100, 100) becomes a drag at (103, 104), exactly 5 pixels
    // away. Zero starts it in the first held frame, even without movement.
    const bool pastThreshold =
        Vec2::distance(event.position, state.pressPosition) >= static_cast<float>(dragThreshold_);
    if (!state.dragging && pastThreshold && asTarget(state.dragTarget) != nullptr) {
        state.dragging = true;
        // A press target that is dragged itself stays eligible for a click.
        if (!(state.dragTarget == state.pressTarget)) {
            // Another target takes the drag: the pressed one is let go without a click.
            if (UiEventTarget* pressed = asTarget(state.pressTarget)) pressed->onPointerUp(event);
            state.pressTarget.reset();
            state.eligibleForClick = false;
        }
        if (UiEventTarget* dragged = asTarget(state.dragTarget)) dragged->onBeginDrag(event);
    }
    // Also reached in the frame that begins the drag, so onDrag() can directly follow
    // onBeginDrag().
    if (state.dragging && event.delta.sqrMagnitude() > 0.0f)
        if (UiEventTarget* dragged = asTarget(state.dragTarget)) dragged->onDrag(event);
}

void EventSystem::release(const UiPointerEvent& event, UiEventTarget* underPointer, PointerState& state) {
    // The pointer is let go before anything is told: a handler that throws must not leave it pressed, or
    // every later frame would release (and click) again.
    const Handle<Component> pressTarget = state.pressTarget;
    const Handle<Component> dragTarget = state.dragTarget;
    const bool eligibleForClick = state.eligibleForClick;
    const bool dragging = state.dragging;
    state.pressed = false;
    state.dragging = false;
    state.eligibleForClick = false;
    state.pressTarget.reset();
    state.dragTarget.reset();

    if (UiEventTarget* pressed = asTarget(pressTarget)) {
        // Decided before onPointerUp(), whose handler may destroy the target and leave the raw
        // pointer dangling.
        const bool click = eligibleForClick && underPointer == pressed;
        pressed->onPointerUp(event);
        if (click)
            if (UiEventTarget* stillThere = asTarget(pressTarget)) stillThere->onPointerClick(event);
    }
    if (dragging)
        if (UiEventTarget* dragged = asTarget(dragTarget)) dragged->onEndDrag(event);
}

void EventSystem::forget(PointerState& state) {
    UiPointerEvent event;
    event.pointerId = state.id;
    event.position = state.position;
    event.pressPosition = state.pressPosition;
    // A pointer that vanishes while pressed, such as a lifted touch, is released at its last
    // position and can still click what it hovered.
    if (state.pressed) release(event, asTarget(state.hovered), state);
    if (UiEventTarget* left = asTarget(state.hovered)) left->onPointerExit(event);
    state.hovered.reset();
}

void EventSystem::processSelected(UiSystem& ui) {
    const UiInputSource& input = ui.input();
    // An element that uses the input itself returns true and thereby blocks submit and navigation
    // for this frame.
    if (Selectable* current = selected(); current != nullptr && current->onUpdateSelected(input)) return;
    if (!sendNavigationEvents_) return;
    if (input.buttonDown(submitButton_))
        if (Selectable* current = selected()) current->onSubmit();

    const std::optional<UiMoveDirection> direction =
        moveDirection(input.axis(horizontalAxis_), input.axis(verticalAxis_));
    if (!direction) {
        // Letting go of the axes ends the repeat, so the next move counts as fresh.
        moving_ = false;
        return;
    }
    // Unscaled, so navigation keeps repeating while the time scale is 0.
    const double now = engine().time().unscaledTime();
    const bool fresh = !moving_ || *direction != lastMove_;
    if (!fresh && now < nextMoveTime_) return;
    // With a delay of 0.5 s and a rate of 10, a held direction moves at 0, 0.5, 0.6 and 0.7 s.
    // Counting from now rather than from the last due time means a long frame causes no burst of
    // moves.
    nextMoveTime_ = now + (fresh ? repeatDelay_ : 1.0 / inputActionsPerSecond_);
    moving_ = true;
    lastMove_ = *direction;
    // Looked up again, since onSubmit() may have changed the selection.
    if (Selectable* current = selected()) current->onMove(*direction);
}

}  // namespace rcsim::platform

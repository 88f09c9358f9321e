/*
 * Turns pointer, selection and interactable flags into one state and shows it as a tint on a
 * graphic. The event handlers only record a flag and call refreshState, which derives the state
 * afresh, so events may come in varying orders. Directional moves go through findSelectable, which
 * reads the rects last laid out by the UiSystem, and then through select, which asks the
 * EventSystem to change the selection; selected_ itself changes only in onSelect and onDeselect.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

namespace rcsim::platform {

// Leaves out the pointer and selection flags, so a copy starts neither hovered, pressed nor
// selected even when its source is. The graphic handle still names the source's graphic until
// remapHandles runs.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      UiEventTarget(other),
      interactable_(other.interactable_),
      normalColor_(other.normalColor_),
      highlightedColor_(other.highlightedColor_),
      pressedColor_(other.pressedColor_),
      disabledColor_(other.disabledColor_),
      targetGraphic_(other.targetGraphic_) {}

void Selectable::setInteractable(bool interactable) {
    interactable_ = interactable;
    refreshState();
}

void Selectable::setNormalColor(const Color& color) {
    normalColor_ = color;
    refreshState();
}

void Selectable::setHighlightedColor(const Color& color) {
    highlightedColor_ = color;
    refreshState();
}

void Selectable::setPressedColor(const Color& color) {
    pressedColor_ = color;
    refreshState();
}

void Selectable::setDisabledColor(const Color& color) {
    disabledColor_ = color;
    refreshState();
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* graphic = targetGraphic_.get()) return graphic;
    return node().getComponent<Graphic>();
}

// The previous graphic is reset to white first, since nothing here would tint it again after the
// switch. Passing null returns to the Graphic on this node.
void Selectable::setTargetGraphic(Graphic* graphic) {
    if (Graphic* previous = targetGraphic()) previous->setTint(Color::white());
    targetGraphic_ = Handle<Graphic>(graphic);
    refreshState();
}

// A press dragged off the element drops to Highlighted if it is selected, otherwise to Normal, and
// shows as Pressed again if the pointer returns while still down.
SelectionState Selectable::currentState() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_ || selected_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::remapHandles(HandleRemap& remap) { remap(targetGraphic_); }

void Selectable::refreshState() {
    Graphic* graphic = targetGraphic();
    if (graphic == nullptr) return;
    switch (currentState()) {
        case SelectionState::Normal:
            graphic->setTint(normalColor_);
            break;
        case SelectionState::Highlighted:
            graphic->setTint(highlightedColor_);
            break;
        case SelectionState::Pressed:
            graphic->setTint(pressedColor_);
            break;
        case SelectionState::Disabled:
            graphic->setTint(disabledColor_);
            break;
    }
}

UiSystem* Selectable::uiSystem() const {
    return engine().module<UiSystem>();
}

// Does nothing without a UiSystem or a current EventSystem.
void Selectable::select() {
    UiSystem* ui = uiSystem();
    EventSystem* events = ui != nullptr ? ui->eventSystem() : nullptr;
    if (events != nullptr) events->setSelected(this);
}

Selectable* Selectable::findSelectable(UiMoveDirection direction) const {
    const UiSystem* ui = uiSystem();
    if (ui == nullptr) return nullptr;
    const auto laidOut = ui->selectables();
    const UiSystem::LaidOutSelectable* self = nullptr;
    for (const auto& entry : laidOut)
        if (entry.selectable.get() == this) self = &entry;
    // An element absent from the last layout has no rect to measure from, so there is no neighbour
    // to find.
    if (self == nullptr) return nullptr;

    Vec2 axis;
    switch (direction) {
        case UiMoveDirection::Left:
            axis = Vec2::left();
            break;
        case UiMoveDirection::Right:
            axis = Vec2::right();
            break;
        case UiMoveDirection::Up:
            axis = Vec2::up();
            break;
        case UiMoveDirection::Down:
            axis = Vec2::down();
            break;
    }
    // Prefer candidates straight ahead and near: score = cos(angle) / distance.
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    const Vec2 from = self->screenRect.center();
    for (const auto& entry : laidOut) {
        Selectable* candidate = entry.selectable.get();
        if (candidate == nullptr || candidate == this || !candidate->interactable()) continue;
        const Vec2 offset = entry.screenRect.center() - from;
        const float along = Vec2::dot(axis, offset);
        const float distanceSquared = offset.sqrMagnitude();
        // Drops candidates behind or exactly sideways, and those with the same centre, which would
        // otherwise divide by zero below.
        if (along <= 0.0f || distanceSquared <= 0.0f) continue;
        // along is distance · cos(angle), so dividing by the squared distance gives the score.
        // Moving right, an offset of (100, 0) scores 0.01, (60, 80) scores 0.006 and (50, 20)
        // about 0.017, so the near, slightly slanted one wins.
        const float score = along / distanceSquared;
        // The strict comparison keeps the earlier entry on a tie.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

void Selectable::onEnable() {
    refreshState();
}

// Clears the pointer flags so that the element does not come back hovered or pressed when enabled
// again, and removes the tint from the graphic. The selected flag is kept.
void Selectable::onDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
    if (Graphic* graphic = targetGraphic()) graphic->setTint(Color::white());
}

void Selectable::onPointerEnter(const UiPointerEvent& /*event*/) {
    pointerInside_ = true;
    refreshState();
}

void Selectable::onPointerExit(const UiPointerEvent& /*event*/) {
    pointerInside_ = false;
    refreshState();
}

void Selectable::onPointerDown(const UiPointerEvent& /*event*/) {
    pointerDown_ = true;
    refreshState();
}

void Selectable::onPointerUp(const UiPointerEvent& /*event*/) {
    pointerDown_ = false;
    refreshState();
}

void Selectable::onSelect() {
    selected_ = true;
    refreshState();
}

void Selectable::onDeselect() {
    selected_ = false;
    refreshState();
}

void Selectable::onMove(UiMoveDirection direction) {
    if (Selectable* next = findSelectable(direction)) next->select();
}

}  // namespace rcsim::platform

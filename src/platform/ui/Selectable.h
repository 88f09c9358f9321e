#pragma once
// Base of the interactive UI elements (Button, Slider, InputField): the
// interactable flag, the state colours it tints its target graphic with
// (the Graphic on its node unless one is set), selection by the EventSystem
// and keyboard/pad navigation to the nearest selectable in the direction
// moved. States, first match wins: disabled (not interactable), pressed
// (pointer down and inside), highlighted (pointer inside, or selected),
// normal.

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiEventTarget.h"

namespace rcsim::platform {

class Graphic;
class UiSystem;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component, public UiEventTarget {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    const Color& normalColor() const { return normalColor_; }
    void setNormalColor(const Color& color);
    const Color& highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(const Color& color);
    const Color& pressedColor() const { return pressedColor_; }
    void setPressedColor(const Color& color);
    const Color& disabledColor() const { return disabledColor_; }
    void setDisabledColor(const Color& color);

    /// The graphic tinted with the state colour: the one set, else the Graphic on this node (or null).
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* graphic);

    SelectionState currentState() const;
    bool isSelected() const { return selected_; }
    /// Makes this the current EventSystem's selected element.
    void select();
    /// The running, interactable selectable whose centre lies best in direction from this one's (on screen, as
    /// last laid out), or null.
    Selectable* findSelectable(UiMoveDirection direction) const;

    void onEnable() override;
    void onDisable() override;
    void onPointerEnter(const UiPointerEvent& event) override;
    void onPointerExit(const UiPointerEvent& event) override;
    void onPointerDown(const UiPointerEvent& event) override;
    void onPointerUp(const UiPointerEvent& event) override;
    void onSelect() override;
    void onDeselect() override;
    /// Selects the selectable found in that direction, if any.
    void onMove(UiMoveDirection direction) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other);

    /// Re-tints the target graphic for the current state.
    void refreshState();
    /// A copy tints its own copy of the target graphic.
    void remapHandles(HandleRemap& remap) override;
    UiSystem* uiSystem() const;

private:
    bool interactable_ = true;
    Color normalColor_ = Color::white();
    Color highlightedColor_ = Color(0.96f, 0.96f, 0.96f, 1.0f);
    Color pressedColor_ = Color(0.78f, 0.78f, 0.78f, 1.0f);
    Color disabledColor_ = Color(0.78f, 0.78f, 0.78f, 0.5f);
    Handle<Graphic> targetGraphic_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

}  // namespace rcsim::platform

#pragma once
// A clickable element: onClick runs when the pointer is pressed and released
// over it, or on Submit while it is selected, as long as it is interactable.
// Its label is the first Text on or below its node.

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace rcsim::platform {

class Text;

class Button : public Cloneable<Button, Selectable> {
public:
    UiEvent<>& onClick() { return onClick_; }
    /// The first Text on this node or below it (inactive ones included), or null.
    Text* label() const;

    void onPointerClick(const UiPointerEvent& event) override;
    void onSubmit() override;

private:
    void press();

    UiEvent<> onClick_;
};

}  // namespace rcsim::platform

/*
 * Pointer clicks and submits meet in press(), which runs the click listeners only while the button
 * is interactable, active and enabled.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Node.h"
#include "platform/ui/Text.h"

namespace rcsim::platform {

Text* Button::label() const {
    return node().getComponentInChildren<Text>(true);
}

void Button::press() {
    if (interactable() && isActiveAndEnabled()) onClick_.invoke(*this);
}

void Button::onPointerClick(const UiPointerEvent& /*event*/) {
    press();
}

void Button::onSubmit() {
    press();
}

}  // namespace rcsim::platform

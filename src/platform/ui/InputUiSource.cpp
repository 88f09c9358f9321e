/*
 * Adapts the Input module to the UI's pointer, axis, button, key and text queries. Only the
 * pointer list is cached, keyed by frame number; the other queries go straight to the module each
 * time.
 */
#include "platform/ui/InputUiSource.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace rcsim::platform {

std::span<const UiPointer> InputUiSource::pointers() const {
    const std::int64_t frame = input_.engine().time().frameCount();
    // Later calls in the same frame get the same list, and the returned span views pointers_, so a
    // rebuild in a later frame invalidates it.
    if (frame == builtForFrame_) return pointers_;
    builtForFrame_ = frame;
    pointers_.clear();
    // An ended touch stays in the list as not pressed, so its release is visible with its last
    // position.
    for (const Touch& touch : input_.touches())
        pointers_.push_back({touch.fingerId, touch.position, touch.phase != TouchPhase::Ended});
    const Vec2& mouse = input_.mousePosition();
    // Once set, the flag stays set. Until then a position of (0, 0) counts as a mouse that has not
    // moved, which avoids a false hover in the corner.
    mouseMoved_ = mouseMoved_ || mouse.x != 0.0f || mouse.y != 0.0f;
    if (pointers_.empty() && mouseMoved_) pointers_.push_back({kMousePointerId, mouse, false});
    return pointers_;
}

float InputUiSource::axis(std::string_view name) const {
    return input_.getAxisRaw(name);
}

bool InputUiSource::buttonDown(std::string_view name) const {
    return input_.getButtonDown(name);
}

bool InputUiSource::keyDown(UiKey key) const {
    switch (key) {
        case UiKey::Backspace:
            return input_.getKeyDown(KeyCode::Backspace);
        case UiKey::Delete:
            return input_.getKeyDown(KeyCode::Delete);
        case UiKey::Left:
            return input_.getKeyDown(KeyCode::LeftArrow);
        case UiKey::Right:
            return input_.getKeyDown(KeyCode::RightArrow);
        case UiKey::Home:
            return input_.getKeyDown(KeyCode::Home);
        case UiKey::End:
            return input_.getKeyDown(KeyCode::End);
        case UiKey::Return:
            return input_.getKeyDown(KeyCode::Return) || input_.getKeyDown(KeyCode::KeypadEnter);
        case UiKey::Escape:
            return input_.getKeyDown(KeyCode::Escape);
    }
    return false;
}

std::string_view InputUiSource::textInput() const {
    return input_.inputString();
}

}  // namespace rcsim::platform

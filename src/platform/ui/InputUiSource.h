#pragma once
// The UI's input from the Input module: touches (the mouse's left button is
// one) as pressed pointers with their finger ids, plus the mouse as a hovering
// pointer (id -1) while no touch is down, once the mouse has moved; named axes
// read raw; text and editing keys of this frame. Keeps a reference to the
// module: give it to a UiSystem added after the Input module.

#include "platform/ui/UiInputSource.h"

#include <cstdint>
#include <vector>

namespace rcsim::platform {

class Input;

class InputUiSource : public UiInputSource {
public:
    static constexpr int kMousePointerId = -1;

    explicit InputUiSource(const Input& input) : input_(input) {}

    std::span<const UiPointer> pointers() const override;
    float axis(std::string_view name) const override;
    bool buttonDown(std::string_view name) const override;
    bool keyDown(UiKey key) const override;
    std::string_view textInput() const override;

private:
    const Input& input_;
    // Rebuilt once per frame on first use; the memory is reused.
    mutable std::vector<UiPointer> pointers_;
    mutable std::int64_t builtForFrame_ = -1;
    mutable bool mouseMoved_ = false;
};

}  // namespace rcsim::platform

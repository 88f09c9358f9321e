#pragma once
// Something that feeds events into the input module once per frame: the SDL backend, an input script, a
// test. Sources are owned by the module (Input::addSource) and polled in the order they were added, at the
// start of every frame, after the previous frame's edges were cleared.

#include <string_view>

namespace rcsim::platform {

class Input;

class InputSource {
public:
    virtual ~InputSource() = default;
    /// For log lines.
    virtual std::string_view name() const = 0;
    /// Hands this frame's events to input.apply().
    virtual void poll(Input& input) = 0;
};

}  // namespace rcsim::platform

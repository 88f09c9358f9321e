#pragma once
// An input source that hands the events queued for the next frame to the input module, for tests that
// press keys or move pointers frame by frame.

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"

#include <string_view>
#include <vector>

namespace rcsim::test {

class QueuedInput : public rcsim::platform::InputSource {
public:
    std::string_view name() const override { return "queued"; }
    void poll(rcsim::platform::Input& input) override {
        for (const rcsim::platform::InputEvent& event : next) input.apply(event);
        next.clear();
    }
    std::vector<rcsim::platform::InputEvent> next;  ///< applied at the next poll, then cleared
};

}  // namespace rcsim::test

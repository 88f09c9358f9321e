#pragma once
// A test's input source: events pushed between frames are handed to the input module in the next frame's
// poll, as a backend would hand them over.

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/scene/Engine.h"

#include <memory>
#include <utility>
#include <vector>

namespace rcsim::test {

class EventQueue final : public platform::InputSource {
public:
    std::string_view name() const override { return "test events"; }
    void poll(platform::Input& input) override {
        for (const platform::InputEvent& event : pending_) input.apply(event);
        pending_.clear();
    }
    void push(platform::InputEvent event) { pending_.push_back(std::move(event)); }

private:
    std::vector<platform::InputEvent> pending_;
};

/// An engine with an input module (the default axes unless given) fed by an EventQueue.
class InputRig {
public:
    explicit InputRig(std::vector<platform::AxisSettings> axes)
        : input(engine.addModule<platform::Input>(std::move(axes))), events(addQueue(input)) {}
    InputRig() : input(engine.addModule<platform::Input>()), events(addQueue(input)) {}

    /// Queues the events and runs one frame of dt seconds.
    void frame(std::vector<platform::InputEvent> batch = {}, float dt = 0.1f) {
        for (platform::InputEvent& event : batch) events.push(std::move(event));
        engine.runFrame(dt);
    }

    platform::Engine engine;
    platform::Input& input;
    EventQueue& events;

private:
    static EventQueue& addQueue(platform::Input& input) {
        auto queue = std::make_unique<EventQueue>();
        EventQueue& kept = *queue;
        input.addSource(std::move(queue));
        return kept;
    }
};

}  // namespace rcsim::test

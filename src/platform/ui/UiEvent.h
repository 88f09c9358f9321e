#pragma once
// A UI event with listeners (a button's click, a slider's value change):
//   button.onClick().addListener([&] { ... });
// Listeners are called in the order they were added, each through the
// engine's guarded hook call on the element that raises the event: one that
// throws is logged against that element (once per element) and the others
// still run. Listeners added at run time belong to the object they were added
// to: a copy of the object (cloning a node) starts with none.

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace rcsim::platform {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) {
        listeners_.clear();
        return *this;
    }

    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    /// Calls the listeners registered when it starts, on behalf of source (the element raising the event);
    /// they may add or remove listeners meanwhile.
    void invoke(Component& source, Args... args) const {
        const std::vector<Listener> current = listeners_;
        for (const Listener& listener : current)
            source.engine().invokeHook(source, Hook::Message, [&] { listener(args...); });
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace rcsim::platform

#pragma once
// Held state and this frame's edges of a fixed set of buttons. A button pressed and released within one
// frame reports both edges and is not held.

#include "platform/Assert.h"

#include <bitset>
#include <cstddef>

namespace rcsim::platform {

template <std::size_t N>
class ButtonStates {
public:
    static constexpr std::size_t kCount = N;

    /// Clears the edges of the previous frame.
    void beginFrame() {
        down_.reset();
        up_.reset();
    }
    /// A press of a held button (key repeat) changes nothing.
    void press(std::size_t button) {
        RCSIM_ASSERT(button < N);
        if (held_.test(button)) return;
        held_.set(button);
        down_.set(button);
    }
    void release(std::size_t button) {
        RCSIM_ASSERT(button < N);
        if (!held_.test(button)) return;
        held_.reset(button);
        up_.set(button);
    }
    void releaseAll() {
        up_ |= held_;
        held_.reset();
    }

    bool held(std::size_t button) const { return button < N && held_.test(button); }
    bool wentDown(std::size_t button) const { return button < N && down_.test(button); }
    bool wentUp(std::size_t button) const { return button < N && up_.test(button); }

private:
    std::bitset<N> held_;
    std::bitset<N> down_;
    std::bitset<N> up_;
};

}  // namespace rcsim::platform

#pragma once
// The touches of the current frame, in the order their fingers went down (a finger keeps its place while
// others come and go). Each source finger (an SDL finger, the mouse, a scripted finger) gets the lowest
// finger id not in use.

#include "platform/input/Touch.h"
#include "platform/math/Vec2.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rcsim::platform {

class TouchTracker {
public:
    /// Drops the touches that ended last frame; the others become stationary with no movement.
    void beginFrame();
    /// A source already down counts as a move.
    void down(std::int64_t source, const Vec2& position);
    /// A source that is not down is ignored (and so are the next two).
    void move(std::int64_t source, const Vec2& position);
    void up(std::int64_t source, const Vec2& position);
    /// Ends every touch (focus lost, device gone).
    void cancelAll();

    std::span<const Touch> touches() const { return touches_; }

private:
    /// Index of the touch of a source that has not ended, or -1.
    int find(std::int64_t source) const;
    int lowestFreeFingerId() const;
    void moveTo(Touch& touch, const Vec2& position);

    std::vector<Touch> touches_;
    std::vector<std::int64_t> sources_;  ///< parallel to touches_
};

}  // namespace rcsim::platform

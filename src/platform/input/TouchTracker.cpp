/*
 * Keeps the list of touches from one frame to the next. beginFrame clears the previous frame's
 * results, then down, move and up apply the new events. touches_ and sources_ share their indexes,
 * so both must grow, shrink and shift together. An ended touch stays listed until the next
 * beginFrame.
 */
#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace rcsim::platform {

void TouchTracker::beginFrame() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        if (touches_[i].phase == TouchPhase::Ended) continue;
        touches_[kept] = touches_[i];
        sources_[kept] = sources_[i];
        touches_[kept].phase = TouchPhase::Stationary;
        touches_[kept].deltaPosition = Vec2::zero();
        ++kept;
    }
    touches_.resize(kept);
    sources_.resize(kept);
}

void TouchTracker::down(std::int64_t source, const Vec2& position) {
    if (find(source) >= 0) {
        move(source, position);
        return;
    }
    Touch touch;
    touch.fingerId = lowestFreeFingerId();
    touch.position = position;
    touch.phase = TouchPhase::Began;
    touches_.push_back(touch);
    sources_.push_back(source);
}

void TouchTracker::move(std::int64_t source, const Vec2& position) {
    const int index = find(source);
    if (index < 0) return;
    Touch& touch = touches_[static_cast<std::size_t>(index)];
    moveTo(touch, position);
    // A touch that began this frame stays Began however far it moves.
    if (touch.phase == TouchPhase::Stationary) touch.phase = TouchPhase::Moved;
}

void TouchTracker::up(std::int64_t source, const Vec2& position) {
    const int index = find(source);
    if (index < 0) return;
    Touch& touch = touches_[static_cast<std::size_t>(index)];
    moveTo(touch, position);
    touch.phase = TouchPhase::Ended;
}

void TouchTracker::cancelAll() {
    for (Touch& touch : touches_) touch.phase = TouchPhase::Ended;
}

int TouchTracker::find(std::int64_t source) const {
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (sources_[i] == source && touches_[i].phase != TouchPhase::Ended) return static_cast<int>(i);
    return -1;
}

int TouchTracker::lowestFreeFingerId() const {
    // Ended touches still hold their ids: if a lone finger 0 lifts and lands again within one
    // frame, the new touch gets id 1.
    int id = 0;
    // Few fingers: a quadratic scan is cheaper than any set.
    while (std::any_of(touches_.begin(), touches_.end(), [id](const Touch& touch) { return touch.fingerId == id; }))
        ++id;
    return id;
}

void TouchTracker::moveTo(Touch& touch, const Vec2& position) {
    // Movements add up within a frame: x going from 10 to 14 to 20 gives a delta of 10, not 6.
    touch.deltaPosition = touch.deltaPosition + (position - touch.position);
    touch.position = position;
}

}  // namespace rcsim::platform

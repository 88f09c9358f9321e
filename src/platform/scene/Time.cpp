/*
 * Checks changes to the clock's settings and advances the scaled and unscaled times together, once
 * per beginFrame call.
 */
#include "platform/scene/Time.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"

#include <cmath>

namespace rcsim::platform {

bool Time::setFixedDeltaTime(float seconds) {
    if (!(std::isfinite(seconds) && seconds > 0.0f)) {
        Log::warning("Time: fixed step must be positive and finite, got " + TextNumbers::format(seconds));
        return false;
    }
    fixedDeltaTime_ = seconds;
    return true;
}

bool Time::setTimeScale(float scale) {
    // Zero is accepted here, unlike for the fixed step: it makes deltaTime_ 0.
    if (!(std::isfinite(scale) && scale >= 0.0f)) {
        Log::warning("Time: time scale must be finite and not negative, got " + TextNumbers::format(scale));
        return false;
    }
    timeScale_ = scale;
    return true;
}

void Time::beginFrame(float unscaledDelta) {
    ++frameCount_;
    unscaledDeltaTime_ = unscaledDelta;
    // The scale set at this moment covers the whole frame: a delta of 0.02 at scale 0.5 adds 0.01
    // to time_ and 0.02 to unscaledTime_.
    deltaTime_ = unscaledDelta * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDelta;
}

}  // namespace rcsim::platform

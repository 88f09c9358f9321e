/*
 * Refuses or clamps bad settings as they are set, so that the scale calculation can divide by the
 * reference resolution and take logarithms.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/io/Log.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

void CanvasScaler::setReferenceResolution(const Vec2& resolution) {
    const bool valid =
        std::isfinite(resolution.x) && std::isfinite(resolution.y) && resolution.x > 0.0f && resolution.y > 0.0f;
    if (!valid) {
        Log::warning("CanvasScaler: reference resolution must be positive; kept the previous one");
        return;
    }
    referenceResolution_ = resolution;
}

void CanvasScaler::setMatchWidthOrHeight(float match) {
    if (!std::isfinite(match)) {
        Log::warning("CanvasScaler: non-finite matchWidthOrHeight refused");
        return;
    }
    matchWidthOrHeight_ = std::clamp(match, 0.0f, 1.0f);
}

float CanvasScaler::scaleFactorFor(const Vec2& screenSize) const {
    // Written as a negation so that a NaN side gives 1 too.
    if (!(screenSize.x > 0.0f && screenSize.y > 0.0f)) return 1.0f;
    const float widthLog = std::log2(screenSize.x / referenceResolution_.x);
    const float heightLog = std::log2(screenSize.y / referenceResolution_.y);
    // Screen 1600 x 600, reference 800 x 600, match 0.5: the logs 1 and 0 mix to 0.5, giving about
    // 1.41.
    return std::exp2(widthLog + (heightLog - widthLog) * matchWidthOrHeight_);
}

}  // namespace rcsim::platform

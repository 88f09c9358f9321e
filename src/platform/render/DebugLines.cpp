/*
 * Collects coloured line segments while enabled, dropping bad or surplus ones with a single
 * warning for each cause.
 */
#include "platform/render/DebugLines.h"

#include "platform/io/Log.h"

#include <cmath>

namespace rcsim::platform {

namespace {

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void DebugLines::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Switching off also discards lines already collected, so none of them reappear when it is
    // switched on again.
    if (!enabled_) lines_.clear();
}

void DebugLines::drawLine(const Vec3& from, const Vec3& to, const Color& color) {
    if (!enabled_) return;
    if (!finite(from) || !finite(to)) {
        if (!reportedBadLine_) Log::warning("DebugLines: dropped a line with a non-finite end (logged once)");
        reportedBadLine_ = true;
        return;
    }
    // Limits the list's growth; lines collected earlier are kept and the new one is dropped.
    if (lines_.size() >= kMaxLines) {
        if (!reportedFull_) Log::warning("DebugLines: more lines in one frame than can be drawn; the rest dropped");
        reportedFull_ = true;
        return;
    }
    lines_.push_back({from, to, color});
}

}  // namespace rcsim::platform

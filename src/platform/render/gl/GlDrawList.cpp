#include "platform/render/gl/GlDrawList.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

bool drawsBefore(const GlDrawItem& a, const GlDrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue > GlShaderTraits::kLastOpaqueQueue) {
        if (a.depth != b.depth) return a.depth > b.depth;
    } else {
        if (a.program != b.program) return a.program < b.program;
        if (a.depth != b.depth) return a.depth < b.depth;
    }
    return a.sequence < b.sequence;
}

}  // namespace

void GlDrawList::add(GlDrawItem item) {
    item.sequence = static_cast<std::uint32_t>(items_.size());
    if (!std::isfinite(item.depth)) item.depth = 0.0f;  // keeps the ordering strict
    items_.push_back(item);
}

void GlDrawList::sort() {
    // The sequence number makes the order total, so std::sort (which does not allocate) is deterministic.
    std::sort(items_.begin(), items_.end(), drawsBefore);
    const auto boundary = std::find_if(items_.begin(), items_.end(), [](const GlDrawItem& item) {
        return item.queue > GlShaderTraits::kLastOpaqueQueue;
    });
    firstTransparent_ = static_cast<std::size_t>(boundary - items_.begin());
}

}  // namespace rcsim::platform

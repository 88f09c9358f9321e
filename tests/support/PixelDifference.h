#pragma once
// Where two pictures of the same size differ, for tests that check what a person would see: a pixel
// differs when any colour channel is more than kChannelStep brighter or darker.

#include "platform/render/Rgba8.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rcsim::test {

constexpr int kChannelStep = 12;  ///< of 255

inline bool pixelsDiffer(const platform::Rgba8& a, const platform::Rgba8& b) {
    return std::abs(a.r - b.r) > kChannelStep || std::abs(a.g - b.g) > kChannelStep ||
           std::abs(a.b - b.b) > kChannelStep;
}

/// The count of differing pixels and their bounding box (pixel columns and rows as stored).
struct Difference {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

inline Difference compare(const std::vector<platform::Rgba8>& a, const std::vector<platform::Rgba8>& b, int width) {
    Difference d;
    if (width <= 0) return d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!pixelsDiffer(a[i], b[i])) continue;
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        ++d.count;
        d.minX = std::min(d.minX, x);
        d.maxX = std::max(d.maxX, x);
        d.minY = std::min(d.minY, y);
        d.maxY = std::max(d.maxY, y);
    }
    return d;
}

}  // namespace rcsim::test

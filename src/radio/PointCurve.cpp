/*
 * Finds the first point above the input and interpolates linearly from the point before it.
 */
#include "radio/PointCurve.h"

#include <cmath>

namespace rcsim {

float pointCurveValue(float f, std::span<const float> c, std::span<const float> p) {
    if (c.empty() || p.empty() || c.size() != p.size()) return f;
    if (c.size() == 1) return c[0];
    if (std::isnan(f)) f = 0;
    if (f >= p.back()) return c.back();
    if (f <= p.front()) return c.front();
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (!(f < p[i])) continue;
        const float span = p[i] - p[i - 1];
        if (!(span > 0)) return c[i - 1];
        // Points 0 and 1 with values 2 and 6 give 3 at 0.25.
        return c[i - 1] + (c[i] - c[i - 1]) * (f - p[i - 1]) / span;
    }
    return c.back();
}

}  // namespace rcsim

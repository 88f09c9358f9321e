/*
 * Evaluates a curve at a position. getValue() adds the scroll offset, folds the position into one
 * period or settles it with an end level, then passes it to the table or chain routine; a chain
 * calls getValue() on its own bases, so curves nest.
 */
#include "aero/WindCurve.h"

#include <cmath>
#include <cstddef>

namespace rcsim {

float WindCurve::getValue(float x) const {
    if (type != BASE_CURVE && type != COMPOUND_CURVE) return 0;
    if (!(duration > 0)) return startLevel;  // the reader refuses such curves; a hand-made one stays flat
    float at = distance + x;
    if (noRepeat == 0) {
        // For a duration of 10, 23 folds to 3; -3 is unchanged by this step and is lifted to 7
        // below.
        at -= duration * std::trunc(at / duration);
        if (at < 0) at += duration;
    } else {
        if (at < 0) return startLevel;
        if (at > duration) return endLevel;
    }
    return type == BASE_CURVE ? getValueBase(at) : getValueCompaund(at);
}

float WindCurve::getValue01(float u) const {
    return type == BASE_CURVE ? getValue01Base(u) : getValue(duration * u);
}

float WindCurve::getValueBase(float x) const {
    if (!(duration > 0)) return startLevel;
    const float u = x / duration;
    return startLevel + u * (endLevel - startLevel) + amplitude * getValue01Base(u);
}

float WindCurve::getValue01Base(float u) const {
    const std::size_t count = ind1.size() < dat1.size() ? ind1.size() : dat1.size();
    if (count == 0) return 0;
    if (u < ind1[0]) return dat1[0];
    if (u >= ind1[count - 1]) return dat1[count - 1];
    for (std::size_t i = 1; i < count; ++i) {
        if (ind1[i] <= u) continue;
        const float span = ind1[i] - ind1[i - 1];
        if (!(span > 0)) return dat1[i];
        return dat1[i - 1] + (u - ind1[i - 1]) / span * (dat1[i] - dat1[i - 1]);
    }
    return dat1[count - 1];  // only a NaN u gets here
}

float WindCurve::getValueCompaund(float x) const {
    if (!(duration > 0)) return startLevel;
    // Rescales the period to the chain's length: with duration 10 and a chain of 20, x = 4 lands
    // at 8, and the loop then leaves the offset inside the base it falls in.
    float a = x * compoundDuration / duration;
    std::size_t base = 0;
    while (base < wb.size() && a > wb[base].duration) {
        a -= wb[base].duration;
        ++base;
    }
    const float v = base < wb.size() ? wb[base].getValue(a) : 0;
    return v * amplitude + startLevel + a * (endLevel - startLevel);
}

}  // namespace rcsim

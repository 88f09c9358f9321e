#pragma once
// One curve of a wind source: a table over 0..1 (a base curve) or a chain of
// other curves played one after the other (a compound curve), stretched to
// its duration, scaled by its amplitude, tilted by a linear trend from its
// start to its end level, and scrolled by its speed. Outside one period the
// curve repeats, or holds its start and end levels when it does not repeat.
// The curve files are read by WindReader; evaluating allocates nothing.

#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class WindCurve {
public:
    static constexpr std::string_view windPath = "wind";  ///< resource folder of every wind file
    static constexpr int BASE_CURVE = 0;                  ///< a table curve
    static constexpr int COMPOUND_CURVE = 1;              ///< a chain of other curves

    int type = BASE_CURVE;
    std::string name = "none";            ///< curve resource name
    float speed = 0;                      ///< scroll speed, curve units per second
    float distance = 0;                   ///< current scroll offset, curve units
    float amplitude = 0;                  ///< scale of the table or chain value
    float duration = 1;                   ///< one period, curve units (> 0 once loaded)
    float startLevel = 0;                 ///< trend at the period's start; the value before it when not repeating
    float endLevel = 0;                   ///< trend at the period's end; the value after it when not repeating
    float noRepeat = 0;                   ///< 0: repeats with its period; otherwise holds the levels outside it
    std::vector<float> ind1{0, 0.5f, 1};  ///< table positions in 0..1
    std::vector<float> dat1{0, 0, 0};     ///< table values at those positions
    std::vector<WindCurve> wb;            ///< compound curve: its base curves in order
    float compoundDuration = 0;           ///< compound curve: sum of the bases' durations

    /// Scrolls the curve: distance += speed * dt (s).
    void update(float dt) { distance += speed * dt; }
    void reset() { distance = 0; }

    /// The curve's value at x curve units past its scroll offset.
    float getValue(float x) const;
    /// The value at the fraction u of one period (the table itself for a table curve).
    float getValue01(float u) const;
    /// Table curve value at x within one period.
    float getValueBase(float x) const;
    /// Table lookup: the end values outside the positions, linear between them.
    float getValue01Base(float u) const;
    /// Compound curve value at x within one period.
    float getValueCompaund(float x) const;
};

}  // namespace rcsim

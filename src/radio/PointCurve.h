#pragma once
// Piecewise-linear lookup in a curve given by points and values, as the
// receiver's and the mixer's climb-rate curves use it.

#include <span>

namespace rcsim {

/// The value at f of the curve with values c at the rising points p: the end values outside the points,
/// f itself when the arrays are empty or of different lengths, the one value of a one-point curve. A
/// stick that is not a number counts as centred (0); points that do not rise give the lower value.
float pointCurveValue(float f, std::span<const float> c, std::span<const float> p);

}  // namespace rcsim

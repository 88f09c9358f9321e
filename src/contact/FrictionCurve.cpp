/*
 * Samples the tyre formula into a table when constructed, after which evaluate is a plain lookup
 * without interpolation.
 */
#include "contact/FrictionCurve.h"

#include <cmath>

namespace rcsim {

namespace {
constexpr float kLastTabulatedSlip = 9.0f;  ///< above it the last entry is read
}

FrictionCurve::FrictionCurve() {
    fill();
}

FrictionCurve::FrictionCurve(const pf::Vec4& bcde) : b(bcde.x), c(bcde.y), d(bcde.z), e(bcde.w) {
    fill();
}

float FrictionCurve::magicFormula(float b, float c, float d, float e, float s) {
    return d * std::sin(c * std::atan(b * (1.0f - e) * s + e * std::atan(b * s)));
}

std::size_t FrictionCurve::index(float slip) {
    const float a = std::fabs(slip);
    // NaN or infinity must be caught before the cast to an integer, which would be undefined for
    // them.
    if (!std::isfinite(a)) return 0;
    if (a > kLastTabulatedSlip) return kSize - 1;
    // Slip 9.0 reads entry 900, while 9.001 jumps to entry 999.
    return static_cast<std::size_t>(a * 100.0f);
}

void FrictionCurve::fill() {
    for (std::size_t i = 0; i < kSize; ++i) {
        const float value = magicFormula(b, c, d, e, static_cast<float>(i) * kSlipStep);
        curve[i] = std::isfinite(value) ? value : 0.0f;
    }
}

}  // namespace rcsim

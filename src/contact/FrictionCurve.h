#pragma once
// Tyre model of the raycast wheel: Pacejka's Magic Formula
//   F(s) = D·sin(C·atan(B·(1 − E)·s + E·atan(B·s)))
// sampled once into a table of 1000 values, entry i at slip i·0.01, and read
// back by slip. The table is even in the slip: callers apply the sign.

#include "platform/math/Vec4.h"

#include <array>
#include <cstddef>

namespace rcsim {

namespace pf = rcsim::platform;

class FrictionCurve {
public:
    static constexpr std::size_t kSize = 1000;
    static constexpr float kSlipStep = 0.01f;  ///< slip between two entries

    /// B 0.714, C 1.4, D 1, E −0.2.
    FrictionCurve();
    /// Coefficients B, C, D, E as x, y, z, w; fills the table.
    explicit FrictionCurve(const pf::Vec4& bcde);

    /// The formula itself at slip s, in single precision, angles in radians.
    static float magicFormula(float b, float c, float d, float e, float s);

    /// Table entry for |slip|: the integer part of |slip|·100, entry 999 above 9; a non-finite slip
    /// reads entry 0.
    float evaluate(float slip) const { return curve[index(slip)]; }
    /// The table index evaluate reads.
    static std::size_t index(float slip);

    float b = 0.714f;                  ///< stiffness factor B
    float c = 1.4f;                    ///< shape factor C
    float d = 1.0f;                    ///< peak factor D (the curve's peak, times the load)
    float e = -0.2f;                   ///< curvature factor E
    std::array<float, kSize> curve{};  ///< F(i·0.01) for i = 0..999

private:
    void fill();
};

}  // namespace rcsim

/*
 * Checks the friction table against its formula, computed separately in double precision, and
 * against properties worked out by hand: peak, asymptote and starting slope. A curve is built from
 * four coefficients and tabulated in steps of 0.01 slip; evaluate() then picks an entry through
 * index(). The remaining tests cover zero, non-finite and default coefficients.
 */
#include "contact/FrictionCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace rcsim {
namespace {

// The components x, y, z and w hold the coefficients B, C, D and E in that order.
const pf::Vec4 kLateral{0.714f, 1.4f, 1.0f, -0.2f};
const pf::Vec4 kLongitudinal{1.5f, 1.5f, 1.0f, -1.0f};

// The formula in double precision, as an independent reference.
double reference(const pf::Vec4& k, double s) {
    const double b = k.x, c = k.y, d = k.z, e = k.w;
    // For kLongitudinal at slip 0.88 the argument of the outer atan is 2.64 - atan(1.32), about
    // 1.72; its atan times 1.5 is about 1.565, just short of π/2, so the result is almost D.
    return d * std::sin(c * std::atan(b * (1.0 - e) * s + e * std::atan(b * s)));
}

TEST(FrictionCurve, TableHoldsTheFormulaAtHundredthsOfSlip) {
    const FrictionCurve curve(kLongitudinal);
    for (std::size_t i :
         {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{88}, std::size_t{500}, std::size_t{999}}) {
        EXPECT_NEAR(curve.curve[i], reference(kLongitudinal, static_cast<double>(i) * 0.01), 1e-5) << "entry " << i;
    }
}

TEST(FrictionCurve, LookupBySlip) {
    struct Row {
        float slip;
        std::size_t entry;
        const char* why;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The entry is the absolute slip times 100, cut to an integer: 0.257 gives 25.7 and reads
    // entry 25. Above 9 the lookup jumps straight to the end, so 9.5 reads 999 and not 950.
    // Infinity does not count as a large slip but reads entry 0.
    const Row rows[] = {
        {0.0f, 0, "no slip"},
        {0.009f, 0, "below the first step"},
        {0.5f, 50, "positive"},
        {-0.5f, 50, "negative reads the same entry"},
        {0.257f, 25, "the integer part, not rounded"},
        {9.0f, 900, "last tabulated slip"},
        {9.5f, 999, "above 9 reads the last entry"},
        {-1e9f, 999, "far out, negative"},
        {nan, 0, "NaN reads as no slip"},
        {inf, 0, "infinity reads as no slip"},
        {-inf, 0, "minus infinity reads as no slip"},
    };
    const FrictionCurve curve(kLateral);
    for (const Row& row : rows) {
        EXPECT_EQ(FrictionCurve::index(row.slip), row.entry) << row.why;
        // Exact equality holds because the stored entry is returned as it is, with no
        // interpolation between neighbours.
        EXPECT_EQ(curve.evaluate(row.slip), curve.curve[row.entry]) << row.why;
    }
}

TEST(FrictionCurve, PeakIsDWhereCTimesTheInnerAngleIsAQuarterTurn) {
    struct Row {
        pf::Vec4 coefficients;
        std::size_t peakLow, peakHigh;  // C·atan(x) = π/2 solved by hand for x, then for the slip
        const char* why;
    };
    // The limits are a window around the solved slip, because the curve is nearly flat at its top
    // and max_element returns the first of equal entries.
    const Row rows[] = {
        {kLateral, 262, 274, "lateral default: x = tan(π/2.8) at slip about 2.68"},
        {kLongitudinal, 84, 92, "longitudinal default: x = tan(π/3) at slip about 0.886"},
        {{0.714f, 1.4f, 2.5f, -0.2f}, 262, 274, "D scales the peak, not its place"},
    };
    for (const Row& row : rows) {
        const FrictionCurve curve(row.coefficients);
        const auto peak = std::max_element(curve.curve.begin(), curve.curve.end());
        const auto at = static_cast<std::size_t>(std::distance(curve.curve.begin(), peak));
        EXPECT_NEAR(*peak, row.coefficients.z, 1e-4f) << row.why;
        EXPECT_GE(at, row.peakLow) << row.why;
        EXPECT_LE(at, row.peakHigh) << row.why;
    }
}

TEST(FrictionCurve, PastThePeakFallsTowardsItsAsymptote) {
    for (const pf::Vec4& k : {kLateral, kLongitudinal}) {
        const FrictionCurve curve(k);
        const auto peak = std::max_element(curve.curve.begin(), curve.curve.end());
        // For kLateral this is sin(126°), about 0.809, and for kLongitudinal sin(135°), about
        // 0.707.
        const float asymptote = k.z * std::sin(k.y * 3.14159265f / 2.0f);  // atan → π/2
        // Starts one past the peak, so the entry before it is always there to compare with.
        for (auto it = peak + 1; it != curve.curve.end(); ++it) {
            EXPECT_LT(*it, *(it - 1));
            EXPECT_GT(*it, asymptote);
        }
        // Far out the formula itself closes on it.
        EXPECT_NEAR(FrictionCurve::magicFormula(k.x, k.y, k.z, k.w, 1e6f), asymptote, 1e-3f);
    }
}

TEST(FrictionCurve, SmallSlipRisesWithSlopeBCD) {
    const FrictionCurve lateral(kLateral);
    // Near zero sin and atan are almost the identity and E cancels out, since (1 - E) + E = 1.
    // That leaves B·C·D, here about 1.0 and for the longitudinal curve 2.25.
    EXPECT_NEAR(lateral.evaluate(0.01f) / 0.01f, 0.714f * 1.4f * 1.0f, 2e-3f);
    const FrictionCurve longitudinal(kLongitudinal);
    EXPECT_NEAR(longitudinal.evaluate(0.01f) / 0.01f, 1.5f * 1.5f * 1.0f, 2e-2f);
}

TEST(FrictionCurve, ZeroStiffnessGivesNoForceAtAnySlip) {
    const FrictionCurve curve({0.0f, 1.4f, 1.0f, -0.2f});
    // With B = 0 both slip terms vanish, so each entry is D·sin(0), exactly zero.
    for (float value : curve.curve) EXPECT_EQ(value, 0.0f);
}

TEST(FrictionCurve, NonFiniteCoefficientsLeaveAZeroTable) {
    const FrictionCurve curve({std::numeric_limits<float>::quiet_NaN(), 1.4f, 1.0f, -0.2f});
    // NaN never equals zero, so a single NaN entry would fail this check.
    for (float value : curve.curve) EXPECT_EQ(value, 0.0f);
}

TEST(FrictionCurve, DefaultIsTheLateralCurve) {
    const FrictionCurve byDefault;
    const FrictionCurve lateral(kLateral);
    EXPECT_EQ(byDefault.b, 0.714f);
    EXPECT_EQ(byDefault.c, 1.4f);
    EXPECT_EQ(byDefault.d, 1.0f);
    EXPECT_EQ(byDefault.e, -0.2f);
    EXPECT_EQ(byDefault.curve, lateral.curve);
}

}  // namespace
}  // namespace rcsim

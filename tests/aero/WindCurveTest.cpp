// Wind curves: the table lookup, the period (repeating and held), the trend,
// scrolling and the chains of compound curves.

#include "aero/WindCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim {
namespace {

/// A table curve over the given table with the given period and amplitude.
WindCurve tableCurve(std::vector<float> positions, std::vector<float> values, float duration, float amplitude) {
    WindCurve curve;
    curve.type = WindCurve::BASE_CURVE;
    curve.ind1 = std::move(positions);
    curve.dat1 = std::move(values);
    curve.duration = duration;
    curve.amplitude = amplitude;
    return curve;
}

/// The peak at 30 % of a period of 10: 0 at 0, 2 at 3, 0 at 10.
WindCurve peak() {
    return tableCurve({0, 0.3f, 1}, {0, 1, 0}, 10, 2);
}

TEST(WindCurve, TableLookupHoldsTheEndsAndInterpolatesBetween) {
    const WindCurve curve = tableCurve({0, 0.25f, 1}, {4, 8, -4}, 1, 1);
    struct Row {
        float u, expected;
    } rows[] = {
        {-0.5f, 4},   // below the first position: the first value
        {0, 4},       // at the first position
        {0.125f, 6},  // half way to the second point
        {0.25f, 8},   // on a point
        {0.625f, 2},  // half way between 8 and -4
        {1, -4},      // at the last position: the last value
        {3, -4},      // beyond it
    };
    for (const Row& row : rows) EXPECT_NEAR(curve.getValue01Base(row.u), row.expected, 1e-5f) << row.u;
}

TEST(WindCurve, RepeatingTableGivesOnePeriodEverywhere) {
    const WindCurve curve = peak();
    EXPECT_NEAR(curve.getValue(3), 2, 1e-5f);  // the peak at 30 % of the period, scaled by the amplitude
    EXPECT_NEAR(curve.getValue(13), curve.getValue(3), 1e-5f);
    EXPECT_NEAR(curve.getValue(-7), curve.getValue(3), 1e-5f);  // a negative x wraps into the period
    EXPECT_NEAR(curve.getValue(-17), curve.getValue(3), 1e-5f);
    EXPECT_NEAR(curve.getValue(1.5f), 1, 1e-5f);
    EXPECT_NEAR(curve.getValue(-8.5f), 1, 1e-5f);
}

TEST(WindCurve, NonRepeatingTableHoldsItsLevelsOutsideThePeriod) {
    WindCurve curve = peak();
    curve.noRepeat = 1;
    curve.startLevel = 5;
    curve.endLevel = 7;
    EXPECT_FLOAT_EQ(curve.getValue(-0.01f), 5);
    EXPECT_FLOAT_EQ(curve.getValue(-100), 5);
    EXPECT_FLOAT_EQ(curve.getValue(10.01f), 7);
    EXPECT_FLOAT_EQ(curve.getValue(1000), 7);
    // Inside: the trend from 5 to 7 plus the scaled table (2 at 3, 1 at 1.5 and at 6.5).
    EXPECT_NEAR(curve.getValue(3), 5 + 0.3f * 2 + 2, 1e-5f);
    EXPECT_NEAR(curve.getValue(6.5f), 5 + 0.65f * 2 + 1, 1e-5f);
}

TEST(WindCurve, ScrollingMovesTheCurveBySpeedTimesTime) {
    WindCurve curve = peak();
    curve.speed = 1.5f;
    const float ahead = curve.getValue(3);
    curve.update(2);  // 3 curve units
    EXPECT_FLOAT_EQ(curve.distance, 3);
    EXPECT_NEAR(curve.getValue(0), ahead, 1e-5f);
    curve.reset();
    EXPECT_FLOAT_EQ(curve.distance, 0);
    EXPECT_NEAR(curve.getValue(0), 0, 1e-5f);
}

TEST(WindCurve, CompoundPlaysItsBasesInTurn) {
    WindCurve first = tableCurve({0, 1}, {1, 1}, 10, 1);            // 1 for 10 units
    WindCurve second = tableCurve({0, 0.5f, 1}, {0, 1, 0}, 20, 4);  // a peak of 4 in the middle of 20 units
    WindCurve chain;
    chain.type = WindCurve::COMPOUND_CURVE;
    chain.wb = {first, second};
    chain.compoundDuration = 30;
    chain.duration = 30;
    chain.amplitude = 2;
    EXPECT_NEAR(chain.getValue(5), 2, 1e-5f);   // inside the first base, doubled
    EXPECT_NEAR(chain.getValue(20), 8, 1e-5f);  // 10 units into the second: its peak, doubled
    EXPECT_NEAR(chain.getValue(35), 2, 1e-5f);  // repeats with the chain's period
    // Stretched to twice the length, the same chain reaches the second peak at 40.
    chain.duration = 60;
    EXPECT_NEAR(chain.getValue(40), 8, 1e-5f);
    EXPECT_NEAR(chain.getValue01(40.0f / 60.0f), 8, 1e-5f);
}

TEST(WindCurve, CompoundTrendUsesTheRemainderWithinItsBase) {
    WindCurve base = tableCurve({0, 1}, {0, 0}, 10, 0);  // contributes nothing itself
    WindCurve chain;
    chain.type = WindCurve::COMPOUND_CURVE;
    chain.wb = {base, base};
    chain.compoundDuration = 20;
    chain.duration = 20;
    chain.endLevel = 1;
    EXPECT_NEAR(chain.getValue(4), 4, 1e-5f);   // 4 units into the first base
    EXPECT_NEAR(chain.getValue(14), 4, 1e-5f);  // 4 units into the second: the remainder, not 14
}

TEST(WindCurve, CompoundBeyondItsLastBaseGivesOnlyTheTrend) {
    WindCurve base = tableCurve({0, 1}, {1, 1}, 10, 1);
    WindCurve chain;
    chain.type = WindCurve::COMPOUND_CURVE;
    chain.wb = {base};
    chain.compoundDuration = 20;  // claims more than its one base holds
    chain.duration = 20;
    chain.amplitude = 3;
    chain.endLevel = 1;
    EXPECT_NEAR(chain.getValue(4), 3 + 4, 1e-5f);  // in the base: its value scaled, plus the trend
    EXPECT_NEAR(chain.getValue(15), 5, 1e-5f);     // past it: no value, the trend over the remainder 5
}

TEST(WindCurve, ACurveWithoutPeriodOrOfUnknownTypeStaysFlat) {
    WindCurve curve = peak();
    curve.duration = 0;
    curve.startLevel = 3;
    EXPECT_FLOAT_EQ(curve.getValue(2), 3);
    curve.duration = 10;
    curve.type = 7;
    EXPECT_FLOAT_EQ(curve.getValue(3), 0);
}

}  // namespace
}  // namespace rcsim

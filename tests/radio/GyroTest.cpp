/*
 * Checks the gyro's heading-hold and rate outputs against hand-computed values, then its handling
 * of zero and non-finite input. Rate mode compares each rotation with the one from the previous
 * call, so the order of calls inside a test matters. Heading hold is tried on a new gyro per row,
 * so no row inherits another's gap.
 */
#include "radio/Gyro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rcsim {
namespace {

TEST(Gyro, HeadingHoldFollowsTheGapBetweenCommandAndMeasurement) {
    struct Row {
        const char* what;
        float stick, rotation, dt, expected;
    };
    const std::vector<Row> rows = {
        // full stick for 0.1 s commands 1.2566 rad: gap / 2pi * 2 * 0.1 = 0.04
        {"stick ahead of the model", 1, 0, 0.1f, 0.04f},
        {"model turned past the command", 0, 0.5f, 0.1f, -0.5f / 6.2831855f * 0.2f},
        {"gap beyond the limit saturates", 0, -100, 0.1f, 1},
        {"no gap: no output", 0, 0, 0.1f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Gyro gyro;
        EXPECT_NEAR(gyro.getHHPosition(row.stick, row.rotation, row.dt), row.expected, 1e-5f);
    }
}

TEST(Gyro, RateModeDampsTheChangeOfRotationAndStartsWithoutOne) {
    Gyro gyro;
    EXPECT_NEAR(gyro.getRatePosition(0.5f, 0.3f, 0.01f), 0.5f * 2 * 0.04f, 1e-6f) << "first call: no change";
    // rotation 0.3 -> 0.2 in 0.01 s: d = 0.1, d / dt / -50 = -0.2
    EXPECT_NEAR(gyro.getRatePosition(0.5f, 0.2f, 0.01f), (0.5f - 0.2f) * 0.08f, 1e-6f);
    // Rotation falls by 30.2 in 0.001 s: (1 - 604) * 0.08 is about -48, far below the limit.
    EXPECT_EQ(gyro.getRatePosition(1, -30, 0.001f), -1.0f) << "clamped";
}

TEST(Gyro, StepsOfNoLengthAndNonFiniteReadingsKeepTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Gyro gyro;
    // Stores a rotation first, so the next call has a real change of 0.3 to divide by dt 0.
    gyro.getRatePosition(0, 0.1f, 0.01f);
    EXPECT_NEAR(gyro.getRatePosition(0.5f, 0.4f, 0), 0.04f, 1e-6f) << "dt 0: the damping term is left out";
    EXPECT_TRUE(std::isfinite(gyro.getRatePosition(nan, nan, nan)));
    EXPECT_TRUE(std::isfinite(gyro.getHHPosition(nan, nan, nan)));
    EXPECT_TRUE(std::isfinite(gyro.curPos));
    EXPECT_TRUE(std::isfinite(gyro.targetPos));
    gyro.reset();
    EXPECT_EQ(gyro.curPos, 0.0f);
    EXPECT_EQ(gyro.targetPos, 0.0f);
}

}  // namespace
}  // namespace rcsim

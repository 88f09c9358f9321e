/*
 * Checks the one-axis gyro by its numbers: the two versions of updateGyroAxis, the flybar model
 * and reset. A Call holds the arguments of one step, and run passes them on, so a test names just
 * the values it changes. A gyro keeps its measured rotation, its commanded angle and, in version
 * two, its PID states between steps. Tests of a single step therefore use a fresh gyro for each
 * row, while others chain calls on purpose.
 */
#include "radio/AxisGyro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rcsim {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// Arguments of one axis-gyro call; the defaults leave wide limits and only the rate term on.
struct Call {
    float dt = 0.01f;
    float x = 0;
    float rate = 0;
    float minRate = 0;
    float maxRate = 100;
    float hhRate = 4;
    float angleMax = 1;
    float controlGain = 0;
    float rateGain = 1;
    float hhGain = 0;
    float controlMix = 1;
    float hhMix = 1;
};

// The twelve arguments after the version are floats, so the compiler would not notice two of them
// swapped. Keeping the order in this one place avoids that.
float run(AxisGyro& gyro, int version, const Call& c) {
    return gyro.updateGyroAxis(version, c.dt, c.x, c.rate, c.minRate, c.maxRate, c.hhRate, c.angleMax, c.controlGain,
                               c.rateGain, c.hhGain, c.controlMix, c.hhMix);
}

TEST(AxisGyro, VersionOneTerms) {
    struct Row {
        const char* what;
        Call call;
        float expected;
    };
    // The expected values follow -rate / 6.28 × rateGain × 0.33, faded by 1 - |x| × controlMix,
    // plus x × controlGain × 0.33. Half stick thus leaves half of the rate term. The clamped row
    // would come to 1 × 10 × 0.33 = 3.3 and is held at 1.
    const std::vector<Row> rows = {
        {"rate term at 6.28 rad/s", {.rate = 6.28f}, -0.33f},
        {"rate term scales with its gain", {.rate = 6.28f, .rateGain = 2}, -0.66f},
        {"full stick fades the rate term", {.x = 1, .rate = 3}, 0.0f},
        {"half stick halves it", {.x = -0.5f, .rate = 3}, -3 / 6.28f * 0.5f * 0.33f},
        {"control mix off keeps it", {.x = 1, .rate = 3, .controlMix = 0}, -3 / 6.28f * 0.33f},
        {"stick pass-through", {.x = 0.5f, .controlGain = 2, .rateGain = 0}, 0.33f},
        {"output clamped", {.x = 1, .controlGain = 10}, 1.0f},
        {"rate below the minimum counts as zero", {.rate = 0.001f, .minRate = 0.01f}, 0.0f},
        {"rate clamped to the maximum", {.rate = 50, .maxRate = 6.28f}, -0.33f},
    };
    for (const Row& row : rows) {
        AxisGyro gyro("Y-Axis");
        EXPECT_NEAR(run(gyro, 1, row.call), row.expected, 1e-5f) << row.what;
        EXPECT_EQ(gyro.getControlSignal(), gyro.controlSignal) << row.what;
    }
}

TEST(AxisGyro, MeasuredRotationIntegratesOnlyAboveTheMinimumAndUpToTheMaximum) {
    AxisGyro gyro("X-Axis");
    run(gyro, 1, {.dt = 0.1f, .rate = 0.001f, .minRate = 0.01f});
    EXPECT_EQ(gyro.rotDistance, 0.0f);
    // The rate of 50 is cut to 10 before it is integrated, so 0.1 s adds 1 rad. The next call
    // subtracts 2 × 0.1 = 0.2 and leaves 0.8, which shows that the rotation carries over between
    // calls.
    run(gyro, 1, {.dt = 0.1f, .rate = 50, .maxRate = 10});
    EXPECT_NEAR(gyro.rotDistance, 1.0f, 1e-6f);
    run(gyro, 1, {.dt = 0.1f, .rate = -2});
    EXPECT_NEAR(gyro.rotDistance, 0.8f, 1e-6f);
}

TEST(AxisGyro, HeadingErrorSaturatesAndDragsTheCommandedAngle) {
    AxisGyro gyro("Z-Axis");
    // The stick commands 1 × 10 × 0.1 = 1 rad while the model stands still. The error is held at
    // 0.1 rad, which is the full range, so the output is 1 × 0.33.
    const Call hold{.dt = 0.1f, .x = 1, .hhRate = 10, .angleMax = 0.1f, .rateGain = 0, .hhGain = 1, .hhMix = 0};
    EXPECT_NEAR(run(gyro, 1, hold), 0.33f, 1e-6f);  // commanded 1 rad, held at the 0.1 rad range
    EXPECT_NEAR(gyro.fbRotDistance, 0.1f, 1e-6f);
    Call turn = hold;
    turn.x = 0;
    // The commanded angle of 0.1 rad is now 0.2 behind the measured 0.3. The error is held at
    // -0.1, which pulls the commanded angle to 0.2.
    turn.rate = 3;  // the model turns 0.3 rad: the commanded angle comes along
    EXPECT_NEAR(run(gyro, 1, turn), -0.33f, 1e-6f);
    EXPECT_NEAR(gyro.fbRotDistance, 0.2f, 1e-6f);
    Call mixed = turn;
    mixed.rate = 1;   // measured 0.4 rad
    mixed.x = 0.15f;  // commanded 0.35 rad: error -0.5
    mixed.rateGain = 1;
    mixed.controlMix = 0;
    mixed.hhMix = 1;  // the rate term fades with the heading error
    // The copy is taken before the next call changes the state, so both gyros start from the same
    // angles and differ just in hhMix.
    AxisGyro twin = gyro;
    EXPECT_NEAR(run(gyro, 1, mixed), -0.5f * 0.33f + (1 / -6.28f) * 0.5f * 0.33f, 1e-5f);
    mixed.hhMix = 0;
    EXPECT_NEAR(run(twin, 1, mixed), -0.5f * 0.33f + (1 / -6.28f) * 0.33f, 1e-5f);
}

TEST(AxisGyro, VersionTwoRateLoop) {
    struct Row {
        const char* what;
        Call call;
        float expected;
    };
    // hhGain and controlGain 0: rateK × PID(x - r / hhRate, x) at p 0.5, i 0.01, d 0.2.
    const std::vector<Row> rows = {
        {"rate alone", {.x = 0, .rate = 2, .hhRate = 4}, -0.255f},
        {"stick matched by the rate", {.x = 0.5f, .rate = 2, .hhRate = 4}, 0.5f * -0.1f},
        {"control mix off", {.x = 0.5f, .rate = 2, .hhRate = 4, .controlMix = 0}, -0.1f},
        {"no heading-hold rate: no rate feedback", {.x = 0.5f, .rate = 2, .hhRate = 0}, 0.5f * (0.255f - 0.1f)},
    };
    for (const Row& row : rows) {
        AxisGyro gyro("Y-Axis");
        EXPECT_NEAR(run(gyro, 2, row.call), row.expected, 1e-5f) << row.what;
        ASSERT_TRUE(gyro.ratePID && gyro.hhPID && gyro.controlPID) << row.what;
        EXPECT_EQ(gyro.controlVal, row.call.x) << row.what;
    }
}

TEST(AxisGyro, VersionTwoHeadingHoldFadesWithTheStick) {
    AxisGyro gyro("Y-Axis");
    // The commanded angle is 0.5 × 10 × 0.1 = 0.5 rad with no measured rotation, well inside the
    // range of 1.
    const Call hold{.dt = 0.1f, .x = 0.5f, .hhRate = 10, .angleMax = 1, .rateGain = 0, .hhGain = 2, .hhMix = 1};
    // h = 0.5; hhK = 2 × 0.5 = 1; PID(0.5, 0) at p 1, i 0, d 1 = 0.5; out = hhK × 0.5
    EXPECT_NEAR(run(gyro, 2, hold), 0.5f, 1e-6f);
    EXPECT_EQ(gyro.hhPID->pGain, 1.0f);
    EXPECT_EQ(gyro.hhPID->iGain, 0.0f);
    EXPECT_NEAR(gyro.hhVal, 0.5f, 1e-6f);
}

TEST(AxisGyro, OtherVersionsReturnZeroAndChangeNothing) {
    AxisGyro gyro("Y-Axis");
    // A version-one step first gives the gyro a non-zero output and rotation, so that unchanged
    // values below mean something.
    run(gyro, 1, {.rate = 3});
    const float before = gyro.controlSignal;
    const float rot = gyro.rotDistance;
    for (int version : {0, 3, -1}) {
        EXPECT_EQ(run(gyro, version, {.x = 1, .rate = 5}), 0.0f) << version;
        EXPECT_EQ(gyro.controlSignal, before) << version;
        EXPECT_EQ(gyro.rotDistance, rot) << version;
        // The PIDs are not created by version one or by an unknown version.
        EXPECT_FALSE(gyro.ratePID.has_value()) << version;
    }
}

TEST(AxisGyro, ZeroedRangesAndNonFiniteInputsGiveFiniteOutput) {
    const std::vector<Call> calls = {
        {.x = 0.5f, .angleMax = 0, .hhGain = 1},
        {.x = 0.5f, .rate = 2, .hhRate = 0, .angleMax = -1, .hhGain = 1},
        {.x = kNaN, .rate = kInf, .hhGain = 1},
        {.dt = kNaN, .x = 0.5f, .rate = 1, .hhGain = 1},
        {.x = 0.2f, .rate = 1, .maxRate = kNaN, .hhRate = kInf, .hhGain = 1},
    };
    for (int version : {1, 2}) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            AxisGyro gyro("Y-Axis");
            // Several steps on the same gyro are needed, because a NaN stored in its state by one
            // step would show up in the output of the next.
            for (int step = 0; step < 3; ++step) {
                const float out = run(gyro, version, calls[i]);
                EXPECT_TRUE(std::isfinite(out) && std::fabs(out) <= 1) << version << " " << i;
            }
            EXPECT_TRUE(std::isfinite(gyro.rotDistance) && std::isfinite(gyro.fbRotDistance)) << version << " " << i;
            if (version == 2) {
                EXPECT_TRUE(std::isfinite(gyro.ratePID->iState) && std::isfinite(gyro.ratePID->dState) &&
                            std::isfinite(gyro.hhPID->dState))
                    << i;
            }
        }
    }
    AxisGyro noRange("Y-Axis");
    // The stick asks for 0.4 rad and the model turns 0.2; with a range of 0 the commanded angle
    // falls back to the measured one.
    run(noRange, 1, {.dt = 0.1f, .x = 1, .rate = 2, .angleMax = 0, .hhGain = 1});
    EXPECT_EQ(noRange.fbRotDistance, noRange.rotDistance);  // no range: nothing to hold
}

TEST(AxisGyro, FlyBarLagsBehindTheRotation) {
    struct Row {
        const char* what;
        float rx, paddle, flyBarAngle, mass, expected, flyBar;
    };
    // one step of 0.1 s at 1 rad/s from rest: measured 0.1 rad
    const std::vector<Row> rows = {
        {"unit mass", 0, 0, 1, 1, 0.09f, 0.01f},
        {"heavier flybar lags more", 0, 0, 1, 2, 0.095f, 0.005f},
        {"paddle input drives it", 1, 1, 1, 1, -0.01f, 0.11f},
        {"lag held to the flybar angle", 0, 0, 0.05f, 1, 1.0f, 0.05f},
        {"no mass: flybar stays", 0, 0, 1, 0, 0.1f, 0.0f},
        {"no flybar angle", 0, 0, 0, 1, 0.0f, 0.1f},
    };
    for (const Row& row : rows) {
        AxisGyro gyro("X-Axis");
        EXPECT_NEAR(gyro.updateFlyBarAxis(0.1f, row.rx, 1, row.paddle, row.flyBarAngle, row.mass), row.expected, 1e-5f)
            << row.what;
        EXPECT_NEAR(gyro.fbRotDistance, row.flyBar, 1e-6f) << row.what;
        EXPECT_NEAR(gyro.rotDistance, 0.1f, 1e-6f) << row.what;
        EXPECT_EQ(gyro.controlSignal, gyro.getControlSignal()) << row.what;
    }
}

TEST(AxisGyro, ResetClearsOutputAndRotations) {
    AxisGyro gyro("Y-Axis");
    run(gyro, 1, {.dt = 0.1f, .x = 1, .rate = 3, .hhGain = 1});
    // Makes sure there is something to clear before reset is called.
    ASSERT_NE(gyro.rotDistance, 0.0f);
    gyro.reset();
    EXPECT_EQ(gyro.controlSignal, 0.0f);
    EXPECT_EQ(gyro.rotDistance, 0.0f);
    EXPECT_EQ(gyro.fbRotDistance, 0.0f);
    EXPECT_EQ(gyro.name, "Y-Axis");
}

}  // namespace
}  // namespace rcsim

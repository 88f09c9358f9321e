/*
 * Checks the controller's arithmetic, its two memories and how it copes with bad input. Each call
 * adds the error to iState and clamps that between the limits, takes the derivative as dState
 * minus the new position, then stores the position in dState. Both memories carry over from call
 * to call, so a test that needs a clean start builds a new controller or calls reset.
 */
#include "radio/PIDController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rcsim {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PIDController, FreshControllerAtConstructorGains) {
    struct Row {
        float error, position, expected;
    };
    // 0.5 e + 0.01 clamp(e, -1, 1) - 0.2 position
    const std::vector<Row> rows = {
        {0.5f, 0.0f, 0.255f},
        {3.0f, 0.0f, 1.51f},    // integrator clamped at 1
        {-2.0f, 1.0f, -1.21f},  // integrator clamped at -1, derivative on the position
        {0.0f, -0.5f, 0.1f},
    };
    for (const Row& row : rows) {
        // A new controller per row starts with dState at 0, so the third row's derivative is 0 - 1
        // and its sum -1 - 0.01 - 0.2 = -1.21.
        PIDController pid;
        EXPECT_NEAR(pid.updatePID(row.error, row.position), row.expected, 1e-6f) << row.error << " " << row.position;
        EXPECT_EQ(pid.dState, row.position);
    }
}

TEST(PIDController, IntegratorAccumulatesWithinItsLimitsAndDerivativeFollowsThePosition) {
    PIDController pid;
    pid.pGain = 0;
    pid.dGain = 1;
    pid.iGain = 1;
    pid.iMax = 0.5f;
    EXPECT_NEAR(pid.updatePID(0.2f, 1.0f), 0.2f - 1.0f, 1e-6f);
    EXPECT_NEAR(pid.updatePID(0.2f, 1.0f), 0.4f, 1e-6f);  // same position: no derivative
    EXPECT_NEAR(pid.updatePID(0.2f, 1.5f), 0.5f - 0.5f, 1e-6f);
    EXPECT_EQ(pid.iState, 0.5f);
    pid.reset();
    EXPECT_EQ(pid.iState, 0.0f);
    EXPECT_EQ(pid.dState, 0.0f);
}

TEST(PIDController, ClampedVariantStaysWithinOne) {
    PIDController pid;
    EXPECT_EQ(pid.updatePID1(10.0f, 0.0f), 1.0f);
    pid.reset();
    EXPECT_EQ(pid.updatePID1(-10.0f, 0.0f), -1.0f);
    // Without this reset iState would still be -1, and the next result would be 0.25 - 0.005 =
    // 0.245 instead of 0.255.
    pid.reset();
    EXPECT_NEAR(pid.updatePID1(0.5f, 0.0f), 0.255f, 1e-6f);
}

TEST(PIDController, NonFiniteInputNeverReachesTheMemories) {
    PIDController pid;
    pid.updatePID(0.3f, 0.4f);
    for (float bad : {kNaN, kInf, -kInf}) {
        const float out = pid.updatePID(bad, bad);
        EXPECT_TRUE(std::isfinite(out)) << bad;
        EXPECT_NEAR(pid.iState, 0.3f, 1e-6f) << bad;
        EXPECT_EQ(pid.dState, 0.4f) << bad;
    }
    pid.iMin = 1;  // limits the wrong way round: still finite, no crash
    pid.iMax = -1;
    EXPECT_TRUE(std::isfinite(pid.updatePID(0.5f, 0.4f)));
}

}  // namespace
}  // namespace rcsim

#include "platform/math/MathUtil.h"

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mathf = rcsim::platform::mathf;

namespace {

struct Case {
    float a, b, c;
    float expected;
};

}  // namespace

TEST(Mathf, RepeatAndPingPongWrapAndGuardZeroLength) {
    const std::vector<Case> repeats = {
        {7.5f, 2.0f, 0, 1.5f},   // ordinary wrap
        {-0.5f, 2.0f, 0, 1.5f},  // negative t wraps from the top
        {4.0f, 2.0f, 0, 0.0f},   // multiples land on 0, not length
        {370, 360, 0, 10},       // angles
        {3.0f, 0.0f, 0, 0.0f},   // zero length: 0, no NaN
        {3.0f, -2.0f, 0, 0.0f},  // negative length: 0
    };
    for (const Case& row : repeats) EXPECT_FLOAT_EQ(mathf::repeat(row.a, row.b), row.expected) << row.a << " " << row.b;

    const std::vector<Case> pingPongs = {
        {0.5f, 2.0f, 0, 0.5f},  // rising
        {3.0f, 2.0f, 0, 1.0f},  // falling back
        {4.5f, 2.0f, 0, 0.5f},  // second period
        {1.0f, 0.0f, 0, 0.0f},  // zero length
    };
    for (const Case& row : pingPongs) EXPECT_FLOAT_EQ(mathf::pingPong(row.a, row.b), row.expected) << row.a;
}

TEST(Mathf, InterpolationClampsAndGuardsEqualEnds) {
    const std::vector<Case> inverseLerps = {
        {10, 20, 15, 0.5f},  // middle
        {10, 20, 30, 1.0f},  // clamped above
        {20, 10, 25, 0.0f},  // reversed range, clamped below
        {5, 5, 5, 0.0f},     // a == b: 0, no division
        {5, 5, 9, 0.0f},     // a == b, value elsewhere
    };
    for (const Case& row : inverseLerps) EXPECT_FLOAT_EQ(mathf::inverseLerp(row.a, row.b, row.c), row.expected);

    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(mathf::lerpUnclamped(2, 4, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(mathf::smoothStep(2, 4, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(mathf::smoothStep(2, 4, 0.25f), 2.3125f);  // eased: 2 + 2·0.15625
    EXPECT_FLOAT_EQ(mathf::smoothStep(2, 4, 7.0f), 4.0f);
    EXPECT_FLOAT_EQ(mathf::clamp(5.0f, 3.0f, 1.0f), 1.0f);  // min > max is defined (unlike std::clamp)
}

TEST(Mathf, MoveTowardsStopsAtTheTarget) {
    const std::vector<Case> rows = {
        {0, 10, 3, 3},    // a step
        {0, 10, 30, 10},  // would overshoot: stops at target
        {10, 0, 4, 6},    // downwards
        {5, 5, 1, 5},     // already there
        {0, 10, -2, -2},  // negative step moves away
    };
    for (const Case& row : rows) EXPECT_FLOAT_EQ(mathf::moveTowards(row.a, row.b, row.c), row.expected);
}

TEST(Mathf, AnglesTakeTheShortWayRound) {
    const std::vector<Case> deltas = {
        {350, 10, 0, 20},   // across 0 upwards
        {10, 350, 0, -20},  // across 0 downwards
        {0, 180, 0, 180},   // half turn stays +180
        {-720, 90, 0, 90},  // whole turns ignored
    };
    for (const Case& row : deltas) EXPECT_FLOAT_EQ(mathf::deltaAngle(row.a, row.b), row.expected);

    const std::vector<Case> moves = {
        {350, 10, 5, 355},  // steps across 0, not backwards through 180
        {350, 10, 50, 10},  // reaches the target exactly
        {10, 350, 5, 5},    // downwards
    };
    for (const Case& row : moves) EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(row.a, row.b, row.c), row.expected);
}

TEST(Mathf, SignApproximatelyAndFiniteChecks) {
    EXPECT_EQ(mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-0.1f), -1.0f);
    EXPECT_TRUE(mathf::approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(mathf::approximately(1.0f, 1.0001f));
    EXPECT_TRUE(mathf::approximately(0.0f, 1e-40f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(mathf::isFinite(rcsim::platform::Vec3(1, 2, 3)));
    EXPECT_FALSE(mathf::isFinite(rcsim::platform::Vec3(1, nan, 3)));
    EXPECT_FALSE(mathf::isFinite(rcsim::platform::Vec3(1, 2, -inf)));
    EXPECT_TRUE(mathf::isFinite(rcsim::platform::Quat()));
    EXPECT_FALSE(mathf::isFinite(rcsim::platform::Quat(0, 0, 0, nan)));
    EXPECT_FALSE(mathf::isFinite(inf));
}

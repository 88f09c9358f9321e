/*
 * Pins down the numeric edge cases of the vector operations: lengths around the 1e-5 threshold,
 * zero vectors, tiny angles and clamped steps. Tables of rows feed the same check with ordinary
 * and degenerate input. A tolerance of 0 marks results that must come out exact, a small one those
 * that go through rounding. The signed angle is also checked against the quaternion rotation, so
 * the two must agree on direction.
 */
#include "platform/math/Vec3.h"

#include "MathExpect.h"
#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using pf::Vec3;
using pf::test::vecNear;

TEST(Vec3, NormalizedIsZeroBelowTheThreshold) {
    struct Row {
        Vec3 input, expected;
    };
    const std::vector<Row> rows = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},  // ordinary
        {{1.1e-5f, 0, 0}, {1, 0, 0}},  // just above 1e-5
        {{9e-6f, 0, 0}, {0, 0, 0}},    // just below: zero, not a huge or NaN vector
        {{0, 0, 0}, {0, 0, 0}},        // zero
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(vecNear(row.input.normalized(), row.expected, 1e-6f));
        // normalize() works in place, so it gets a copy and must agree with normalized().
        Vec3 v = row.input;
        v.normalize();
        EXPECT_TRUE(vecNear(v, row.expected, 1e-6f));
    }
}

TEST(Vec3, CrossIsTheOrdinaryOne) {
    EXPECT_TRUE(vecNear(Vec3::cross(Vec3::right(), Vec3::up()), Vec3::forward(), 0.0f));
    EXPECT_TRUE(vecNear(Vec3::cross(Vec3::forward(), Vec3::right()), Vec3::up(), 0.0f));
}

TEST(Vec3, AnglesUnsignedAndSigned) {
    struct Row {
        Vec3 from, to;
        float degrees;  // unsigned
    };
    const std::vector<Row> rows = {
        {Vec3::forward(), Vec3::right(), 90},               // perpendicular
        {Vec3::forward(), Vec3::back() * 3.0f, 180},        // opposite, any length
        {Vec3(1, 2, 3), Vec3(2, 4, 6), 0},                  // parallel
        {Vec3(1, 0, 0), Vec3(1, 1e-4f, 0), 0.0057295779f},  // tiny angles keep precision
        {Vec3::zero(), Vec3::up(), 0},                      // zero vector: 0, not NaN
        {Vec3(5e-6f, 0, 0), Vec3::up(), 0},                 // below the threshold counts as zero
    };
    // The tolerance is far below the 0.0057 degrees of the tiny-angle row. An arc cosine of the
    // float dot product would fail there, because a cosine of about 1 - 5e-9 rounds to 1 and gives
    // 0.
    for (const Row& row : rows) EXPECT_NEAR(Vec3::angle(row.from, row.to), row.degrees, 1e-5f) << row.degrees;

    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90.0f, 1e-4f);
    // Turning the axis round flips the sign: left is -90 about up and +90 about down.
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::left(), Vec3::down()), 90.0f, 1e-4f);
    // The sign agrees with angleAxis: rotating from by the signed angle about axis reaches to.
    const Vec3 from(1, 0, 2), to(-1, 0, 0.5f);
    const float a = Vec3::signedAngle(from, to, Vec3::up());
    // Both vectors have y = 0, so a turn about up can carry one onto the other. Their lengths
    // differ and a rotation keeps length, hence the unit vectors.
    EXPECT_TRUE(vecNear(pf::Quat::angleAxis(a, Vec3::up()) * from.normalized(), to.normalized(), 1e-5f));
}

TEST(Vec3, MoveTowardsStopsAtTheTarget) {
    const Vec3 target(3, 4, 0);
    // The target is 5 away, so a step of 2.5 ends halfway.
    EXPECT_TRUE(vecNear(Vec3::moveTowards(Vec3::zero(), target, 2.5f), Vec3(1.5f, 2, 0), 1e-6f));
    EXPECT_TRUE(vecNear(Vec3::moveTowards(Vec3::zero(), target, 10), target, 0.0f));  // no overshoot
    EXPECT_TRUE(vecNear(Vec3::moveTowards(target, target, -1), target, 0.0f));        // same point, no NaN
}

TEST(Vec3, ProjectionsAndClamps) {
    const Vec3 v(2, 3, 4);
    EXPECT_TRUE(vecNear(Vec3::project(v, Vec3(0, 5, 0)), Vec3(0, 3, 0), 1e-6f));  // normal of any length
    EXPECT_TRUE(vecNear(Vec3::project(v, Vec3::zero()), Vec3::zero(), 0.0f));     // zero normal, no NaN
    EXPECT_TRUE(vecNear(Vec3::projectOnPlane(v, Vec3(0, -2, 0)), Vec3(2, 0, 4), 1e-6f));
    // Length 10 is cut to 5, which halves each component.
    EXPECT_TRUE(vecNear(Vec3::clampMagnitude(Vec3(0, 6, 8), 5), Vec3(0, 3, 4), 1e-6f));
    EXPECT_TRUE(vecNear(Vec3::clampMagnitude(Vec3(0, 0.3f, 0.4f), 5), Vec3(0, 0.3f, 0.4f), 0.0f));
    EXPECT_TRUE(vecNear(Vec3::lerp(Vec3::zero(), v, 2), v, 0.0f));  // clamped
    EXPECT_TRUE(vecNear(Vec3::lerpUnclamped(Vec3::zero(), v, 2), v * 2.0f, 0.0f));
    EXPECT_TRUE(vecNear(Vec3::scale(v, Vec3(1, -1, 0.5f)), Vec3(2, -3, 2), 0.0f));
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).magnitude(), 7.0f);
}

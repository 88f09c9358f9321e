#include "aero/PhysicsFlyBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rcsim {
namespace {

using pf::Vec3;

constexpr float kDt = 0.01f;
constexpr float kTenDeg = 0.17453292f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A held stick with the head still: the bar closes on the input by dt / delay of the gap each step, so its
// angle against the head is the input's, against its sign, times 1 - (1 - dt / delay)^n.
TEST(PhysicsFlyBar, AHeldInputIsFollowedAsAFirstOrderLag) {
    struct Row {
        const char* why;
        float delay;
        int steps;
    };
    const Row rows[] = {
        {"one step", 0.15f, 1},
        {"one time constant", 0.15f, 15},
        {"settled", 0.15f, 200},
        {"a heavier bar lags longer", 0.30f, 15},
    };
    for (const Row& row : rows) {
        PhysicsFlyBar bar;
        for (int i = 0; i < row.steps; ++i) bar.updateV3(kDt, Vec3::zero(), -kTenDeg, 0.5f * kTenDeg, row.delay);
        const float share = 1 - std::pow(1 - kDt / row.delay, static_cast<float>(row.steps));
        EXPECT_NEAR(bar.xAngle, kTenDeg * share, 1e-4f) << row.why;
        EXPECT_NEAR(bar.zAngle, -0.5f * kTenDeg * share, 1e-4f) << row.why;
        EXPECT_NEAR(bar.getXAngle(), kTenDeg * share / 0.5f, 2e-4f) << row.why;
        EXPECT_FLOAT_EQ(bar.xSwashAngle, kTenDeg) << row.why;
        EXPECT_FLOAT_EQ(bar.delayCoef, row.delay) << row.why;
    }
}

// The head turning at a steady rate leaves the bar behind by rate (1 - k) / k with k = dt / delay; a fast
// turn or a large input is held at the largest angle.
TEST(PhysicsFlyBar, TheBarLagsATurningHeadAndNeverPassesItsLargestAngle) {
    struct Row {
        const char* why;
        Vec3 turn;  // rad per step
        float input;
        float x, z;  // expected angles after 2 s
    };
    const float k = kDt / 0.15f;
    const float lag = 0.002f * (1 - k) / k;
    const Row rows[] = {
        {"a slow turn about x", {0.002f, 0, 0}, 0, lag, 0},
        {"a slow turn about z the other way", {0, 0, -0.002f}, 0, 0, -lag},
        {"a turn about the rotor axis is no tilt", {0, 0.05f, 0}, 0, 0, 0},
        {"a fast turn is held at the largest angle", {0.2f, 0, -0.2f}, 0, 0.5f, -0.5f},
        {"an input past the largest angle is held there", {}, -3, 0.5f, 0},
    };
    for (const Row& row : rows) {
        PhysicsFlyBar bar;
        for (int i = 0; i < 200; ++i) {
            bar.updateV3(kDt, row.turn, row.input, 0, 0.15f);
            ASSERT_LE(std::fabs(bar.xAngle), 0.5f) << row.why;
            ASSERT_LE(std::fabs(bar.zAngle), 0.5f) << row.why;
        }
        EXPECT_NEAR(bar.xAngle, row.x, 1e-3f) << row.why;
        EXPECT_NEAR(bar.zAngle, row.z, 1e-3f) << row.why;
        EXPECT_EQ(bar.rotSpd, row.turn) << row.why;
    }
}

// A lag of no length, a negative one or one shorter than the step would divide by zero or overshoot: the
// bar then follows at once. A step with a number that is not finite changes nothing.
TEST(PhysicsFlyBar, ALagNoLongerThanTheStepFollowsAtOnceAndBadInputChangesNothing) {
    for (float delay : {0.0f, -0.15f, 0.005f, kNaN}) {
        PhysicsFlyBar bar;
        bar.updateV3(kDt, Vec3::zero(), -kTenDeg, kTenDeg, delay);
        EXPECT_NEAR(bar.xAngle, kTenDeg, 1e-6f) << "delay " << delay;
        EXPECT_NEAR(bar.zAngle, -kTenDeg, 1e-6f) << "delay " << delay;
    }
    PhysicsFlyBar bar;
    bar.updateV3(kDt, Vec3::zero(), -kTenDeg, 0, 0.15f);
    const float x = bar.xAngle;
    bar.updateV3(kNaN, Vec3::zero(), -kTenDeg, 0, 0.15f);
    bar.updateV3(kDt, {kNaN, 0, 0}, -kTenDeg, 0, 0.15f);
    bar.updateV3(kDt, Vec3::zero(), kNaN, 0, 0.15f);
    EXPECT_EQ(bar.xAngle, x);
    EXPECT_EQ(bar.rotDistance, Vec3::zero());
    EXPECT_TRUE(std::isfinite(bar.fbRotDistance.x));
}

TEST(PhysicsFlyBar, TheLargestAngleSetsTheSharesAndTheNormal) {
    PhysicsFlyBar bar;
    EXPECT_NEAR(bar.getMaxTiltAngleDeg(), 28.6479f, 1e-3f);  // 0.5 rad
    bar.setMaxTiltAngleDeg(20);
    EXPECT_NEAR(bar.tiltAngleMax, 2 * kTenDeg, 1e-6f);
    EXPECT_NEAR(bar.getMaxTiltAngleDeg(), 20, 1e-4f);
    bar.updateV3(kDt, Vec3::zero(), -kTenDeg, kTenDeg, 0);
    EXPECT_NEAR(bar.getXAngle(), 0.5f, 1e-5f);
    EXPECT_NEAR(bar.getZAngle(), -0.5f, 1e-5f);
    const Vec3 normal = bar.getNormal();
    EXPECT_NEAR(normal.x, -2 * kTenDeg, 1e-5f);
    EXPECT_EQ(normal.y, 0.5f);
    EXPECT_NEAR(normal.z, -2 * kTenDeg, 1e-5f);
    EXPECT_EQ(bar.normVect, normal);

    bar.setMaxTiltAngleDeg(kNaN);  // ignored
    EXPECT_NEAR(bar.tiltAngleMax, 2 * kTenDeg, 1e-6f);
    bar.setMaxTiltAngleDeg(0);  // no room: the bar stays with the head and its shares read 0
    bar.updateV3(kDt, {0.1f, 0, 0}, -kTenDeg, kTenDeg, 0.15f);
    EXPECT_EQ(bar.xAngle, 0.0f);
    EXPECT_EQ(bar.getXAngle(), 0.0f);
    EXPECT_EQ(bar.getZAngle(), 0.0f);

    bar.init();
    EXPECT_EQ(bar.rotDistance, Vec3::zero());
    EXPECT_EQ(bar.fbRotDistance, Vec3::zero());
    EXPECT_EQ(bar.rotSpd, Vec3::zero());
    EXPECT_EQ(bar.xAngle, 0.0f);
}

}  // namespace
}  // namespace rcsim

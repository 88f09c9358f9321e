/*
 * Runs the shared vector operations in two and four dimensions, with inputs where a dropped or
 * swapped component changes the result.
 */
#include "platform/math/Vec2.h"

#include "platform/math/Vec4.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;
using pf::Vec2;
using pf::Vec4;

// Vec2 and Vec4 share Vec3's operations; these check the wrappers pass the right operands.

TEST(Vec2, SharedOperationsIn2D) {
    EXPECT_EQ(Vec2(9e-6f, 0).normalized(), Vec2::zero());
    EXPECT_EQ(Vec2(0, 0.5f).normalized(), Vec2::up());
    // (-1, 1) lies 45 degrees beyond up, which is itself 90 degrees from right.
    EXPECT_NEAR(Vec2::angle(Vec2::right(), Vec2(-1, 1)), 135.0f, 1e-4f);
    EXPECT_EQ(Vec2::moveTowards(Vec2::zero(), Vec2(0, 4), 10), Vec2(0, 4));
    // The normal has length 2, so the projection must allow for its length to leave exactly (2,
    // 0).
    const Vec2 onPlane = Vec2::projectOnPlane(Vec2(2, 3), Vec2(0, 2));
    EXPECT_NEAR(onPlane.x, 2.0f, 1e-6f);
    EXPECT_NEAR(onPlane.y, 0.0f, 1e-6f);
}

TEST(Vec4, SharedOperationsIn4D) {
    EXPECT_EQ(Vec4(0, 0, 0, 9e-6f).normalized(), Vec4::zero());
    EXPECT_FLOAT_EQ(Vec4(1, 1, 1, 1).magnitude(), 2.0f);
    EXPECT_NEAR(Vec4::angle(Vec4(1, 0, 0, 0), Vec4(0, 0, 0, 3)), 90.0f, 1e-4f);
    EXPECT_EQ(Vec4::clampMagnitude(Vec4(0, 0, 0, 10), 2), Vec4(0, 0, 0, 2));
}

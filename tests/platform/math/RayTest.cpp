/*
 * Checks that a ray keeps its direction at unit length, so that point(d) lies d units from the
 * origin.
 */
#include "platform/math/Ray.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;
using pf::Ray;
using pf::Vec3;
using pf::test::vecNear;

TEST(Ray, DirectionIsNormalisedSoPointIsAtDistance) {
    Ray ray(Vec3(1, 2, 3), Vec3(0, 0, 5));
    EXPECT_TRUE(vecNear(ray.direction(), Vec3::forward(), 0.0f));
    EXPECT_TRUE(vecNear(ray.point(2), Vec3(1, 2, 5), 0.0f));
    ray.setDirection(Vec3(3, 4, 0));
    // (3, 4, 0) has length 5, so ten units along (0.6, 0.8, 0) move the origin by (6, 8, 0).
    EXPECT_TRUE(vecNear(ray.point(10), Vec3(7, 10, 3), 1e-5f));
    ray.setDirection(Vec3(1e-6f, 0, 0));  // ~zero: the ray degenerates to its origin, no NaN
    EXPECT_TRUE(vecNear(ray.point(10), Vec3(1, 2, 3), 0.0f));
}

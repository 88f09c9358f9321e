/*
 * Gives the tests assertion helpers that compare vectors, rotations and matrices within a
 * tolerance for each component, not for overall distance. Each returns a gtest AssertionResult, so
 * it belongs inside EXPECT_TRUE, where a failure prints the values.
 */
#pragma once
// Tolerance comparisons for the math tests, with readable failure messages.

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace rcsim::platform::test {

inline std::string str(const glm::vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// The bound is inclusive, so tolerance 0 demands equal components. A NaN component makes its
// comparison false and is reported as a failure.
inline ::testing::AssertionResult vecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    const glm::vec3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " differs from " << str(expected) << " by more than "
                                         << tolerance;
}

/// q and -q are the same rotation, so components are compared up to a common sign.
inline ::testing::AssertionResult sameRotation(const Quat& actual, const Quat& expected, float tolerance) {
    const glm::quat& a = actual;
    const glm::quat& e = expected;
    // A negative dot product means the two lie in opposite halves, so expected is flipped first.
    // For (0, 0, 0, 1) against (0, 0, 0, -1) the dot is -1, s is -1 and w compares as 1 - 1 = 0.
    const float s = glm::dot(a, e) < 0.0f ? -1.0f : 1.0f;
    const bool near = std::fabs(a.x - s * e.x) <= tolerance && std::fabs(a.y - s * e.y) <= tolerance &&
                      std::fabs(a.z - s * e.z) <= tolerance && std::fabs(a.w - s * e.w) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "quaternion (x " << a.x << ", y " << a.y << ", z " << a.z << ", w " << a.w
                                         << ") is not the rotation (x " << e.x << ", y " << e.y << ", z " << e.z
                                         << ", w " << e.w << ")";
}

// Stops at the first mismatch, going down each column in turn. The test is written as not within
// tolerance, rather than greater than it, so that a NaN element fails instead of slipping through.
inline ::testing::AssertionResult matNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(actual[c][r] - expected[c][r]) <= tolerance))
                return ::testing::AssertionFailure() << "element [column " << c << "][row " << r << "] is "
                                                     << actual[c][r] << ", expected " << expected[c][r];
    return ::testing::AssertionSuccess();
}

}  // namespace rcsim::platform::test

#include "platform/math/Quat.h"

#include "MathExpect.h"
#include "platform/math/Mat4.h"
#include "platform/math/MathUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace pf = rcsim::platform;
using pf::Quat;
using pf::Vec3;
using pf::test::sameRotation;
using pf::test::vecNear;

namespace {

// Row-major 3×3, written out by hand to check the composition independently of glm.
using Rows = std::array<std::array<float, 3>, 3>;

Rows rotX(float degrees) {
    const float c = std::cos(degrees * pf::mathf::kDeg2Rad), s = std::sin(degrees * pf::mathf::kDeg2Rad);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
Rows rotY(float degrees) {
    const float c = std::cos(degrees * pf::mathf::kDeg2Rad), s = std::sin(degrees * pf::mathf::kDeg2Rad);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Rows rotZ(float degrees) {
    const float c = std::cos(degrees * pf::mathf::kDeg2Rad), s = std::sin(degrees * pf::mathf::kDeg2Rad);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
Rows multiply(const Rows& a, const Rows& b) {
    Rows r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Angles equal modulo 360 and the read-back inside [0, 360).
::testing::AssertionResult eulerNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return ::testing::AssertionFailure() << "component " << i << " = " << actual[i] << " is outside [0, 360)";
        if (std::fabs(pf::mathf::deltaAngle(actual[i], expected[i])) > tolerance)
            return ::testing::AssertionFailure() << pf::test::str(actual) << " is not " << pf::test::str(expected);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Quat, EulerMatchesRyRxRzAndReadsBackInto0To360) {
    struct Row {
        Vec3 input;     // degrees
        Vec3 readBack;  // degrees, [0, 360)
    };
    const std::vector<Row> rows = {
        {{30, 0, 0}, {30, 0, 0}},            // x only
        {{0, 45, 0}, {0, 45, 0}},            // y only
        {{0, 0, 60}, {0, 0, 60}},            // z only
        {{20, 130, -35}, {20, 130, 325}},    // all three, negative z wraps
        {{-30, -45, -60}, {330, 315, 300}},  // negative inputs normalise into [0, 360)
        {{0, 270, 0}, {0, 270, 0}},          // y beyond 180
        {{10, 400, 0}, {10, 40, 0}},         // y beyond 360
        {{200, 0, 0}, {340, 180, 180}},      // x beyond 180 reads back as the equivalent x in [-90, 90]
        {{0, 0, 360}, {0, 0, 0}},            // a full turn reads back as 0, never 360
        {{90, 30, 10}, {90, 20, 0}},         // gimbal x = +90: only y - z is defined, z read as 0
        {{-90, 30, 10}, {270, 40, 0}},       // gimbal x = -90: only y + z is defined
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.input));
        const Quat q = Quat::euler(row.input);
        const Rows expected = multiply(rotY(row.input.y), multiply(rotX(row.input.x), rotZ(row.input.z)));
        const glm::mat3 actual = glm::mat3_cast(static_cast<const glm::quat&>(q));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c][r], expected[r][c], 1e-5f) << "row " << r << " col " << c;
        EXPECT_TRUE(eulerNear(q.eulerAngles(), row.readBack, 2e-3f));
    }
}

TEST(Quat, EulerReadBackRebuildsTheSameRotationEverywhere) {
    // A grid over all three angles, including near-gimbal x values.
    const std::vector<float> xs = {-180, -135, -90, -89.99f, -45, 0, 33, 89.99f, 90, 90.01f, 135, 180, 275};
    const std::vector<float> ys = {-170, -90, 0, 45, 179.5f, 270, 359};
    const std::vector<float> zs = {-120, 0, 15, 180, 300};
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) {
                const Quat q = Quat::euler(x, y, z);
                const Vec3 e = q.eulerAngles();
                EXPECT_TRUE(sameRotation(Quat::euler(e), q, 2e-5f)) << x << " " << y << " " << z;
            }
}

TEST(Quat, AxisRotationsAreTheOrdinaryOnes) {
    struct Row {
        float degrees;
        Vec3 axis, input, expected;
    };
    const std::vector<Row> rows = {
        {90, Vec3::up(), Vec3::forward(), Vec3::right()},         // yaw right
        {90, Vec3::right(), Vec3::forward(), Vec3::down()},       // pitch nose down
        {90, Vec3::forward(), Vec3::right(), Vec3::up()},         // roll
        {-90, Vec3::up() * 5.0f, Vec3::forward(), Vec3::left()},  // axis of any length
        {30, Vec3::zero(), Vec3(1, 2, 3), Vec3(1, 2, 3)},         // zero axis gives identity
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_TRUE(vecNear(Quat::angleAxis(row.degrees, row.axis) * row.input, row.expected, 1e-6f));
    }
}

TEST(Quat, ProductAppliesTheRightOperandFirst) {
    const Quat yaw = Quat::angleAxis(90, Vec3::up());
    const Quat pitch = Quat::angleAxis(90, Vec3::right());
    // pitch first turns forward to down, which the yaw leaves alone.
    EXPECT_TRUE(vecNear((yaw * pitch) * Vec3::forward(), Vec3::down(), 1e-6f));
    // yaw first turns forward to right, which the pitch leaves alone.
    EXPECT_TRUE(vecNear((pitch * yaw) * Vec3::forward(), Vec3::right(), 1e-6f));
    EXPECT_TRUE(sameRotation(Quat::euler(20, 30, 40),
                             Quat::euler(0, 30, 0) * Quat::euler(20, 0, 0) * Quat::euler(0, 0, 40), 1e-6f));
}

TEST(Quat, FromToRotationTurnsFromOntoTo) {
    struct Row {
        Vec3 from, to;
    };
    const std::vector<Row> rows = {
        {Vec3::forward(), Vec3::right()},      // quarter turn
        {Vec3(1, 2, 3), Vec3(-2, 0.5f, 1)},    // arbitrary, different lengths
        {Vec3(0, 3, 0), Vec3(0, 1, 0)},        // same direction
        {Vec3::forward(), Vec3::back()},       // opposite: axis from cross with right
        {Vec3::right(), Vec3::left() * 4.0f},  // opposite along right: fallback axis
        {Vec3(1, 1, 0), Vec3(-1, -1, 0)},      // opposite, oblique
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.from) + " -> " + pf::test::str(row.to));
        const Quat q = Quat::fromToRotation(row.from, row.to);
        EXPECT_NEAR(glm::length(static_cast<const glm::quat&>(q)), 1.0f, 1e-6f);
        EXPECT_TRUE(vecNear(q * row.from.normalized(), row.to.normalized(), 2e-6f));
    }
    EXPECT_TRUE(sameRotation(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity(), 0.0f));
}

TEST(Quat, LookRotationAlignsForwardAndKeepsUpInItsPlane) {
    struct Row {
        Vec3 forward, up;
    };
    const std::vector<Row> rows = {
        {Vec3::right(), Vec3::up()},         // yaw 90
        {Vec3(0, 1, 1), Vec3::up()},         // pitched up 45
        {Vec3(3, -2, 1), Vec3(0.2f, 1, 0)},  // arbitrary, tilted up
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.forward));
        const Quat q = Quat::lookRotation(row.forward, row.up);
        EXPECT_TRUE(vecNear(q * Vec3::forward(), row.forward.normalized(), 1e-6f));
        const Vec3 upAxis = q * Vec3::up();
        EXPECT_NEAR(Vec3::dot(upAxis, Vec3::cross(row.up, row.forward).normalized()), 0.0f, 1e-6f);
        EXPECT_GT(Vec3::dot(upAxis, row.up), 0.0f);
    }
}

TEST(Quat, LookRotationFallsBackOnPreviousForDegenerateInput) {
    const Quat previous = Quat::euler(10, 20, 30);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero or non-finite forward: nothing to look along.
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::zero(), Vec3::up(), previous), previous, 0.0f));
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3(nan, 0, 1), Vec3::up(), previous), previous, 0.0f));
    // Forward along up, and previous's own up is along it too: no usable up remains.
    const Quat yawOnly = Quat::euler(0, 40, 0);
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::up() * 3.0f, Vec3::up(), yawOnly), yawOnly, 0.0f));
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::forward(), Vec3::zero(), Quat()), Quat(), 0.0f));
}

TEST(Quat, LookRotationAlongUpUsesPreviousUp) {
    // Looking almost straight up, yawed: turning to exactly up keeps the heading of the up axis.
    const Quat previous = Quat::euler(-80, 30, 0);
    const Quat q = Quat::lookRotation(Vec3::up(), Vec3::up(), previous);
    EXPECT_TRUE(vecNear(q * Vec3::forward(), Vec3::up(), 1e-6f));
    const Vec3 expectedUp = Vec3::projectOnPlane(previous * Vec3::up(), Vec3::up()).normalized();
    EXPECT_TRUE(vecNear(q * Vec3::up(), expectedUp, 1e-5f));
}

TEST(Quat, SlerpEndpointsClampingAndShortestPath) {
    const Quat a = Quat::euler(10, 20, 30);
    const Quat b = Quat::euler(-40, 100, 5);
    struct Row {
        float t;
        Quat expected;
    };
    const std::vector<Row> rows = {
        {0.0f, a},   // start
        {1.0f, b},   // end
        {-1.0f, a},  // clamped below
        {2.5f, b},   // clamped above
    };
    for (const Row& row : rows) EXPECT_TRUE(sameRotation(Quat::slerp(a, b, row.t), row.expected, 1e-6f)) << row.t;

    const Quat quarter = Quat::angleAxis(90, Vec3::up());
    EXPECT_TRUE(sameRotation(Quat::slerp(Quat(), quarter, 0.5f), Quat::angleAxis(45, Vec3::up()), 1e-6f));
    // -quarter is the same rotation; the short way still goes through 45°, not 225°.
    const Quat negated = glm::quat(-static_cast<const glm::quat&>(quarter));
    EXPECT_TRUE(sameRotation(Quat::slerp(Quat(), negated, 0.5f), Quat::angleAxis(45, Vec3::up()), 1e-6f));
    EXPECT_TRUE(sameRotation(Quat::slerpUnclamped(Quat(), quarter, 2.0f), Quat::angleAxis(180, Vec3::up()), 1e-6f));
    // Nearly equal inputs take the linear branch and stay unit.
    const Quat tiny = Quat::angleAxis(1e-4f, Vec3::right());
    EXPECT_NEAR(glm::length(static_cast<const glm::quat&>(Quat::slerp(Quat(), tiny, 0.3f))), 1.0f, 1e-6f);
}

TEST(Quat, AngleBetweenRotations) {
    struct Row {
        Quat a, b;
        float degrees;
    };
    const std::vector<Row> rows = {
        {Quat(), Quat::angleAxis(90, Vec3::up()), 90},                                  // quarter turn
        {Quat::angleAxis(30, Vec3::right()), Quat::angleAxis(-30, Vec3::right()), 60},  // through identity
        {Quat::angleAxis(350, Vec3::up()), Quat(), 10},                                 // the short way round
        {Quat(0, 0, 0, -1), Quat(), 0},                                                 // -q is the same rotation
        {Quat(), Quat::angleAxis(0.01f, Vec3::forward()), 0.01f},                       // tiny angles stay precise
    };
    for (const Row& row : rows) EXPECT_NEAR(Quat::angle(row.a, row.b), row.degrees, 1e-4f) << row.degrees;
}

TEST(Quat, RotateTowardsStepsWithoutOvershoot) {
    const Quat target = Quat::angleAxis(90, Vec3::up());
    EXPECT_TRUE(sameRotation(Quat::rotateTowards(Quat(), target, 30), Quat::angleAxis(30, Vec3::up()), 1e-6f));
    EXPECT_TRUE(sameRotation(Quat::rotateTowards(Quat(), target, 120), target, 1e-6f));
    EXPECT_TRUE(sameRotation(Quat::rotateTowards(Quat(), target, 0), Quat(), 1e-6f));
}

TEST(Quat, FromRotationMatrixRemovesScale) {
    const Quat rotation = Quat::euler(10, 200, -30);
    struct Row {
        Vec3 scale;
        Quat expected;
    };
    const std::vector<Row> rows = {
        {{1, 1, 1}, rotation},              // pure rotation
        {{2, 0.5f, 3}, rotation},           // non-uniform scale
        {{-2, 1, 1}, rotation},             // mirrored in x
        {{1e-3f, 1e-3f, 1e-3f}, rotation},  // small but usable
        {{0, 1, 1}, Quat()},                // collapsed axis: identity
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.scale));
        const pf::Mat4 m = pf::Mat4::trs(Vec3(4, 5, 6), rotation, row.scale);
        EXPECT_TRUE(sameRotation(Quat::fromRotationMatrix(m), row.expected, 1e-5f));
    }
    pf::Mat4 broken;
    broken[1][1] = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(sameRotation(Quat::fromRotationMatrix(broken), Quat(), 0.0f));
}

TEST(Quat, ToAngleAxisGivesAngleUpTo180) {
    struct Row {
        Quat q;
        float degrees;
        Vec3 axis;
    };
    const float r = std::sqrt(0.5f);
    const std::vector<Row> rows = {
        {Quat::angleAxis(120, Vec3(1, 1, 0)), 120, Vec3(r, r, 0)},  // axis comes back unit
        {Quat::angleAxis(-90, Vec3::up()), 90, Vec3::down()},       // negative angle flips the axis
        {Quat::angleAxis(270, Vec3::up()), 90, Vec3::down()},       // the short way
        {Quat(), 0, Vec3::right()},                                 // identity
    };
    for (const Row& row : rows) {
        const Quat::AngleAxis aa = row.q.toAngleAxis();
        EXPECT_NEAR(aa.degrees, row.degrees, 1e-4f);
        EXPECT_TRUE(vecNear(aa.axis, row.axis, 1e-6f));
    }
}

TEST(Quat, InverseAndNormalized) {
    const Quat q = Quat::euler(10, 20, 30);
    EXPECT_TRUE(sameRotation(q * q.inverse(), Quat(), 1e-6f));
    const Quat scaled = glm::quat(static_cast<const glm::quat&>(q) * 2.0f);
    EXPECT_TRUE(sameRotation(scaled * scaled.inverse(), Quat(), 1e-6f));
    EXPECT_TRUE(sameRotation(Quat(0, 0, 0, 0).inverse(), Quat(), 0.0f));

    EXPECT_TRUE(sameRotation(scaled.normalized(), q, 1e-6f));
    EXPECT_TRUE(sameRotation(Quat(0, 9e-6f, 0, 0).normalized(), Quat(), 0.0f));  // below 1e-5: identity
    EXPECT_TRUE(pf::mathf::isFinite(Quat(0, 0, 0, 0).normalized()));
}

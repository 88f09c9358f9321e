#include "aero/PropCalc.h"

#include "aero/Airfoil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rcsim {
namespace {

/// Relative tolerance of float arithmetic against the worked values below.
void expectClose(float actual, float expected) {
    EXPECT_NEAR(actual, expected, 2e-4f * std::fabs(expected) + 1e-6f);
}

struct PitchCase {
    float diam;
    float pitch;
    float degrees;
};

TEST(PropCalcTest, PitchAnglesAndBack) {
    // atan(pitch / (pi * diam)): 10x5 -> atan(0.159155) = 9.04306 deg; pitch = pi * diam gives 45 deg.
    const PitchCase cases[] = {
        {10.0f, 5.0f, 9.04306f},  {10.0f, 31.415927f, 45.0f}, {10.0f, 0.0f, 0.0f},
        {8.0f, -4.0f, -9.04306f}, {0.0f, 5.0f, 90.0f},  // zero diameter: the limit, not a division fault
        {0.0f, 0.0f, 0.0f},                             // 0 / 0 reads as a flat blade
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.diam) + "x" + std::to_string(c.pitch));
        expectClose(PropCalc::getPitchDegree(c.diam, c.pitch), c.degrees);
        expectClose(PropCalc::getPitchRad(c.diam, c.pitch), c.degrees * 3.14159265f / 180.0f);
        if (c.diam != 0.0f) expectClose(PropCalc::getPitchInch(c.diam, c.degrees), c.pitch);
    }
}

TEST(PropCalcTest, AdvancePitchAndSlipstream) {
    // 10 m/s at 6000 rpm: 10 / 100 rev/s = 0.1 m per revolution = 3.937 in.
    expectClose(PropCalc::getPropPitchInch(10.0f, 6000.0f), 3.937f);
    expectClose(PropCalc::getPropPitchInch(10.0f, -6000.0f), -3.937f);
    EXPECT_EQ(PropCalc::getPropPitchInch(0.0f, 0.0f), 1000.0f);
    EXPECT_EQ(PropCalc::getPropPitchInch(-2.0f, 0.05f), -1000.0f);
    expectClose(PropCalc::getRelativePropPitch(5.0f, 6000.0f, 10.0f), 5.0f - 3.937f);
    // 10 in advance on a 10 in disc at 6000 rpm: 5 - atan(3.937 / (pi * 10)) = 5 - 7.14299.
    expectClose(PropCalc::getRelativePropPitchDeg(10.0f, 5.0f, 6000.0f, 10.0f), 5.0f - 7.14299f);
    // 10 in * 6000 rpm * 0.000947 * 0.44704 = 25.4 m/s.
    expectClose(PropCalc::getPropSpeedMS(10.0f, 6000.0f), 25.40082f);
}

struct BladeCase {
    float diam;
    float deg;
    float rpm;
    float speed;
    float thrust;
    float torque;
};

TEST(PropCalcTest, ThrustAndTorqueOfTheBladeElement) {
    // NACA-0009, adjustments 1. Station d = 7.5 in for a 10 in propeller.
    // k = d^4 * 5.0835492e-11 * rpm^2; at 6000 rpm k = 3164.0625 * 5.0835492e-11 * 3.6e7 = 5.79048.
    // Induced term I = 2 * k * 1e7 / (d^2 rpm^2) = 2 * 5.0835492e-4 * 56.25 = 0.0571899 above 60 rpm.
    // Torque Q = (d * 0.5 / 12) * X / 4.4394 = 0.3125 * X / 4.4394.
    //
    // Static, 20 deg: advance 0, inflow 0, alpha 20: CL 0.75, CD 0.3.
    //   T = 0.75 k = 4.34286. Inflow below 5 deg, so beta = 20 deg:
    //   X = k (0.75 sin 20 + 0.3 cos 20) + I = 5.79048 * 0.538428 + 0.0571899 = 3.17492; Q = 0.223490.
    // 10 m/s, 20 deg: advance 3.937 in, inflow atan(3.937 / (pi 7.5)) = 9.48604 deg, alpha 10.51396:
    //   CL = 0.8 - 0.1 / 6 * 0.51396 = 0.791434, CD = 0.02 + 0.09 * 0.51396 = 0.0662564.
    //   T = k (CL cos 9.486 - CD sin 9.486) = 4.45688; beta = 9.486 deg:
    //   X = k (CL sin 9.486 + CD cos 9.486) + I = 1.19089; Q = 0.0838297.
    // 361 rpm, 5 m/s, 15 deg (just above windmilling): advance 32.7175 in, inflow 54.2399 deg,
    //   alpha -39.2399: CL = -(1 + 0.1 * 9.2399 / 15) = -1.06160, CD = 0.6 + 0.7 * 9.2399 / 20 = 0.923397;
    //   k = 0.0209617; T = -0.0287113; X = 0.0504438; Q = 0.00355086.
    const BladeCase cases[] = {
        {10.0f, 20.0f, 6000.0f, 0.0f, 4.34286f, 0.223490f},
        {10.0f, 20.0f, 6000.0f, 10.0f, 4.45688f, 0.0838297f},
        {10.0f, 15.0f, 361.0f, 5.0f, -0.0287113f, 0.00355086f},
    };
    const Airfoil wing;
    for (const BladeCase& c : cases) {
        SCOPED_TRACE("rpm " + std::to_string(c.rpm) + " speed " + std::to_string(c.speed));
        expectClose(PropCalc::getPropThrustNt(c.diam, c.deg, c.rpm, 1.0f, c.speed, wing), c.thrust);
        expectClose(PropCalc::getPropTorque(c.diam, c.deg, c.rpm, 1.0f, 1.0f, c.speed, wing), c.torque);
        expectClose(PropCalc::getPropHP(c.diam, c.deg, c.rpm, 1.0f, 1.0f, c.speed, wing), c.torque * c.rpm / 5252.0f);
    }
}

TEST(PropCalcTest, AdjustmentsScaleTheirTerms) {
    const Airfoil wing;
    const float thrust = PropCalc::getPropThrustNt(10.0f, 20.0f, 6000.0f, 1.0f, 0.0f, wing);
    expectClose(PropCalc::getPropThrustNt(10.0f, 20.0f, 6000.0f, 2.5f, 0.0f, wing), 2.5f * thrust);
    // Drag adjustment scales all of X; the induced adjustment only I (0.0571899, see above).
    const float torque = PropCalc::getPropTorque(10.0f, 20.0f, 6000.0f, 1.0f, 1.0f, 0.0f, wing);
    expectClose(PropCalc::getPropTorque(10.0f, 20.0f, 6000.0f, 2.0f, 1.0f, 0.0f, wing), 2.0f * torque);
    expectClose(PropCalc::getPropTorque(10.0f, 20.0f, 6000.0f, 1.0f, 0.0f, 0.0f, wing),
                torque - 0.3125f * 0.0571899f / 4.4394f);
}

TEST(PropCalcTest, InducedTermDoesNotFallWithRotationSpeed) {
    // A flat blade at rest in the air has CL = CD = 0, so X = I = 0.0571899 and Q = 0.00402574 at any
    // speed above 60 rpm, and nothing at or below it.
    const Airfoil wing;
    for (const float rpm : {61.0f, 1000.0f, 5000.0f, -5000.0f}) {
        SCOPED_TRACE(rpm);
        const float expected = rpm < -360.0f ? -0.00402574f : 0.00402574f;
        expectClose(PropCalc::getPropTorque(10.0f, 0.0f, rpm, 1.0f, 1.0f, 0.0f, wing), expected);
    }
    EXPECT_EQ(PropCalc::getPropTorque(10.0f, 0.0f, 60.0f, 1.0f, 1.0f, 0.0f, wing), 0.0f);
}

TEST(PropCalcTest, WindmillingBelow360Rpm) {
    // X = deg * 2.1 * |v| / 90, negative for forward speed: 10 deg at 5 m/s gives -1.166667;
    // Q = 0.3125 * -1.166667 / 4.4394 = -0.0821252 for a 10 in propeller.
    const Airfoil wing;
    expectClose(PropCalc::getPropTorque(10.0f, 10.0f, 0.0f, 1.0f, 1.0f, 5.0f, wing), -0.0821252f);
    expectClose(PropCalc::getPropTorque(10.0f, 10.0f, 0.0f, 1.0f, 1.0f, -5.0f, wing), 0.0821252f);
    expectClose(PropCalc::getPropTorque(10.0f, 10.0f, 359.0f, 1.0f, 1.0f, 5.0f, wing), -0.0821252f);
    expectClose(PropCalc::getPropTorque(10.0f, 10.0f, -359.0f, 1.0f, 1.0f, 5.0f, wing), -0.0821252f);
    // At 361 rpm the blade element takes over (see the table above for 15 deg).
    expectClose(PropCalc::getPropTorque(10.0f, 15.0f, 361.0f, 1.0f, 1.0f, 5.0f, wing), 0.00355086f);
    // Slower than 1 m/s never windmills.
    EXPECT_EQ(PropCalc::getPropTorque(10.0f, 10.0f, 0.0f, 1.0f, 1.0f, 1.0f, wing), 0.0f);
}

TEST(PropCalcTest, ReverseRotationFlipsThrustAndTorque) {
    const Airfoil wing;
    const float thrust = PropCalc::getPropThrustNt(10.0f, 20.0f, 1000.0f, 1.0f, 0.0f, wing);
    const float torque = PropCalc::getPropTorque(10.0f, 20.0f, 1000.0f, 1.0f, 1.0f, 0.0f, wing);
    ASSERT_GT(thrust, 0.0f);
    ASSERT_GT(torque, 0.0f);
    expectClose(PropCalc::getPropThrustNt(10.0f, 20.0f, -1000.0f, 1.0f, 0.0f, wing), -thrust);
    expectClose(PropCalc::getPropTorque(10.0f, 20.0f, -1000.0f, 1.0f, 1.0f, 0.0f, wing), -torque);
}

TEST(PropCalcTest, ZeroAndOverflowGuards) {
    const Airfoil wing;
    // At rest: advance 1000, no thrust, no torque.
    EXPECT_EQ(PropCalc::getPropThrustNt(10.0f, 20.0f, 0.0f, 1.0f, 0.0f, wing), 0.0f);
    EXPECT_EQ(PropCalc::getPropTorque(10.0f, 20.0f, 0.0f, 1.0f, 1.0f, 0.0f, wing), 0.0f);
    // Zero diameter: no force, and no 0 / 0 in the pitch angle or the induced term.
    EXPECT_EQ(PropCalc::getPropThrustNt(0.0f, 20.0f, 6000.0f, 1.0f, 10.0f, wing), 0.0f);
    EXPECT_EQ(PropCalc::getPropTorque(0.0f, 20.0f, 6000.0f, 1.0f, 1.0f, 10.0f, wing), 0.0f);
    // Zero blade angle in still air: no lift or profile drag, only the induced term.
    EXPECT_EQ(PropCalc::getPropThrustNt(10.0f, 0.0f, 6000.0f, 1.0f, 0.0f, wing), 0.0f);
    // Rotation speeds whose square overflows give 0, never inf or NaN.
    const float fast = 1.0e30f;
    EXPECT_EQ(PropCalc::getPropThrustNt(10.0f, 20.0f, fast, 1.0f, 0.0f, wing), 0.0f);
    EXPECT_EQ(PropCalc::getPropTorque(10.0f, 20.0f, fast, 1.0f, 1.0f, 0.0f, wing), 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PropCalc::getPropThrustNt(10.0f, 20.0f, nan, 1.0f, 0.0f, wing), 0.0f);
    EXPECT_EQ(PropCalc::getPropTorque(10.0f, nan, 6000.0f, 1.0f, 1.0f, 0.0f, wing), 0.0f);
}

TEST(PropCalcTest, PowerAndUnitConversions) {
    expectClose(PropCalc::getHPFromTorque(2.0f, 5252.0f), 2.0f);
    expectClose(PropCalc::getTorqueFromHP(1.0f, 2626.0f), 2.0f);
    EXPECT_EQ(PropCalc::getTorqueFromHP(1.0f, 0.05f), 0.0f);
    EXPECT_EQ(PropCalc::getTorqueFromHP(1.0f, -100.0f), 0.0f);
    expectClose(PropCalc::getNtFromLb(2.0f), 8.890426f);
    expectClose(PropCalc::getLbFromNt(4.445213f), 1.0f);
}

TEST(PropCalcTest, EvenlySpacedCoefficientTable) {
    const std::vector<float> curve{0.0f, 1.0f, 3.0f};  // at 0, 45 and 90 degrees
    const float deg = 3.14159265f / 180.0f;
    const struct {
        float angle;
        std::vector<float> curve;
        float expected;
    } cases[] = {
        {22.5f * deg, curve, 0.5f},  {67.5f * deg, curve, 2.0f},
        {90.0f * deg, curve, 3.0f},  {120.0f * deg, curve, 3.0f},  // clamped to 90
        {-10.0f * deg, curve, 0.0f},                               // clamped to 0
        {45.0f * deg, {}, 0.5f},                                   // no table: the fraction of 90 degrees
        {45.0f * deg, {0.7f}, 0.7f}, {std::numeric_limits<float>::quiet_NaN(), curve, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        expectClose(PropCalc::getCoefLift(c.angle, c.curve), c.expected);
    }
}

}  // namespace
}  // namespace rcsim

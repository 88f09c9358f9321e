/*
 * Checks how SimMotor turns a throttle, a power curve and registered shaft loads into speeds,
 * mostly through MotorFixture, which copies section lines into a record, hands it to the motor and
 * calls Start. Control enters from a throttle source linked after Start; load enters when a shaft
 * asks for its speed with an inertia and a torque, and the following physicsStep works against it.
 * That order matters, since a motor stepped with no registered load does not turn. Several tests
 * skip the simulation and write the motor's public fields, so that one formula can be checked
 * against a number worked out by hand.
 */
#include "radio/SimMotor.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::pair<std::string, std::vector<std::string>>>;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDt = 0.01f;

/// A throttle source answering a set value on one channel.
class ThrottleSource : public SimPart {
public:
    ThrottleSource() : SimPart("receiver", "rx1") {}
    // Other channels answer 0, which is half throttle on the -1..1 scale, so a motor reading the
    // wrong channel would show up as a wrong speed.
    float getControlData(float channel) const override { return channel == 3 ? value : 0; }
    float value = -1;
};

/// A motor started from a section.
struct MotorFixture {
    // The motor is given the addresses of record and, once linked, of source. Both are members, so
    // a copied or moved fixture would hold a motor that still points into the old one. A key that
    // occurs twice in lines keeps its last values.
    explicit MotorFixture(const Lines& lines) {
        for (const auto& [key, values] : lines) record.ht[key] = values;
        motor.setPr(&record);
        motor.Start();
    }
    /// Links the throttle source on channel 3 at throttle t (-1..1).
    void throttle(float t) {
        // Written after Start, so nothing read from the section can change the channel again.
        motor.inputThrotChanel = 3;
        source.value = t;
        motor.setControllingPart(&source);
    }
    /// Steps the motor as a propeller on the given shaft would: register, then step.
    void run(int steps, float shaft = 2, float rMI = 0.001f, float torque = 0) {
        // Registration comes first in each step because physicsStep works with the load that
        // getDrifeshaftRPM was given. The default shaft 2 has a built-in gear ratio of 5 and no
        // freewheel.
        for (int i = 0; i < steps; ++i) {
            motor.getDrifeshaftRPM(shaft, rMI, torque, kDt);
            motor.physicsStep(kDt);
        }
    }
    ParamsRecord record;
    SimMotor motor{"motor", "engine"};
    ThrottleSource source;
};

TEST(SimMotor, StartReadsItsKeysAndLinksByTheThrottleNames) {
    struct Row {
        const char* what;
        Lines lines;
        float cutoff, ratio2, oneWay1, maxRpm;
        std::vector<float> curve;
        std::string inputName, inputType;
    };
    // Expected where the section gives no curve, a curve that does not begin with a number, or one
    // with too many values.
    const std::vector<float> defaults{0, 90, 120, 150, 150, 140};
    // The two lengths sit on either side of the limit: 99 values are taken, while 100 are dropped
    // as a whole instead of being cut to 99.
    std::vector<std::string> hundred(100, "5");
    std::vector<std::string> ninetyNine(99, "5");
    const std::vector<Row> rows = {
        {"no keys", {}, 0.08f, 5, 1, 7000, defaults, "none", "none"},
        {"every key",
         {{"cutoffTrim", {"0.1"}},
          {"driveshaft2GearRatio", {"8"}},
          {"driveshaft1OneWayBB", {"0"}},
          {"maxRPM", {"3000"}},
          {"powerCurveWatts", {"0", "50", "60"}},
          {"inputThrotName", {"rx1"}},
          {"inputThrotType", {"receiver"}},
          {"inputName", {"ignored"}}},
         0.1f,
         8,
         0,
         3000,
         {0, 50, 60},
         "rx1",
         "receiver"},
        {"a curve stops at its first value that is not a number",
         {{"powerCurveWatts", {"10", "20", "x", "40"}}},
         0.08f,
         5,
         1,
         7000,
         {10, 20},
         "none",
         "none"},
        {"a curve of one value", {{"powerCurveWatts", {"77"}}}, 0.08f, 5, 1, 7000, {77}, "none", "none"},
        {"a curve without a number keeps the default",
         {{"powerCurveWatts", {"x"}}},
         0.08f,
         5,
         1,
         7000,
         defaults,
         "none",
         "none"},
        {"100 values keep the default", {{"powerCurveWatts", hundred}}, 0.08f, 5, 1, 7000, defaults, "none", "none"},
        {"99 values are taken",
         {{"powerCurveWatts", ninetyNine}},
         0.08f,
         5,
         1,
         7000,
         std::vector<float>(99, 5.0f),
         "none",
         "none"},
        {"values that are not finite keep the defaults; the curve stops there",
         {{"cutoffTrim", {"nan"}}, {"maxRPM", {"inf"}}, {"powerCurveWatts", {"1", "inf"}}},
         0.08f,
         5,
         1,
         7000,
         std::vector<float>{1},
         "none",
         "none"},
    };
    for (const Row& row : rows) {
        MotorFixture f(row.lines);
        EXPECT_FLOAT_EQ(f.motor.cutoffTrim, row.cutoff) << row.what;
        // The arrays count from 0, so index 1 is shaft 2, and oneWayBB[0] below belongs to shaft
        // 1.
        EXPECT_FLOAT_EQ(f.motor.gearRatio[1], row.ratio2) << row.what;
        EXPECT_FLOAT_EQ(f.motor.oneWayBB[0], row.oneWay1) << row.what;
        EXPECT_FLOAT_EQ(f.motor.maxRPM, row.maxRpm) << row.what;
        EXPECT_EQ(f.motor.powerCurveWatts, row.curve) << row.what;
        // The throttle names win over the general ones: the row with every key also gives an
        // inputName of "ignored", and "rx1" from inputThrotName must come out.
        EXPECT_EQ(f.motor.inputName(), row.inputName) << row.what;
        EXPECT_EQ(f.motor.inputType(), row.inputType) << row.what;
        // Start leaves the throttle at -1. The cutoff is applied by a step, so even a cutoffTrim
        // of 0.1 does not show here yet.
        EXPECT_EQ(f.motor.throtControl, -1.0f) << row.what;
    }
}

TEST(SimMotor, AZeroFirstGearRatioIsRefused) {
    MotorFixture f(Lines{{"driveshaft1GearRatio", {"0"}}, {"driveshaft3GearRatio", {"0"}}});
    EXPECT_EQ(f.motor.gearRatio[0], 1.0f);
    EXPECT_EQ(f.motor.gearRatio[2], 0.0f);  // another shaft may stand still
}

TEST(SimMotor, PowerCurveIsReadAtTheInternalSpeed) {
    struct Row {
        std::vector<std::string> curve;
        float rpm1;  ///< internal speed before the step
        float watts;
    };
    // The entries are spread evenly over 0 to 2000 rpm, which is the default maxRPM of 7000
    // divided by 3.5. Six entries are thus 400 rpm apart: 1000 rpm is position 2.5, giving 135.
    // Two entries are 2000 apart, so 500 rpm is a quarter of the way from 0 to 100, giving 25.
    const std::vector<Row> rows = {
        {{"0", "90", "120", "150", "150", "140"}, 0, 0.225f},  // floored at 1 rpm: 90 × 0.0025
        {{"0", "90", "120", "150", "150", "140"}, 1000, 135},  // half way between 120 and 150
        {{"0", "90", "120", "150", "150", "140"}, 400, 90},
        {{"0", "90", "120", "150", "150", "140"}, 2000, 140},
        {{"0", "90", "120", "150", "150", "140"}, 5000, 140},  // beyond the range: the last entry
        {{"60"}, 700, 60},
        {{"0", "100"}, 500, 25},
    };
    for (const Row& row : rows) {
        MotorFixture f(Lines{{"powerCurveWatts", row.curve}});
        // The step looks the power up at the speed it starts with, so writing currentRPM1 is
        // enough to pick a point on the curve.
        f.motor.currentRPM1 = row.rpm1;
        f.motor.physicsStep(kDt);
        EXPECT_NEAR(f.motor.currentMaxPowerWatts, row.watts, 1e-3f) << row.rpm1;
    }
}

TEST(SimMotor, IdleThrottleIsRaisedToTheCutoff) {
    MotorFixture withSource(Lines{});
    withSource.throttle(-1);
    withSource.run(10);
    // The default cutoff of 0.08 lifts idle to -1 + 0.08 = -0.92. The reported position stays 0
    // even after ten steps, because the source answers -1 again in each step and the position is
    // taken before the lift.
    EXPECT_FLOAT_EQ(withSource.motor.throtControl, -0.92f);
    EXPECT_EQ(withSource.motor.getThrotPos(), 0.0f);

    // Without a source the motor keeps its own raised throttle.
    MotorFixture alone(Lines{});
    alone.run(1);
    EXPECT_FLOAT_EQ(alone.motor.throtControl, -0.92f);
    EXPECT_EQ(alone.motor.getThrotPos(), 0.0f);
    // The second step starts from the -0.92 left by the first, so the position becomes (-0.92 + 1)
    // / 2 = 0.04.
    alone.run(1);
    EXPECT_FLOAT_EQ(alone.motor.getThrotPos(), 0.04f);
}

TEST(SimMotor, SpeedSettlesNearTheThrottleFraction) {
    for (float fraction : {0.3f, 0.5f, 0.9f, 1.0f}) {
        MotorFixture f(Lines{});
        // Maps a fraction of 0..1 to the stick range: 0.3 becomes -0.4.
        f.throttle(2 * fraction - 1);
        // 3000 steps are 30 s, long enough for the speed to settle and for the start ramp to have
        // ended.
        f.run(3000);
        // For a fraction of 0.3 the target is 0.3 × 2000 = 600 rpm and the accepted band is 564 to
        // 636. The reported speed is 3.5 times the internal one, so about 2100.
        EXPECT_GE(f.motor.currentRPM1, 0.94f * fraction * 2000) << fraction;
        EXPECT_LE(f.motor.currentRPM1, 1.06f * fraction * 2000) << fraction;
        EXPECT_NEAR(f.motor.currentRPM, f.motor.currentRPM1 * 3.5f, 1e-2f * f.motor.currentRPM) << fraction;
        EXPECT_FLOAT_EQ(f.motor.getThrotPos(), fraction) << fraction;
        // Shaft 2 runs five times the motor's speed.
        EXPECT_NEAR(f.motor.getDrifeshaftRPM(2), 5 * f.motor.currentRPM, 1e-3f * f.motor.currentRPM) << fraction;
    }
}

// Both motors get the same throttle and inertia, so the torque of 0.005 is the one difference. The
// check against 0 rules out a stalled motor, which would also count as slower.
TEST(SimMotor, AHeavierLoadSettlesSlower) {
    MotorFixture light(Lines{});
    MotorFixture loaded(Lines{});
    light.throttle(0.0f);
    loaded.throttle(0.0f);
    light.run(3000, 2, 0.001f, 0);
    loaded.run(3000, 2, 0.001f, 0.005f);
    EXPECT_LT(loaded.motor.currentRPM1, light.motor.currentRPM1);
    EXPECT_GT(loaded.motor.currentRPM1, 0.0f);
}

TEST(SimMotor, WithoutLoadTheMotorDoesNotTurn) {
    MotorFixture f(Lines{});
    f.throttle(1);
    // Steps without getDrifeshaftRPM, so the total inertia stays 0. Torque over inertia has no
    // finite value then, and the motor must rest at exactly 0 even at full throttle.
    for (int i = 0; i < 100; ++i) f.motor.physicsStep(kDt);
    EXPECT_EQ(f.motor.totalRotMI, 0.0f);
    EXPECT_EQ(f.motor.currentVelocity, 0.0f);
    EXPECT_EQ(f.motor.currentRPM, 0.0f);
}

TEST(SimMotor, ZeroThrottleWithoutCutoffOnlyBrakes) {
    MotorFixture f(Lines{{"cutoffTrim", {"0"}}});
    f.throttle(-1);
    f.motor.currentVelocity = 100;
    // Velocity is in radians per second and currentRPM1 in turns per minute, so both are set to
    // the same motion: 100 × 30 / π is about 954.9 rpm.
    f.motor.currentRPM1 = 100 * 30 / 3.14159265f;
    f.run(1);
    EXPECT_EQ(f.motor.currentPowerWatts, 0.0f);
    // With the cutoff at 0 the idle throttle gives no power, and run() registers a torque of 0, so
    // the negative torque comes from the motor's own braking.
    EXPECT_LT(f.motor.currentTorque, 0.0f);
    EXPECT_LT(f.motor.currentVelocity, 100.0f);
    f.run(3000);
    EXPECT_EQ(f.motor.currentVelocity, 0.0f);  // never below 0
}

TEST(SimMotor, ReportedSpeedRampsDuringTheStartDelay) {
    MotorFixture a(Lines{});
    a.throttle(0);
    a.run(50);  // 0.5 s
    EXPECT_NEAR(a.motor.timeWorking, 0.5f, 1e-3f);
    // At 0.5 s of working time the ramp factor is 0.5, applied on top of the usual 3.5. The
    // internal speed is not scaled, which is why the expectation can be built from it.
    EXPECT_NEAR(a.motor.currentRPM, a.motor.currentRPM1 * 3.5f * 0.5f, 1e-2f);
}

TEST(SimMotor, EngineFactorOfAConvertibleForm) {
    struct Row {
        float transformType;
        float expected;
    };
    const std::vector<Row> rows = {
        {ModelControl::TRANSFORM_HELI_ENG, 0.1f},
        {ModelControl::TRANSFORM_PLANE_ENG, 0.2f},
        {ModelControl::TRANSFORM_BOAT_ENG, 0.3f + 0.3f * 0.4f},
        {ModelControl::TRANSFORM_CAR_ENG, 0.4f},
        {ModelControl::TRANSFORM_DRONE_ENG, 0.5f},
        {ModelControl::TRANSFORM_UNDEF, 1},
        {ModelControl::TRANSFORM_HELI_WING, 1},
    };
    // Each coefficient gets its own value so that a mixed-up form shows. The boat is the one row
    // whose result is not simply its own coefficient: 0.3 + 0.12 = 0.42.
    ModelControl model;
    model.transHeliEngine = 0.1f;
    model.transPlaneEngine = 0.2f;
    model.transBoatEngine = 0.3f;
    model.transCarEngine = 0.4f;
    model.transDroneEngine = 0.5f;
    for (const Row& row : rows) {
        // The form passes through text, as it would from a section, and is parsed back by Start.
        MotorFixture f(Lines{{"transformType", {std::to_string(row.transformType)}}});
        // Checked before setMctx, since a motor without a model must use the neutral factor 1
        // whatever its form.
        EXPECT_EQ(f.motor.getTransEngineCoef(), 1.0f) << "no model";
        f.motor.setMctx(&model);
        EXPECT_FLOAT_EQ(f.motor.getTransEngineCoef(), row.expected) << row.transformType;
    }
}

TEST(SimMotor, AFormWithoutEngineReportsNoSpeedWhileTheMotorRuns) {
    ModelControl model;
    model.transPlaneEngine = 0;
    // Form 2 selects the plane coefficient, which is 0 here.
    MotorFixture f(Lines{{"transformType", {"2"}}});
    f.motor.setMctx(&model);
    f.throttle(0.5f);
    f.run(500);
    // The coefficient scales the reported speed and leaves the simulated one alone, so the motor
    // can be spinning while its shafts are told 0.
    EXPECT_GT(f.motor.currentRPM1, 100.0f);
    EXPECT_EQ(f.motor.currentRPM, 0.0f);
}

TEST(SimMotor, ShaftsOutsideOneToFourAnswerZeroAndRegisterNothing) {
    for (float shaft : {0.0f, 5.0f, -1.0f, 0.99f - 1.0f, kNaN, kInf, -kInf}) {
        MotorFixture f(Lines{});
        // A nonzero motor speed makes the expected 0 mean that the shaft was refused, and not that
        // the motor stands still. NaN and the infinities must be refused before any conversion to
        // an index, because converting them to an integer is undefined.
        f.motor.currentRPM = 1000;
        EXPECT_EQ(f.motor.getDrifeshaftRPM(shaft, 1, 2, kDt), 0.0f) << shaft;
        EXPECT_EQ(f.motor.getDrifeshaftRPM(shaft), 0.0f) << shaft;
        EXPECT_EQ(f.motor.getTorque(shaft), 0.0f) << shaft;
        // Looks at all shafts, so a load that landed on a neighbour's slot would be caught too.
        for (int i = 0; i < SimMotor::shaftN; ++i) {
            EXPECT_EQ(f.motor.appliedT[static_cast<std::size_t>(i)], 0.0f) << shaft;
            EXPECT_EQ(f.motor.rotMI[static_cast<std::size_t>(i)], 0.0f) << shaft;
        }
    }
    // A fractional shaft number truncates toward its shaft.
    MotorFixture f(Lines{});
    f.motor.currentRPM = 1000;
    // The index behaves like shaft - 1 cut toward 0: 2.7 gives 1.7 and then 1, which is shaft 2 at
    // 5 × 1000. For 0.5 it gives -0.5 and then 0, so that still reaches shaft 1.
    EXPECT_EQ(f.motor.getDrifeshaftRPM(2.7f), 5000.0f);
    EXPECT_EQ(f.motor.getDrifeshaftRPM(0.5f), 1000.0f);
}

// Torque and inertia are both multiplied by the gear ratio once: 0.4 on shaft 2 becomes 2, and an
// inertia of 0.2 becomes 1. A freewheel passes braking loads but cuts negative torque to 0.
TEST(SimMotor, ShaftRegistrationReferredThroughTheGearRatios) {
    struct Row {
        const char* what;
        float shaft, torque, throttle;
        float appliedT, rotMI, rpm, reportedTorque;
    };
    // Motor at 1000 rpm; shaft 1 ratio 1 with freewheel, shaft 2 ratio 5, shaft 3 ratio 2 (from the file).
    const std::vector<Row> rows = {
        {"geared shaft", 2, 0.4f, 0, 5 * 0.4f, 5 * 0.2f, 5000, 0.4f},
        {"geared shaft, driving load", 2, -0.4f, 0, -5 * 0.4f, 5 * 0.2f, 5000, -0.4f},
        {"freewheel shaft, braking load", 1, 0.4f, 0, 0.4f, 0.2f, 1000, 0.4f},
        {"freewheel shaft, driving load is cut", 1, -0.4f, 0, 0, 0.2f, 1000, 0},
        {"freewheel shaft at low throttle reports no torque", 1, 0.4f, -0.9f, 0.4f, 0.2f, 1000, 0},
        {"file ratio", 3, 1, 0, 2, 0.4f, 2000, 1},
    };
    for (const Row& row : rows) {
        MotorFixture f(Lines{{"driveshaft3GearRatio", {"2"}}});
        f.motor.currentRPM = 1000;
        // The throttle affects only what getTorque reports on the freewheel shaft: at -0.9 it
        // answers 0, while the stored load stays 0.4.
        f.motor.throtControl = row.throttle;
        const float rpm = f.motor.getDrifeshaftRPM(row.shaft, 0.2f, row.torque, kDt);
        const auto i = static_cast<std::size_t>(row.shaft - 1);
        EXPECT_FLOAT_EQ(f.motor.appliedT[i], row.appliedT) << row.what;
        EXPECT_FLOAT_EQ(f.motor.rotMI[i], row.rotMI) << row.what;
        EXPECT_FLOAT_EQ(rpm, row.rpm) << row.what;
        EXPECT_FLOAT_EQ(f.motor.getTorque(row.shaft), row.reportedTorque) << row.what;
    }
}

TEST(SimMotor, FreewheelKeepsTheRotorTurningWhenTheMotorSlows) {
    MotorFixture f(Lines{});
    f.motor.currentRPM = 3000;
    EXPECT_FLOAT_EQ(f.motor.getDrifeshaftRPM(1, 0.5f, 0.1f, kDt), 3000);  // locked
    EXPECT_FLOAT_EQ(f.motor.oneWayRPM[0], 3000);

    // The motor drops; the rotor decays by its own load and inertia and sees the larger speed.
    f.motor.currentRPM = 1000;
    // The rotor loses torque / inertia × step: 0.1 / 0.5 × 0.01 = 0.002 rad/s from about 314.159,
    // which is still close to 2999.98 rpm.
    const float expectedVelocity = 3000 * 3.14159265f / 30 - 0.1f / 0.5f * kDt;
    const float rpm = f.motor.getDrifeshaftRPM(1, 0.5f, 0.1f, kDt);
    EXPECT_NEAR(f.motor.oneWayVelocity[0], expectedVelocity, 1e-4f);
    EXPECT_NEAR(rpm, expectedVelocity * 30 / 3.14159265f, 1e-2f);
    EXPECT_LT(rpm, 3000.0f);
    EXPECT_GT(rpm, 1000.0f);

    // Once it has decayed below the motor's shaft speed the freewheel locks again.
    for (int i = 0; i < 20000 && f.motor.oneWayRPM[0] > 1000; ++i) f.motor.getDrifeshaftRPM(1, 0.5f, 0.1f, 1.0f);
    // The loop above uses steps of 1 s, each taking off 0.2 rad/s, so falling from 3000 to 1000
    // rpm needs about 1050 calls. The cap of 20000 just keeps a rotor that never slows from
    // hanging the test.
    EXPECT_FLOAT_EQ(f.motor.getDrifeshaftRPM(1, 0.5f, 0.1f, kDt), 1000);

    // A shaft without a freewheel follows the motor at once.
    f.motor.currentRPM = 3000;
    f.motor.getDrifeshaftRPM(2, 0.5f, 0.1f, kDt);
    f.motor.currentRPM = 1000;
    // The previous call ran the shaft at 15000; without a freewheel none of that is kept, and the
    // answer is 5 × 1000.
    EXPECT_FLOAT_EQ(f.motor.getDrifeshaftRPM(2, 0.5f, 0.1f, kDt), 5000);
}

TEST(SimMotor, FreewheelWithoutInertiaKeepsItsSpeed) {
    MotorFixture f(Lines{});
    f.motor.currentRPM = 2000;
    f.motor.getDrifeshaftRPM(1, 0.5f, 0.1f, kDt);
    f.motor.currentRPM = 500;
    // An inertia of 0 would make the slowing 0.1 / 0 here and 0 / 0 in the next call. Both must
    // leave the rotor at the 2000 rpm it was locked to.
    EXPECT_NEAR(f.motor.getDrifeshaftRPM(1, 0, 0.1f, kDt), 2000, 1e-2f);
    EXPECT_NEAR(f.motor.getDrifeshaftRPM(1, 0, 0, kDt), 2000, 1e-2f);
}

TEST(SimMotor, NonFiniteValuesNeverReachASpeed) {
    struct Row {
        const char* what;
        Lines lines;
        float throttle, rMI, torque, dt;
    };
    // The rows cover bad input from each side: stick, load, inertia, step length and section
    // values. The huge ones are finite when read but overflow a float once multiplied, as 1e38 ×
    // 1e38 does.
    const std::vector<Row> rows = {
        {"throttle nan", {}, kNaN, 0.01f, 0, kDt},
        {"throttle inf", {}, kInf, 0.01f, 0, kDt},
        {"load nan", {}, 0.5f, 0.01f, kNaN, kDt},
        {"load inf", {}, 0.5f, 0.01f, kInf, kDt},
        {"inertia nan", {}, 0.5f, kNaN, 0.1f, kDt},
        {"inertia inf", {}, 0.5f, kInf, 0.1f, kDt},
        {"negative inertia", {}, 0.5f, -0.01f, -0.1f, kDt},
        {"step nan", {}, 0.5f, 0.01f, 0, kNaN},
        {"step inf", {}, 0.5f, 0.01f, 0, kInf},
        {"zero maxRPM", {{"maxRPM", {"0"}}}, 0.5f, 0.01f, 0, kDt},
        {"huge values", {{"maxRPM", {"1e38"}}, {"powerCurveWatts", {"1e38", "-1e38"}}}, 1, 0.01f, -1e38f, kDt},
        {"zero gear ratios",
         {{"driveshaft1GearRatio", {"0"}}, {"driveshaft2GearRatio", {"0"}}},
         0.5f,
         0.01f,
         0.1f,
         kDt},
        {"huge gear ratio", {{"driveshaft2GearRatio", {"1e38"}}}, 0.5f, 1e38f, 1e38f, kDt},
    };
    for (const Row& row : rows) {
        MotorFixture f(row.lines);
        f.throttle(row.throttle);
        for (int i = 0; i < 500; ++i) {
            // Shaft 1 has a freewheel with a speed of its own and shaft 2 has none, so both paths
            // see the bad values before each step.
            for (float shaft : {1.0f, 2.0f}) {
                const float rpm = f.motor.getDrifeshaftRPM(shaft, row.rMI, row.torque, row.dt);
                ASSERT_TRUE(std::isfinite(rpm)) << row.what;
                ASSERT_TRUE(std::isfinite(f.motor.getTorque(shaft))) << row.what;
            }
            f.motor.physicsStep(row.dt);
            ASSERT_TRUE(std::isfinite(f.motor.currentVelocity)) << row.what;
            ASSERT_TRUE(std::isfinite(f.motor.currentRPM1)) << row.what;
            ASSERT_TRUE(std::isfinite(f.motor.currentRPM)) << row.what;
            ASSERT_TRUE(std::isfinite(f.motor.throtControl)) << row.what;
            // Checked after each step because a NaN that enters a stored speed stays there. The
            // ASSERT forms end the test at the first bad value, so later rows do not run after a
            // failure.
            ASSERT_GE(f.motor.currentVelocity, 0.0f) << row.what;
            ASSERT_TRUE(std::isfinite(f.motor.getDrifeshaftRPM(2))) << row.what;
        }
    }
}

TEST(SimMotor, NonFiniteThrottleReadsIdle) {
    MotorFixture f(Lines{});
    f.throttle(kNaN);
    f.run(1);
    // NaN counts as the idle stick, -1, and is then lifted by the cutoff like a real idle.
    EXPECT_FLOAT_EQ(f.motor.throtControl, -0.92f);
    EXPECT_EQ(f.motor.getThrotPos(), 0.0f);
}

}  // namespace
}  // namespace rcsim

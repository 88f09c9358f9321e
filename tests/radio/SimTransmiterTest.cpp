/*
 * Checks how a transmitter part turns sampled sticks and model switches into channel values. Start
 * reads the parameter record and creates the sampler; physicsStep copies the hub's axes and the
 * model's hold and idle-up switches into it; getControlData then computes a channel from that
 * sample on request. Shaping settings, txmodel and the model's skill are looked up at the read, so
 * tests can change them without another step, while hub axes and switches need one. Most cases are
 * tables of inputs and expected outputs, run on a fixture that joins an engine, a model, a hub and
 * one transmitter.
 */
#include "radio/SimTransmiter.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "radio/GamePadControl.h"

#include "../model/TestPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

constexpr float kStep = 0.01f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Five evenly spaced points over -1..1 whose heights equal their positions, so this curve returns
// its input. It is also the default of the throttle and pitch curves, which is why unshaped
// throttle passes straight through.
const SimTransmiter::Curve kLine = {-1, -0.5f, 0, 0.5f, 1};

using Keys = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A key listed twice keeps its last value, since each entry assigns into the record's table.
ParamsRecord recordWith(const Keys& keys) {
    ParamsRecord record;
    for (const auto& [key, values] : keys) record.ht[key] = values;
    return record;
}

/// A model with an input hub and a transmitter of it, started from the given keys.
class TxTest : public ::testing::Test {
protected:
    TxTest() {
        controller.ctl = hub.handle<Controller>();
        // Skill 3 gives full stick travel, so tests that are not about skill can compare sticks
        // and outputs directly.
        controller.curSkill = 3;
    }

    // The transmitter is handed a pointer to the record, so the keys are stored in the fixture's
    // member and not in a local. Call this before `sticks`, because the sampler does not exist
    // until Start has run.
    SimTransmiter& started(const Keys& keys = {}) {
        record = recordWith(keys);
        tx.setPr(&record);
        tx.setMctx(&controller);
        tx.Start();
        return tx;
    }

    /// Sets the sampled sticks directly (A, E, T, R as the channels see them).
    void sticks(float a, float e, float t, float r) {
        // These values bypass the hub and last until a physicsStep with a hub attached samples
        // over them. Tests that use them therefore read the channels without stepping.
        GamePadControl& pad = *tx.gamePadCtrl();
        pad.setAelStickDirect(a);
        pad.setElevStickDirect(e);
        pad.setTrotStickDirect(t);
        pad.setRudStickDirect(r);
    }

    // Declaration order matters: the engine must exist before the two components created in it,
    // and members are destroyed in reverse, so it also outlives them and the transmitter.
    pf::Engine engine;
    ModelControl& controller = engine.createNode("Model").addComponent<ModelControl>();
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    ParamsRecord record;
    SimTransmiter tx{"transmiter", "tx"};
};

TEST(SimTransmiter, ConstructorValues) {
    const SimTransmiter tx("transmiter", "tx");
    EXPECT_EQ(tx.type(), "transmiter");
    EXPECT_EQ(tx.name(), "tx");
    EXPECT_EQ(tx.txmodel, 2.0f);
    EXPECT_EQ(tx.getNumberOfChannels(), 8.0f);
    EXPECT_EQ(tx.gamePadCtrl(), nullptr);
    EXPECT_EQ(tx.throttleCurveIdleUp, kLine);
    EXPECT_EQ(tx.pitchCurveThrottleHold, kLine);
    // The tail-pitch default is flat zero, unlike the other curves, so that it adds nothing to the
    // rudder until a record sets it.
    EXPECT_EQ(tx.tailPitchCurveNormal, (SimTransmiter::Curve{0, 0, 0, 0, 0}));
    for (int ch = 1; ch <= 8; ++ch) {
        EXPECT_EQ(tx.getRate(ch), 1.0f) << ch;
        EXPECT_EQ(tx.getTrim(ch), 0.0f) << ch;
        EXPECT_EQ(tx.getExpo(ch), 0.0f) << ch;
    }
}

TEST_F(TxTest, EveryChannelReadsZeroBeforeStart) {
    tx.setMctx(&controller);
    // Hold and an axis are set to non-zero values so that the zeros below show the missing sampler
    // and not idle inputs.
    controller.throttleHold = 1;
    hub.setAxis(1, 0.5f);
    tx.physicsStep(kStep);  // no sampler yet: nothing happens
    // 65 and 87 read 1 once started; 3 and 13 read -1 at idle.
    for (float channel : {1.0f, 3.0f, 6.0f, 8.0f, 11.0f, 13.0f, 56.0f, 65.0f, 78.0f, 87.0f})
        EXPECT_EQ(tx.getControlData(channel), 0.0f) << channel;
}

TEST_F(TxTest, StartsAtIdleThrottleUntilTheFirstSample) {
    started();
    ASSERT_NE(tx.gamePadCtrl(), nullptr);
    EXPECT_EQ(tx.gamePadCtrl()->trotStickDirect(), -1.0f);
    EXPECT_EQ(tx.getControlData(3), -1.0f);
    EXPECT_EQ(tx.getControlData(13), -1.0f);
    EXPECT_EQ(tx.getControlData(1), 0.0f);
    EXPECT_EQ(tx.getControlData(4), 0.0f);

    // A model without a hub yet keeps the idle sample.
    controller.ctl = {};
    // The step finds no hub and must leave the sample alone; reading a missing hub as 0 would put
    // the throttle at half stick.
    tx.physicsStep(kStep);
    EXPECT_EQ(tx.getControlData(3), -1.0f);

    // A helicopter's collective reads the pitch curve at idle, not at half stick.
    tx.txmodel = 1;
    // Channel 6 of a helicopter is the pitch curve taken at the throttle stick. At -1 the default
    // line gives -1; a centred stick would give 0 and lift the collective to the middle.
    EXPECT_EQ(tx.getControlData(6), -1.0f);
}

// Channels 11 to 14 return the sampled sticks, 56 and 78 the hold and idle-up switches, and 65 and
// 87 the complements of those two. With hold 1 and idle-up 0 that makes 56 and 65 read 1 and 0,
// and 78 and 87 read 0 and 1.
TEST_F(TxTest, SamplerReadsTheHubAndTheModelSwitches) {
    started();
    hub.setAxis(1, 0.4f);
    hub.setAxis(2, -0.3f);
    hub.setAxis(3, 0.7f);
    hub.setAxis(4, 0.25f);
    controller.throttleHold = 1;
    controller.idleUp = 0;
    tx.physicsStep(kStep);
    EXPECT_EQ(tx.gamePadCtrl()->mctx, &controller);
    // Raw channels: aileron and rudder negated, nothing shaped.
    EXPECT_EQ(tx.getControlData(11), -hub.getAxis(1));
    // Expected values come from getAxis and not from the literals passed to setAxis, so the test
    // does not depend on how the hub shapes its inputs.
    EXPECT_EQ(tx.getControlData(12), hub.getAxis(2));
    EXPECT_EQ(tx.getControlData(13), hub.getAxis(3));
    EXPECT_EQ(tx.getControlData(14), -hub.getAxis(4));
    EXPECT_EQ(tx.getControlData(56), 1.0f);
    EXPECT_EQ(tx.getControlData(65), 0.0f);
    EXPECT_EQ(tx.getControlData(78), 0.0f);
    EXPECT_EQ(tx.getControlData(87), 1.0f);

    // Sticks change only at a sample; a lost hub keeps the last sample.
    const float sampled = tx.getControlData(12);
    hub.setAxis(2, 0.9f);
    controller.idleUp = 1;
    EXPECT_EQ(tx.getControlData(12), sampled);
    EXPECT_EQ(tx.getControlData(78), 0.0f);
    // Idle-up is already 1 here, yet channel 78 stays 0 after the step: without a hub the switches
    // are not sampled either, so sticks and switches keep belonging to the same sample.
    controller.ctl = {};
    tx.physicsStep(kStep);
    EXPECT_EQ(tx.getControlData(78), 0.0f);
    controller.ctl = hub.handle<Controller>();
    tx.physicsStep(kStep);
    EXPECT_EQ(tx.getControlData(12), hub.getAxis(2));
    EXPECT_EQ(tx.getControlData(78), 1.0f);
    EXPECT_EQ(tx.getControlData(87), 0.0f);
}

TEST_F(TxTest, NonFiniteInputsReadAsCentredSticksAndIdle) {
    started();
    // A switch that is NaN or infinite counts as 0, so its complement, channel 65, reads 1.
    controller.throttleHold = kNaN;
    controller.idleUp = std::numeric_limits<float>::infinity();
    tx.physicsStep(kStep);
    EXPECT_EQ(tx.getControlData(56), 0.0f);
    EXPECT_EQ(tx.getControlData(65), 1.0f);
    EXPECT_EQ(tx.getControlData(78), 0.0f);

    sticks(0.5f, 0.5f, 0.5f, 0.5f);
    tx.physicsStep(kStep);
    hub.cd = std::make_shared<ControlerData>();
    for (std::size_t index = 1; index <= 4; ++index) Controller::shared.ch[index] = kNaN;  // past setAxis' guard
    tx.physicsStep(kStep);
    for (float channel = 11; channel <= 14; ++channel)
        EXPECT_EQ(tx.getControlData(channel), 0.0f) << "raw stick " << channel << ": the hub reads 0 for it";
    // The shaped channels must stay finite too, because a NaN passed on here would reach the parts
    // that read the transmitter.
    for (float channel = 1; channel <= 8; ++channel) EXPECT_TRUE(std::isfinite(tx.getControlData(channel)));
}

// Three-point curves have their points at T = -1, 0 and 1, so T = 0.5 lies halfway between the
// last two: 0.2 and 0.4 give 0.3. Channels 5, 7 and 8 have no stick and carry trim times rate:
// channel 7 is 0.3 * -1 = -0.3, and channel 8 is 0.9 * 1.5 = 1.35, since a rate of 2 is cut to
// 1.5. Channel 6 is the same, except that a helicopter adds the pitch curve: -0.5 - 0.2 = -0.7.
TEST_F(TxTest, ChannelTableByTransmitterModel) {
    const Keys keys = {
        {"throttleCurveNormal", {"0", "0.2", "0.4"}},   // at T 0.5: 0.3
        {"pitchCurveNormal", {"1", "0", "-1"}},         // at T 0.5: -0.5
        {"tailPitchCurveNormal", {"0", "0.1", "0.3"}},  // at T 0.5: 0.2
        {"trim5", {"0.1"}},
        {"trim6", {"-0.2"}},
        {"trim7", {"0.3"}},
        {"rate7", {"-1"}},
        {"trim8", {"0.9"}},
        {"rate8", {"2"}},
    };
    struct Row {
        float txmodel, channel, expected;
    };
    const std::vector<Row> rows = {
        // plain: no curves
        {0, 1, 0.4f},
        {0, 2, -0.6f},
        {0, 3, 0.5f},
        {0, 4, 0.2f},
        {0, 5, 0.1f},
        {0, 6, -0.2f},
        {0, 7, -0.3f},
        {0, 8, 1.35f},
        // helicopter: throttle, tail-pitch and pitch curves
        {1, 1, 0.4f},
        {1, 2, -0.6f},
        {1, 3, 0.3f},
        {1, 4, 0.4f},
        {1, 5, 0.1f},
        {1, 6, -0.7f},
        {1, 7, -0.3f},
        {1, 8, 1.35f},
        // plane: throttle curve only
        {2, 1, 0.4f},
        {2, 2, -0.6f},
        {2, 3, 0.3f},
        {2, 4, 0.2f},
        {2, 5, 0.1f},
        {2, 6, -0.2f},
        {2, 7, -0.3f},
        {2, 8, 1.35f},
        // unknown model: the shaped channels read 0, the raw and switch channels still answer
        {5, 1, 0},
        {5, 3, 0},
        {5, 4, 0},
        {5, 6, 0},
        {5, 8, 0},
        {5, 11, 0.4f},
        {5, 13, 0.5f},
        {5, 65, 1},
        {5, 87, 1},
        {-1, 2, 0},
        {1.5f, 3, 0},
    };
    started(keys);
    sticks(0.4f, -0.6f, 0.5f, 0.2f);
    for (const Row& row : rows) {
        // The model is matched exactly at each read, with no restart needed. Values such as 1.5 or
        // -1 match no model and are not rounded to a neighbour.
        tx.txmodel = row.txmodel;
        EXPECT_NEAR(tx.getControlData(row.channel), row.expected, 1e-5f)
            << "txmodel " << row.txmodel << " channel " << row.channel;
    }
}

// Travel factors k are 0.33, 0.66 and 1 for skills 1 to 3. The rows for aileron, elevator and
// rudder fit k * clamp(stick + trim / k, -1, 1). A centred stick with trim 0.2 at skill 1 gives
// 0.33 * 0.606 = 0.2, so the trim keeps its full effect. Full stick with the same trim is cut to 1
// and gives 0.33, so trim cannot push past the travel allowed for the skill.
TEST_F(TxTest, SkillScalesStickTravelButNotTrimOrThrottle) {
    struct Row {
        int skill;
        float channel, stick, trim, expected;
    };
    const std::vector<Row> rows = {
        {1, 1, 1, 0, 0.33f},                                // full right aileron, beginner
        {1, 1, 0, 0.2f, 0.2f},                              // centred stick: the trim reaches the output unscaled
        {1, 1, 1, 0.2f, 0.33f},                             // stick plus trim is clamped before scaling
        {2, 1, 1, 0, 0.66f},                                //
        {2, 2, 0.5f, 0.1f, 0.66f * (0.5f + 0.1f / 0.66f)},  // elevator, trim divided by k inside the clamp
        {3, 4, -1, 0, -1},                                  // rudder, full travel at skill 3
        {1, 4, -0.5f, 0, -0.165f},                          // rudder scaled too
        {0, 1, 1, 0, 0.33f},                                // below 1 counts as 1
        {7, 1, 1, 0, 1},                                    // above 3 counts as 3
        {1, 3, 1, 0, 1},                                    // throttle: not scaled
        {1, 3, -0.5f, 0.2f, -0.3f},                         // ... nor its trim
        {1, 5, 0, 0.4f, 0.4f},                              // auxiliary channel: trim alone, unscaled
    };
    started();
    for (const Row& row : rows) {
        // No step follows, so the skill has to take effect at the read itself and not at the next
        // sample.
        controller.curSkill = row.skill;
        const int ch = static_cast<int>(row.channel);
        tx.setTrim(ch, row.trim);
        // Only the stick of the channel under test is moved; for the auxiliary channel 5 all four
        // stay centred.
        sticks(ch == 1 ? row.stick : 0, ch == 2 ? row.stick : 0, ch == 3 ? row.stick : 0, ch == 4 ? row.stick : 0);
        EXPECT_NEAR(tx.getControlData(row.channel), row.expected, 1e-5f)
            << "skill " << row.skill << " channel " << row.channel << " stick " << row.stick;
        tx.setTrim(ch, 0);
    }
}

// The limit applies to the rate before it is multiplied, not to the product. Rate 2 at half stick
// gives 1.5 * 0.5 = 0.75, whereas limiting the product would give 1. A negative rate reverses the
// channel under the same limit, and the accessor still returns the value as it was set.
TEST_F(TxTest, RatesActClampedToOneAndAHalf) {
    struct Row {
        float rate, stick, expected;
    };
    const std::vector<Row> rows = {
        {2, 1, 1.5f},     {1.5f, 1, 1.5f}, {-3, 1, -1.5f},    {0.5f, 1, 0.5f},
        {2, 0.5f, 0.75f}, {1, -1, -1},     {-1, 0.4f, -0.4f}, {0, 1, 0},
    };
    started();
    for (const Row& row : rows) {
        tx.setRate(1, row.rate);
        tx.setRate(3, row.rate);
        sticks(row.stick, 0, row.stick, 0);
        EXPECT_EQ(tx.getRate(1), row.rate);  // stored as given
        EXPECT_NEAR(tx.getControlData(1), row.expected, 1e-6f) << "rate " << row.rate << " stick " << row.stick;
        EXPECT_NEAR(tx.getControlData(3), row.expected, 1e-6f) << "rate " << row.rate << " stick " << row.stick;
    }
}

// The magnitude is raised to 1 - expo for a positive expo and to 1 / (1 + expo) for a negative
// one, and the sign is put back afterwards. Expo -0.5 gives exponent 2, so 0.5 becomes 0.25.
// Positive expo steepens the response around centre and negative flattens it, while 0 and full
// stick stay where they are. The cap at 0.95 keeps the exponent between 0.05 and 20, so neither a
// zero exponent nor a division by zero can occur.
TEST(SimTransmiter, ExpoCurve) {
    struct Row {
        float expo, value, expected;
    };
    const std::vector<Row> rows = {
        {0, 0.5f, 0.5f},                                                // linear
        {0.5f, 0.25f, 0.5f},                                            // 0.25 ^ 0.5
        {-0.5f, 0.5f, 0.25f},                                           // 0.5 ^ 2
        {0.5f, -0.25f, -0.5f},                                          // sign kept
        {2, 0.25f, static_cast<float>(std::pow(0.25, 0.05))},           // expo capped at 0.95
        {-5, 0.5f, static_cast<float>(std::pow(0.5, 20.0))},            // ... and at -0.95
        {-0.25f, 0.15f, static_cast<float>(std::pow(0.15, 1 / 0.75))},  // the hub's default response
        {0.3f, 0, 0},
        {-0.3f, 0, 0},
        {0.3f, 1, 1},
        {-0.3f, -1, -1},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(SimTransmiter::calcExpo(row.expo, row.value), row.expected, 1e-6f)
            << "expo " << row.expo << " value " << row.value;
}

/// Stick values over the whole travel and the edge cases, for curves that must give them back unchanged.
std::vector<float> straightCurveValues() {
    // Signed zero, a denormal and values beyond full travel are included because the identity must
    // hold outside -1..1 as well.
    std::vector<float> values = {0,           -0.0f, 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min(),
                                 0.99999994f, 1,     -1,     1.5f,    -7};
    // Multiples of 1/1024 are exact in binary; the small offset, which repeats every seven steps,
    // adds values with less regular bits.
    for (int i = -1024; i <= 1024; ++i)
        values.push_back(static_cast<float>(i) / 1024 + 1e-4f * static_cast<float>(i % 7));
    return values;
}

// Without expo (or one too small to move the exponent off 1) the curve is the identity, bit for bit, as the
// exponential of the logarithm is once rounded to a float.
TEST(SimTransmiter, NoExpoGivesEveryValueBackExactly) {
    for (const float expo : {0.0f, -0.0f, 1e-20f, -1e-20f})
        for (const float value : straightCurveValues()) {
            const float sign = value < 0 ? -1.0f : 1.0f;
            // The work is done in double so that the tiny error of exp and log vanishes when
            // rounded to float. For a zero input the logarithm is minus infinity and its
            // exponential is 0, which compares equal to -0.0 as well.
            const double a = std::fabs(static_cast<double>(value));
            EXPECT_EQ(sign * static_cast<float>(std::exp(std::log(a))), value) << "the long way, value " << value;
            EXPECT_EQ(SimTransmiter::calcExpo(expo, value), value) << "expo " << expo << " value " << value;
        }
}

TEST_F(TxTest, ExpoShapesItsChannel) {
    // Expo is applied last, to the output of the curve. Channel 1 gives 0.25 ^ 0.5 = 0.5 and
    // channel 3 gives 0.5 ^ 2 = 0.25. For a helicopter the pitch curve first returns 0.5, and
    // expo6 then turns it into about 0.707.
    started({{"expo1", {"0.5"}}, {"expo3", {"-0.5"}}, {"expo6", {"0.5"}}});
    sticks(0.25f, 0.25f, 0.5f, 0);
    EXPECT_NEAR(tx.getControlData(1), 0.5f, 1e-6f);
    EXPECT_NEAR(tx.getControlData(2), 0.25f, 1e-6f);  // expo2 0: linear
    EXPECT_NEAR(tx.getControlData(3), 0.25f, 1e-6f);  // after the throttle curve (a straight line)
    tx.txmodel = 1;
    EXPECT_NEAR(tx.getControlData(6), std::sqrt(0.5f), 1e-6f);  // pitch curve, then expo
}

TEST(SimTransmiter, CurveEvaluation) {
    const SimTransmiter tx("transmiter", "tx");
    const SimTransmiter::Curve two = {0, 2};
    const SimTransmiter::Curve one = {0.7f};
    const SimTransmiter::Curve empty;
    // The difference of these points, 6e38, exceeds the float range. Computed in float it would be
    // infinite, and infinity times a zero fraction at the low end would give NaN.
    const SimTransmiter::Curve extreme = {-3e38f, 3e38f};
    struct Row {
        const char* what;
        float x;
        const SimTransmiter::Curve* curve;
        float nl, clamped;
    };
    const std::vector<Row> rows = {
        {"line, low end", -1, &kLine, -1, -1},
        {"line, high end", 1, &kLine, 1, 1},
        {"line, between points", 0.3f, &kLine, 0.3f, 0.3f},
        {"line, beyond the range", 2, &kLine, 1, 1},
        {"line, below the range", -5, &kLine, -1, -1},
        {"two points, beyond one", 0.8f, &two, 1.8f, 1},
        {"two points, at the low point", -1, &two, 0, 0},
        {"one point: constant", -1, &one, 0.7f, 0.7f},
        {"one point: constant", 0.9f, &one, 0.7f, 0.7f},
        {"empty: the clamped input", 0.4f, &empty, 0.4f, 0.4f},
        {"empty: the clamped input", 3, &empty, 1, 1},
        {"not a number reads as centre", kNaN, &two, 1, 1},
        {"far-apart points at an end stay finite", -1, &extreme, -3e38f, -1},
        {"far-apart points in the middle", 0, &extreme, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(tx.getCurveValue2NL(row.x, *row.curve), row.nl, 1e-5f) << row.what;
        EXPECT_NEAR(tx.getCurveValue2(row.x, *row.curve), row.clamped, 1e-5f) << row.what;
    }
    // The 0..1 forms map their input to -1..1 first.
    EXPECT_NEAR(tx.getCurveValue1(0.5f, two), 1, 1e-6f);
    // An input of 1 maps to the top end, where the curve is 2, and the plain form limits that to
    // 1. The NL call below keeps the 2.
    EXPECT_NEAR(tx.getCurveValue1(1, two), 1, 1e-6f);
    EXPECT_NEAR(tx.getCurveValue1NL(1, two), 2, 1e-6f);
    // 0.25 maps to 2 * 0.25 - 1 = -0.5, which the straight line returns unchanged.
    EXPECT_NEAR(tx.getCurveValue1NL(0.25f, kLine), -0.5f, 1e-6f);
}

// Reading stops at the first entry that is not a finite number and keeps what came before it. A
// curve with nothing usable, or with 100 or more values, falls back to the default and logs one
// error.
TEST_F(TxTest, CurveKeysAreReadUpToTheFirstNonNumber) {
    std::vector<std::string> ninetyNine, hundred;
    // 99 is the longest curve accepted. The values rise from 0 to 1, so the last point shows that
    // the whole list was read.
    for (int i = 0; i < 99; ++i) ninetyNine.push_back(std::to_string(i / 98.0));
    hundred = ninetyNine;
    hundred.push_back("1");
    struct Row {
        const char* what;
        std::vector<std::string> values;
        SimTransmiter::Curve expected;
        const char* logged;  ///< the error line, or null for none
    };
    const std::vector<Row> rows = {
        {"an unparsable third value", {"0.1", "0.2", "abc", "0.4"}, {0.1f, 0.2f}, nullptr},
        {"one value", {"0.5"}, {0.5f}, nullptr},
        {"a non-finite value ends the curve", {"1", "nan", "0"}, {1}, nullptr},
        {"no first number: default", {"abc", "1"}, kLine, "throttleCurveIdleUp has no number"},
        {"no values: default", {}, kLine, "throttleCurveIdleUp has no number"},
        {"100 values: default", hundred, kLine, "throttleCurveIdleUp has 100 or more values"},
    };
    for (const Row& row : rows) {
        // Capturing begins before Start, which is where the error line is written, and a new
        // capture for each row keeps the counts apart.
        const pf::LogCapture log;
        SimTransmiter one("transmiter", "tx");
        ParamsRecord section = recordWith({{"throttleCurveIdleUp", row.values}});
        one.setPr(&section);
        one.Start();
        EXPECT_EQ(one.throttleCurveIdleUp, row.expected) << row.what;
        // This key is absent from each row's record. It gives the default silently, unlike a key
        // that is present without a number; the rows expecting no log line depend on that.
        EXPECT_EQ(one.throttleCurveNormal, kLine) << row.what;
        if (row.logged != nullptr)
            EXPECT_EQ(log.count(std::string("SimTransmiter tx: ") + row.logged), 1) << row.what;
        else
            EXPECT_EQ(log.count("SimTransmiter"), 0) << row.what;
    }
    started({{"tailPitchCurveThrottleHold", ninetyNine}});
    ASSERT_EQ(tx.tailPitchCurveThrottleHold.size(), 99u);
    EXPECT_NEAR(tx.tailPitchCurveThrottleHold[98], 1.0f, 1e-6f);
}

// Hold is looked at first, then idle-up, and one choice selects the throttle, pitch and tail-pitch
// curves together. Each of the nine curves has its own constant, so a curve taken from the wrong
// set shows up as a wrong number.
TEST_F(TxTest, CurveSetFollowsThrottleHoldThenIdleUp) {
    const Keys keys = {
        {"throttleCurveNormal", {"0.1"}},         {"throttleCurveIdleUp", {"0.5"}},
        {"throttleCurveThrottleHold", {"-0.8"}},  {"pitchCurveNormal", {"-0.1"}},
        {"pitchCurveIdleUp", {"-0.5"}},           {"pitchCurveThrottleHold", {"0.8"}},
        {"tailPitchCurveNormal", {"0.05"}},       {"tailPitchCurveIdleUp", {"0.15"}},
        {"tailPitchCurveThrottleHold", {"0.25"}}, {"txmodel", {"1"}},
    };
    struct Row {
        float hold, idleUp, throttle, pitch, tail;
    };
    const std::vector<Row> rows = {
        {0, 0, 0.1f, -0.1f, 0.05f},
        {0, 1, 0.5f, -0.5f, 0.15f},
        {1, 0, -0.8f, 0.8f, 0.25f},
        {1, 1, -0.8f, 0.8f, 0.25f},  // hold wins over idle-up
    };
    started(keys);
    ASSERT_EQ(tx.txmodel, 1.0f);
    for (const Row& row : rows) {
        controller.throttleHold = row.hold;
        controller.idleUp = row.idleUp;
        hub.setAxis(3, 0.6f);  // one-point curves: the throttle stick does not matter
        // The curve set follows the sampled switches, so new hold and idle-up values need a step
        // before the channels are read.
        tx.physicsStep(kStep);
        EXPECT_NEAR(tx.getControlData(3), row.throttle, 1e-6f) << row.hold << " " << row.idleUp;
        EXPECT_NEAR(tx.getControlData(6), row.pitch, 1e-6f) << row.hold << " " << row.idleUp;
        EXPECT_NEAR(tx.getControlData(4), row.tail, 1e-6f) << row.hold << " " << row.idleUp;
        EXPECT_EQ(tx.getControlData(56), row.hold);
        // Channel 78 still reports the idle-up switch while hold overrides its curves.
        EXPECT_EQ(tx.getControlData(78), row.idleUp);
    }
}

// The curve value is added to the rudder before expo4 is applied. At full throttle the sum is 0 +
// 0.2 and the output 0.2 ^ 0.5, about 0.447; at T = 0 the middle point is 0 and the rudder stays
// centred.
TEST_F(TxTest, TailPitchAtFullThrottleOffsetsTheRudder) {
    started({{"txmodel", {"1"}}, {"tailPitchCurveNormal", {"0", "0", "0", "0", "0.2"}}, {"expo4", {"0.5"}}});
    sticks(0, 0, 1, 0);
    EXPECT_NEAR(tx.getControlData(4), SimTransmiter::calcExpo(0.5f, 0.2f), 1e-6f);
    sticks(0, 0, 0, 0);
    EXPECT_NEAR(tx.getControlData(4), 0, 1e-6f);
}

TEST_F(TxTest, ShapingKeysAndAccessors) {
    started({{"trim2", {"0.15"}},
             {"expo8", {"-0.4"}},
             {"rate4", {"-0.5"}},
             {"trim1", {"nan"}},
             {"expo2", {"inf"}},
             {"rate3", {"1e40"}},
             {"txmodel", {"0"}}});
    EXPECT_EQ(tx.trim2, 0.15f);
    EXPECT_EQ(tx.expo8, -0.4f);
    EXPECT_EQ(tx.rate4, -0.5f);
    EXPECT_EQ(tx.txmodel, 0.0f);
    // Non-finite or out-of-range values keep the defaults.
    EXPECT_EQ(tx.trim1, 0.0f);
    EXPECT_EQ(tx.expo2, 0.0f);
    // 1e40 is finite as a double but beyond the float range, so the rate keeps its default of 1.
    EXPECT_EQ(tx.rate3, 1.0f);

    struct Row {
        int ch;
        float trim, expo, rate;
    };
    for (const Row& row : std::vector<Row>{{1, 0.1f, 0.2f, 0.3f}, {5, -0.1f, -0.2f, 1.2f}, {8, 0.4f, 0.5f, -1}}) {
        tx.setTrim(row.ch, row.trim);
        tx.setExpo(row.ch, row.expo);
        tx.setRate(row.ch, row.rate);
        EXPECT_EQ(tx.getTrim(row.ch), row.trim) << row.ch;
        EXPECT_EQ(tx.getExpo(row.ch), row.expo) << row.ch;
        EXPECT_EQ(tx.getRate(row.ch), row.rate) << row.ch;
    }
    EXPECT_EQ(tx.trim5, -0.1f);  // the accessors reach the named fields
    EXPECT_EQ(tx.rate8, -1.0f);
    // Channels run from 1 to 8. Outside that range the setters do nothing and the getters return
    // 0, even for the rate, whose default on a real channel is 1.
    for (int ch : {0, 9, -1}) {
        tx.setTrim(ch, 0.9f);
        tx.setExpo(ch, 0.9f);
        tx.setRate(ch, 0.9f);
        EXPECT_EQ(tx.getTrim(ch), 0.0f) << ch;
        EXPECT_EQ(tx.getExpo(ch), 0.0f) << ch;
        EXPECT_EQ(tx.getRate(ch), 0.0f) << ch;
    }
    tx.setTrim(1, kNaN);
    tx.setRate(1, std::numeric_limits<float>::infinity());
    // Non-finite values are refused, so channel 1 keeps the trim and rate given by the first row
    // above.
    EXPECT_EQ(tx.getTrim(1), 0.1f);
    EXPECT_EQ(tx.getRate(1), 0.3f);
}

TEST_F(TxTest, OtherChannelsAndFractionsReadZero) {
    started();
    // Trims, switches and sticks are all made non-zero, so a 0 below means that the channel number
    // was not recognised and not that its input was idle.
    for (int ch = 1; ch <= 8; ++ch) tx.setTrim(ch, 0.3f);
    controller.throttleHold = 1;
    controller.idleUp = 1;
    for (int axis = 1; axis <= 4; ++axis) hub.setAxis(axis, 0.5f);
    tx.physicsStep(kStep);
    // Confirms that the step really took a sample; without one the zeros that follow would prove
    // nothing.
    ASSERT_EQ(tx.getControlData(56), 1.0f);
    // Channel numbers must match exactly. Truncating would make 1.5 answer as channel 1, and a
    // tolerance would let 13.0001 through as 13; 55, 64, 77 and 88 sit right beside the switch
    // channels.
    for (float channel : {0.0f, -1.0f, 9.0f, 10.0f, 10.5f, 15.0f, 19.0f, 20.0f, 55.0f, 100.0f, 1.5f, 3.25f, 11.5f,
                          13.0001f, 56.5f, 64.0f, 77.0f, 88.0f, kNaN})
        EXPECT_EQ(tx.getControlData(channel), 0.0f) << channel;
}

TEST(SimTransmiter, TheTestPlaneSamplesItsHubThroughTheModelStep) {
    pf::Engine engine;
    test::TestPlane plane(engine);
    plane.build(engine);
    ASSERT_NE(plane.controller, nullptr);
    ModelControl& model = *plane.controller;
    // The pointer is tested before the size, and the assertion ends the test before an absent or
    // empty list is indexed.
    ASSERT_TRUE(model.transmiters && model.transmiters->size() == 1u);
    SimTransmiter& tx = *(*model.transmiters)[0];
    ASSERT_NE(tx.gamePadCtrl(), nullptr);
    EXPECT_EQ(tx.txmodel, 2.0f);
    EXPECT_EQ(tx.getControlData(3), -1.0f);  // idle before the first input

    // The hub is attached only after the plane has been built and its transmitter started, so the
    // idle value above is read with no hub on the model.
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    model.ctl = hub.handle<Controller>();
    model.curSkill = 3;
    hub.setAxis(1, 0.5f);
    hub.setAxis(3, 0.2f);
    // Nothing here calls physicsStep directly: the engine's frames have to drive the model, and
    // the model its transmitter, for the new axes to arrive.
    for (int frame = 0; frame < 3; ++frame) engine.runFrame(0.0105f);
    EXPECT_EQ(tx.getControlData(11), -hub.getAxis(1));
    // With the default trim, expo and rate at skill 3, the shaped aileron equals the raw one. The
    // throttle below also passes through its curve, which by default is the straight line.
    EXPECT_NEAR(tx.getControlData(1), -hub.getAxis(1), 1e-6f);
    EXPECT_NEAR(tx.getControlData(3), hub.getAxis(3), 1e-6f);
}

}  // namespace
}  // namespace rcsim

/*
 * Checks the on/off output a switch part derives from its controlling part's signal on channel 2.
 * The parts run without an engine: the test sets the source's channels, calls physicsStep by hand
 * and then reads the output through getControlData. That step is what moves a signal into the
 * switch, so a changed source needs another step before the output can follow. The cases cover
 * parameter reading, the threshold rule, a servo as source, and a missing or NaN signal.
 */
#include "radio/SimSwitch.h"

#include "modelfiles/ParamsRecord.h"
#include "radio/SimServo.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

constexpr float kStep = 0.02f;

/// A controlling part whose channels are set by the test; absent channels read 0.
class FakeSource : public SimPart {
public:
    FakeSource() : SimPart("receiver", "rx") {}
    float getControlData(float channel) const override {
        // Exact float lookup works here because the channel keys are small whole numbers, which
        // floats hold exactly.
        const auto it = values.find(channel);
        return it == values.end() ? 0.0f : it->second;
    }
    std::map<float, float> values;
};

TEST(SimSwitch, StartReadsItsKeys) {
    ParamsRecord record;
    record.ht["inputChanel"] = {"5"};
    record.ht["breakPartName"] = {"gear"};
    record.ht["servoLinkRatio"] = {"0.25"};
    record.ht["inverted"] = {"-1"};
    record.ht["startValue"] = {"0.6"};
    SimSwitch sw("switch", "sw1");
    sw.setPr(&record);
    sw.Start();
    EXPECT_EQ(sw.inputChanel, 5.0f);
    EXPECT_EQ(sw.breakPartName, "gear");
    EXPECT_EQ(sw.servoLinkRatio, 0.25f);
    EXPECT_EQ(sw.inverted, -1.0f);
    EXPECT_EQ(sw.startValue, 0.6f);

    // With no keys present, Start leaves a threshold of -0.7, no inversion and the part name
    // "none".
    ParamsRecord empty;
    SimSwitch plain("switch", "sw2");
    plain.setPr(&empty);
    plain.Start();
    EXPECT_EQ(plain.servoLinkRatio, -0.7f);
    EXPECT_EQ(plain.inverted, 0.0f);
    EXPECT_EQ(plain.breakPartName, "none");
}

TEST(SimSwitch, ThresholdTable) {
    struct Row {
        // A threshold of 0 or more is met by inputs at or above it, a negative one by inputs at or
        // below it. With -0.5, an input of -1 gives 1 and -0.4 gives 0. A negative `inverted` then
        // swaps the two results.
        float threshold, inverted, input, expected;
    };
    const std::vector<Row> rows = {
        {0.5f, 0, 0.5f, 1},    {0.5f, 0, 0.9f, 1},    {0.5f, 0, 0.49f, 0},  {0.5f, 0, -1, 0},
        {-0.5f, 0, -0.5f, 1},  {-0.5f, 0, -1, 1},     {-0.5f, 0, -0.4f, 0}, {-0.5f, 0, 0.6f, 0},
        {0, 0, 0, 1},          {0, 0, -0.01f, 0},     {0.5f, -1, 0.5f, 0},  {0.5f, -1, 0.49f, 1},
        {-0.5f, -1, -0.5f, 0}, {-0.5f, -1, -0.4f, 1}, {0.5f, 1, 0.5f, 1},  // only a negative value inverts
    };
    for (const Row& row : rows) {
        FakeSource source;
        source.values[2] = row.input;
        source.values[1] = -row.input;  // the switch must not read its input channel
        SimSwitch sw("switch", "sw");
        sw.servoLinkRatio = row.threshold;
        sw.inverted = row.inverted;
        sw.inputChanel = 1;
        sw.setControllingPart(&source);
        sw.physicsStep(kStep);
        EXPECT_EQ(sw.getControlData(2), row.expected) << row.threshold << " " << row.inverted << " " << row.input;
        EXPECT_EQ(sw.getControlData(1), row.expected) << row.threshold << " " << row.inverted << " " << row.input;
        EXPECT_EQ(sw.signal, row.input);
    }
}

TEST(SimSwitch, FollowsAServoSignal) {
    FakeSource stick;
    SimServo servo("servo", "s");
    servo.servoType = SimServo::TYPE_DIRECT;
    servo.Start();
    servo.inputChanel = 1;
    servo.setControllingPart(&stick);
    SimSwitch sw("switch", "sw");
    sw.servoLinkRatio = 1.0f;
    sw.setControllingPart(&servo);
    stick.values[1] = -0.5f;  // servo signal 1.05
    // The servo steps before the switch, so that the switch sees the signal for this stick
    // position and not the previous one.
    servo.physicsStep(kStep);
    sw.physicsStep(kStep);
    EXPECT_EQ(sw.getControlData(2), 1.0f);
    stick.values[1] = 0.5f;  // servo signal 0.35
    servo.physicsStep(kStep);
    sw.physicsStep(kStep);
    EXPECT_EQ(sw.getControlData(2), 0.0f);
}

TEST(SimSwitch, WithoutSourceOrWithBadInputKeepsItsOutput) {
    SimSwitch lone("switch", "lone");
    lone.servoLinkRatio = -0.5f;  // 0 would count as on for a threshold at or below 0
    lone.startValue = 0.3f;
    for (int i = 0; i < 3; ++i) lone.physicsStep(kStep);
    EXPECT_EQ(lone.getControlData(1), 0.0f);
    EXPECT_EQ(lone.getControlData(2), 0.0f);
    // Channels 1 and 2 carry the switch state; the others tried here return startValue unchanged.
    for (float other : {0.0f, 3.0f, -2.0f}) EXPECT_EQ(lone.getControlData(other), 0.3f) << other;

    FakeSource source;
    source.values[2] = 0.9f;
    SimSwitch sw("switch", "sw");
    sw.servoLinkRatio = 0.5f;
    sw.setControllingPart(&source);
    sw.physicsStep(kStep);
    // A NaN sample is dropped whole: both the output 1 and the stored signal 0.9 survive from the
    // step before.
    source.values[2] = std::numeric_limits<float>::quiet_NaN();
    sw.physicsStep(kStep);
    EXPECT_EQ(sw.getControlData(2), 1.0f);
    EXPECT_EQ(sw.signal, 0.9f);
}

}  // namespace
}  // namespace rcsim

/*
 * Checks how a gyro part turns a body's turn rate and a linked control channel into one
 * stabilising output on channel 1. Start reads the settings from a parameter record,
 * findControllingPart then links the inputs by the name and type just read, and physicsStep
 * samples the links and the model's local angular velocity before getControlData returns the
 * result. Many tests set a gain to 0 so that a single term of the sum is left to compare with a
 * hand-computed value.
 */
#include "radio/SimGyro.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "radio/ChannelSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// About -0.0525, so a rate of 3 gives about -0.158. The negative sign makes the output oppose the
// turn.
constexpr float kRateTerm = 0.33f / -6.28f;  // version-1 output per rad/s with only the rate term on

/// A channel source of eight channels, set by the test.
class Source : public test::ChannelSource {
public:
    Source(std::string type, std::string name) : ChannelSource(std::move(type), std::move(name), 8) {}
};
using test::recordWith;

// Gives each test its own gyro attached to a model. No test runs an engine frame, so a rate
// written to the controller stays as set until the test changes it. The gyro is declared last and
// so is destroyed first, before the record and the model it was given by address.
class SimGyroStep : public ::testing::Test {
protected:
    /// A started gyro of the test model with the given keys.
    SimGyro& gyroWith(std::vector<std::pair<std::string, std::string>> lines) {
        // The keys go into a member because the gyro is handed the record's address; a local
        // record would be gone when this returns. A second call replaces the keys and starts the
        // same gyro again, keeping its links.
        record = recordWith(std::move(lines));
        gyro.setPr(&record);
        gyro.setMctx(&controller);
        gyro.Start();
        return gyro;
    }

    pf::Engine engine;
    pf::Node& root = engine.createNode("Model");
    ModelControl& controller = root.addComponent<ModelControl>();
    ParamsRecord record;
    SimGyro gyro{"gyro", "tail"};
};

/// Only the rate term of version 1, no heading hold: the output is the rate times kRateTerm.
const std::vector<std::pair<std::string, std::string>> kRateOnly = {{"gyroHeadingHoldGain", "0"}};

TEST(SimGyro, ConstructorValues) {
    const SimGyro gyro("gyro", "g");
    EXPECT_EQ(gyro.type(), "gyro");
    EXPECT_EQ(gyro.getNumberOfChannels(), 1.0f);
    EXPECT_EQ(gyro.input1Name, "none");
    EXPECT_EQ(gyro.input2Type, "none");
    EXPECT_EQ(gyro.gyroAxisVal, 1.0f);
    EXPECT_EQ(gyro.softwareVersion, 1.0f);
    EXPECT_EQ(gyro.gyroX.name, "X-Axis");
    EXPECT_EQ(gyro.gyroY.name, "Y-Axis");
    EXPECT_EQ(gyro.gyroZ.name, "Z-Axis");
    EXPECT_EQ(gyro.resolutionMinRotationsPerSec, 2e-4f);
}

// Axis letters map to 0, 1 and 2 for x, y and z in either case. An unknown letter leaves the
// constructor's 1, and the unsupported versions tried here fall back to 1.
TEST(SimGyro, StartReadsTheKeysAxisAndVersion) {
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lines;
        float axis, version;
    };
    const std::vector<Row> rows = {
        {"defaults", {}, 1, 1},
        {"x", {{"gyroAxis", "x"}}, 0, 1},
        {"X", {{"gyroAxis", "X"}}, 0, 1},
        {"Z and version 2", {{"gyroAxis", "Z"}, {"softwareVersion", "2"}}, 2, 2},
        {"unknown axis keeps y", {{"gyroAxis", "w"}}, 1, 1},
        {"version 3 becomes 1", {{"softwareVersion", "3"}}, 1, 1},
        {"version 1.5 becomes 1", {{"softwareVersion", "1.5"}}, 1, 1},
    };
    for (const Row& row : rows) {
        ParamsRecord record = recordWith(row.lines);
        SimGyro gyro("gyro", "g");
        gyro.setPr(&record);
        gyro.Start();
        EXPECT_EQ(gyro.gyroAxisVal, row.axis) << row.what;
        EXPECT_EQ(gyro.softwareVersion, row.version) << row.what;
    }
    // The second half checks that keys reach their own fields, and that input2Type, which has no
    // key here, keeps its constructor value.
    ParamsRecord record = recordWith({{"input1Chanel", "4"},
                                      {"input1Name", "rx1"},
                                      {"input1Type", "receiver"},
                                      {"input2Name", "sw"},
                                      {"headingHoldRangeDegree", "45"},
                                      {"gyroRateGain", "0.7"},
                                      {"reverseDirection", "1"},
                                      {"debug", "0"}});
    SimGyro gyro("gyro", "g");
    gyro.setPr(&record);
    gyro.Start();
    EXPECT_EQ(gyro.input1Chanel, 4.0f);
    EXPECT_EQ(gyro.input1Name, "rx1");
    EXPECT_EQ(gyro.input1Type, "receiver");
    EXPECT_EQ(gyro.input2Name, "sw");
    EXPECT_EQ(gyro.input2Type, "none");
    EXPECT_EQ(gyro.headingHoldRangeDegree, 45.0f);
    EXPECT_EQ(gyro.gyroRateGain, 0.7f);
    EXPECT_EQ(gyro.reverseDirection, 1.0f);
}

TEST(SimGyro, LinksEveryMatchSoTheLastWins) {
    Source first("receiver", "rx1"), second("receiver", "rx1"), other("mixer", "rx1"), sw("switch", "s1");
    SimGyro gyro("gyro", "g");
    gyro.input1Name = "rx1";
    gyro.input1Type = "receiver";
    gyro.input2Name = "s1";
    gyro.input2Type = "switch";
    // A match needs both name and type, so the mixer named rx1 is passed over, as is the null
    // entry. The second input stays unlinked because the switch is not in this list.
    gyro.findControllingPart(std::vector<ControlDataInterface*>{&first, nullptr, &second, &other});
    EXPECT_EQ(gyro.controllingPart1, &second);
    EXPECT_EQ(gyro.controllingPart2, nullptr);
    gyro.findControllingPart(std::vector<ControlDataInterface*>{&sw, &first});
    EXPECT_EQ(gyro.controllingPart1, &first);  // a later list's match replaces it
    EXPECT_EQ(gyro.controllingPart2, &sw);
    gyro.findControllingPart(std::vector<ControlDataInterface*>{&other});
    gyro.findControllingPart(std::nullopt);
    EXPECT_EQ(gyro.controllingPart1, &first);  // no match keeps the link
    EXPECT_EQ(gyro.controllingPart2, &sw);
}

// With heading hold off, the output is the signed rate times kRateTerm. The y rate of 2 enters as
// -2 and gives about +0.105, while x gives about -0.0525 and z about -0.158.
TEST_F(SimGyroStep, EachAxisReadsItsRateWithYNegated) {
    struct Row {
        const char* axis;
        float rate;
    };
    const std::vector<Row> rows = {{"x", 1}, {"y", -2}, {"z", 3}};
    for (const Row& row : rows) {
        SimGyro part("gyro", row.axis);
        ParamsRecord keys = recordWith({{"gyroAxis", row.axis}, {"gyroHeadingHoldGain", "0"}});
        part.setPr(&keys);
        part.setMctx(&controller);
        part.Start();
        controller.localAngularVelocity = {1, 2, 3};
        part.physicsStep(0.01f);
        EXPECT_NEAR(part.getControlData(1), row.rate * kRateTerm, 1e-5f) << row.axis;
        EXPECT_EQ(part.getControlData(2), 0.0f) << row.axis;
    }
}

// The y rate of 3 enters as -3, so controlSignal is about +0.158 and channel 1 returns about
// -0.158. The sign flips on reading; the stored signal keeps its own.
TEST_F(SimGyroStep, ReverseNegatesOnlyChannelOne) {
    auto lines = kRateOnly;
    lines.emplace_back("reverseDirection", "1");
    gyroWith(lines);
    controller.localAngularVelocity = {0, 3, 0};
    gyro.physicsStep(0.01f);
    EXPECT_NEAR(gyro.controlSignal, -3 * kRateTerm, 1e-5f);
    EXPECT_NEAR(gyro.getControlData(1), 3 * kRateTerm, 1e-5f);
    // Channel numbers are floats, so fractional, negative and NaN requests are possible; they read
    // 0, as do channels 0 and 2.
    for (float channel : {0.0f, 2.0f, 1.5f, -1.0f, kNaN}) EXPECT_EQ(gyro.getControlData(channel), 0.0f) << channel;
}

TEST_F(SimGyroStep, StabilisesTheLinkedChannel) {
    Source rx("receiver", "rx1");
    rx.channels[4] = 0.5f;
    rx.channels[1] = -0.9f;
    gyroWith({{"input1Name", "rx1"},
              {"input1Type", "receiver"},
              {"input1Chanel", "4"},
              {"input2Name", "rx1"},
              {"input2Type", "receiver"},
              {"gyroControlGain", "2"},
              {"gyroRateGain", "0"},
              {"gyroHeadingHoldGain", "0"}});
    // Linking has to follow gyroWith, because Start is what fills in the input names to match. The
    // source must outlive the steps, since the gyro keeps a pointer to it.
    gyro.findControllingPart(std::vector<ControlDataInterface*>{&rx});
    gyro.physicsStep(0.01f);
    EXPECT_EQ(gyro.controlData1, 0.5f);
    EXPECT_EQ(gyro.controlData2, -0.9f);  // sampled, not used
    // With the rate and heading gains at 0 only the stick term is left: 0.5 * 2 * 0.33 = 0.33. No
    // heading error builds up either, which is why the output after the NaN sample can be compared
    // with exactly 0.
    EXPECT_NEAR(gyro.getControlData(1), 0.5f * 2 * 0.33f, 1e-6f);
    rx.channels[4] = kNaN;  // a broken source counts as 0
    gyro.physicsStep(0.01f);
    EXPECT_EQ(gyro.controlData1, 0.0f);
    EXPECT_EQ(gyro.getControlData(1), 0.0f);
}

TEST_F(SimGyroStep, UnlinkedInputHoldsTheHeading) {
    gyroWith({});                                  // defaults: rate damping and heading hold on a stick of 0
    controller.localAngularVelocity = {0, -3, 0};  // the y rate enters negated: +3 rad/s
    gyro.physicsStep(0.01f);
    EXPECT_EQ(gyro.controlData1, 0.0f);
    EXPECT_LT(gyro.getControlData(1), 0.0f);  // both terms push against the turn
    // The turn is summed as rate times step, 3 * 0.01 = 0.03 rad, and on the selected axis only.
    // This sum is what still pushes back after the rate drops to 0, until reset clears it.
    EXPECT_NEAR(gyro.gyroY.rotDistance, 0.03f, 1e-6f);
    EXPECT_EQ(gyro.gyroX.rotDistance, 0.0f);
    controller.localAngularVelocity = {0, 0, 0};
    gyro.physicsStep(0.01f);
    EXPECT_LT(gyro.getControlData(1), 0.0f);  // the turn stopped, the heading error remains
    gyro.reset();
    EXPECT_EQ(gyro.gyroY.rotDistance, 0.0f);
}

TEST_F(SimGyroStep, ZeroedRangesFromAFileStayFinite) {
    const std::vector<std::vector<std::pair<std::string, std::string>>> files = {
        {{"headingHoldRangeDegree", "0"}},
        {{"headingHoldMaxRotationsPerSec", "0"}, {"softwareVersion", "2"}},
        {{"resolutionMaxRotationsPerSec", "0"}},
        {{"resolutionMaxRotationsPerSec", "-5"}, {"headingHoldRangeDegree", "-30"}, {"softwareVersion", "2"}},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SimGyro part("gyro", "g");
        ParamsRecord keys = recordWith(files[i]);
        part.setPr(&keys);
        part.setMctx(&controller);
        part.Start();
        controller.localAngularVelocity = {0, 4, 0};
        // Several steps are run so that whatever one step stores feeds into the next; a NaN or
        // infinity kept in the gyro's state would still show in the last output.
        for (int step = 0; step < 5; ++step) part.physicsStep(0.01f);
        const float out = part.getControlData(1);
        EXPECT_TRUE(std::isfinite(out) && std::fabs(out) <= 1) << i;
    }
}

TEST_F(SimGyroStep, TracesLinkingAndStepsOnlyWithDebug) {
    // The servo shares the receiver's name but not its type, so it is traced as examined while the
    // FOUND line is expected for the receiver. Both live outside the loop because the gyro stays
    // linked between the two passes.
    Source rx("receiver", "rx1"), sv("servo", "rx1");
    for (const char* debug : {"0", "1"}) {
        gyroWith({{"debug", debug}, {"input1Name", "rx1"}, {"input1Type", "receiver"}});
        // Capturing starts after gyroWith, so the counts cover only linking and one step, and a
        // new capture per pass starts from zero.
        pf::LogCapture log;
        gyro.findControllingPart(std::vector<ControlDataInterface*>{&sv, &rx});
        gyro.physicsStep(0.01f);
        const int lines = std::string(debug) == "1" ? 1 : 0;
        EXPECT_EQ(log.count("SimGyro: findControllingPart:  name=tail inputName,Type=rx1 receiver"), lines) << debug;
        EXPECT_EQ(log.count("cpart name=rx1 type=servo"), lines) << debug;
        EXPECT_EQ(log.count("FOUND cpart name=rx1 type=receiver"), lines) << debug;
        EXPECT_EQ(log.count("gyro tail input=0 output: "), lines) << debug;
        EXPECT_EQ(log.count(" Input: Found: rx1 receiver 1"), lines) << debug;
    }
}

// Nothing is started, linked or given a model here, so the step runs on constructor values. With
// heading hold off, an output of 0 shows that both the missing stick and the missing rate count as
// 0.
TEST(SimGyro, StepWithoutAModelSeesNoRotation) {
    SimGyro gyro("gyro", "g");
    gyro.gyroHeadingHoldGain = 0;
    gyro.physicsStep(0.01f);
    EXPECT_EQ(gyro.getControlData(1), 0.0f);
}

}  // namespace
}  // namespace rcsim

/*
 * Feeds contacts to the sensor through colided() and reads back the number of contacts in its
 * history through test(). Some calls of test() also push an empty sample, a pause, after counting,
 * so the order and number of calls matter.
 */
#include "contact/GroundSensor.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim {
namespace {

TEST(GroundSensor, FreshSensorCountsNothingThenPushesAPauseAtTheSecondCall) {
    GroundSensor sensor;
    sensor.init();
    sensor.colided();
    EXPECT_EQ(sensor.test(), 1);
    EXPECT_EQ(sensor.colPoints[0], 1.0f) << "no pause at the first call";
    EXPECT_EQ(sensor.test(), 1) << "counted before the pause";
    // The pause went in at entry 0 and moved the contact on to entry 1.
    EXPECT_EQ(sensor.colPoints[0], 0.0f);
    EXPECT_EQ(sensor.colPoints[1], 1.0f);
    EXPECT_EQ(sensor.tk, 20);

    GroundSensor fresh;
    fresh.init();
    EXPECT_EQ(fresh.test(), 0);
}

TEST(GroundSensor, PausesEveryTwentiethCallAfterTheSecond) {
    GroundSensor sensor;
    sensor.init();
    sensor.colided();
    std::vector<int> pauseCalls;
    // Pauses come at 2 + 20n, so 62 calls just reach the fourth.
    for (int call = 1; call <= 62; ++call) {
        sensor.colided();  // a contact each call: a pause shows as entry 0 = 0 after test()
        sensor.test();
        if (sensor.colPoints[0] == 0.0f) pauseCalls.push_back(call);
    }
    EXPECT_EQ(pauseCalls, (std::vector<int>{2, 22, 42, 62}));
}

TEST(GroundSensor, HistoryKeepsTheLastFiftySamples) {
    GroundSensor sensor;
    sensor.init();
    sensor.tk = 1000;  // no pauses in this run
    for (int i = 0; i < 70; ++i) sensor.colided();
    // Of 70 contacts the oldest 20 have dropped out.
    EXPECT_EQ(sensor.test(), GroundSensor::num);
    sensor.init();
    EXPECT_EQ(sensor.test(), 0);
}

}  // namespace
}  // namespace rcsim

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pf = rcsim::platform;

TEST(Log, CaptureSeesLinesBelowTheMinimumLevel) {
    pf::LogCapture capture;
    pf::Log::debug("trace line");
    pf::Log::error("failure line");
    EXPECT_EQ(capture.count("trace line"), 1);
    EXPECT_EQ(capture.count("failure line"), 1);
    EXPECT_TRUE(capture.contains("[error]"));
}

TEST(Log, LinesFromManyThreadsAreNeitherLostNorTorn) {
    pf::Log::setStderr(false);
    pf::LogCapture capture;
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < 200; ++i) pf::Log::debug("worker line complete");
        });
    writers.clear();
    pf::Log::setStderr(true);
    EXPECT_EQ(capture.count("worker line complete"), 800);
}

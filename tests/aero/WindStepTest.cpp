// The wind query of a physics step allocates nothing: every shipped setting,
// asked at many points over 1,000 steps. A test executable of its own, since
// it counts every allocation of the process.

#include "aero/Wind.h"

#include "support/AllocationCounter.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <new>

namespace rcsim {
namespace {

using test::allocationCount;
using test::countingAllocations;

std::filesystem::path resourcesDir() {
    return test::sourceRoot() / "resources";
}

TEST(WindStep, QueriesAndAdvancesAllocateNothing) {
    for (const char* setting : {"GustyDay4", "WindyDay4", "SummerDay4", "ConstantUp1"}) {
        auto wind = std::make_unique<Wind>();
        wind->resourcesRoot = resourcesDir();
        wind->windScriptName = setting;
        wind->loadFlag = 1;
        wind->calcWind(0.01f);
        ASSERT_NE(wind->ws, nullptr) << setting;
        wind->windDir = 30;
        float sum = 0;
        allocationCount = 0;
        countingAllocations = true;
        for (int step = 0; step < 1000; ++step) {
            for (int part = 0; part < 12; ++part)
                sum += wind->getWindVect({static_cast<float>(part * 7 - step), 2, static_cast<float>(step)}).y;
            wind->calcWind(0.01f);
        }
        countingAllocations = false;
        EXPECT_EQ(allocationCount.load(), 0) << setting;
        EXPECT_TRUE(std::isfinite(sum)) << setting;
    }
}

}  // namespace
}  // namespace rcsim

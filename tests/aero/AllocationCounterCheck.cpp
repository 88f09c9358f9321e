// The allocation counter of a counting test executable sees an allocation, so its zero counts mean
// something. Listed in every aero executable that counts.

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rcsim {
namespace {

TEST(AllocationCounter, SeesAnAllocation) {
    test::allocationCount = 0;
    test::countingAllocations = true;
    auto held = std::make_unique<std::string>(64, 'x');
    test::countingAllocations = false;
    EXPECT_GE(test::allocationCount.load(), 1);
}

}  // namespace
}  // namespace rcsim

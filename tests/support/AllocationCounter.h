#pragma once
// Counts the allocations of a test executable: a test executable that lists
// support/AllocationCounter.cpp among its sources has operator new replaced
// for the whole binary, and counts every allocation made while counting is on.

#include <atomic>

namespace rcsim::test {

extern std::atomic<bool> countingAllocations;
extern std::atomic<long> allocationCount;

}  // namespace rcsim::test

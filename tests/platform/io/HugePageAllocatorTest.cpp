/*
 * Runs pf::HugePageAllocator under std::vector with sizes on both sides of kLargeBytes, then asks
 * it directly for a size that cannot exist.
 */
#include "platform/io/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

TEST(HugePageAllocator, VectorsKeepTheirContentAcrossTheLargeBlockSize) {
    // Growing from heap blocks into mapped ones and back must move every element.
    std::vector<std::uint32_t, pf::HugePageAllocator<std::uint32_t>> values;
    const std::size_t large = pf::hugepages::kLargeBytes / sizeof(std::uint32_t);
    // Ends at three times kLargeBytes of data, so push_back reallocates across the threshold on
    // the way.
    for (std::uint32_t i = 0; i < 3 * large; ++i) values.push_back(i * 7u);
    for (std::uint32_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 7u) << i;
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.back(), 63u);
    const std::vector<std::uint32_t, pf::HugePageAllocator<std::uint32_t>> copy = values;
    // 0 to 9 add up to 45, each times 7.
    EXPECT_EQ(std::accumulate(copy.begin(), copy.end(), 0u), 7u * 45u);
}

TEST(HugePageAllocator, RefusesImpossibleSizes) {
    pf::HugePageAllocator<std::uint64_t> allocator;
    // 2^62 elements of 8 bytes are 2^65 bytes, which wraps to 0 in a 64-bit size.
    EXPECT_THROW((void)allocator.allocate(std::size_t{1} << 62), std::bad_array_new_length);
}

}  // namespace

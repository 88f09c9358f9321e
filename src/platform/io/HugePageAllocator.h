#pragma once
// Allocator for large arrays that are filled once and read soon after (the
// triangles of a big model file). Blocks of kLargeBytes or more are mapped
// with transparent huge pages asked for, so they fault in 2 MiB at a time
// rather than 4 KiB, which on virtual machines is the larger part of the cost
// of fresh memory; smaller blocks come from the ordinary heap. Without huge
// pages on the system the mapping simply uses ordinary ones.

#include <cstddef>
#include <limits>
#include <new>

namespace rcsim::platform {

namespace hugepages {
inline constexpr std::size_t kLargeBytes = std::size_t{2} << 20;
/// At least bytes, aligned for any object; throws std::bad_alloc.
void* allocate(std::size_t bytes);
/// Gives back what allocate(bytes) returned.
void release(void* block, std::size_t bytes) noexcept;
}  // namespace hugepages

template <class T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(hugepages::allocate(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept { hugepages::release(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;

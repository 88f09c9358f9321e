/*
 * Serves large blocks from anonymous memory mappings and small ones from the heap, choosing by
 * size alone in both allocate() and release(), so the caller has to hand back the byte count it
 * asked for.
 */
#include "platform/io/HugePageAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

namespace rcsim::platform::hugepages {

namespace {

std::size_t mappedBytes(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 2097153 bytes become 513 pages, or 2101248
    // bytes.
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes < kLargeBytes) return ::operator new(bytes);
    void* block = ::mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    ::madvise(block, mappedBytes(bytes), MADV_HUGEPAGE);  // a hint: ordinary pages where it is refused
    return block;
}

void release(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBytes) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mappedBytes(bytes));
}

}  // namespace rcsim::platform::hugepages

/*
 * Works out how many threads a run is worth and where its parts may be cut.
 */
#include "modelfiles/ParallelSection.h"

namespace rcsim {

unsigned ParallelSection::threadsFor(const pf::WorkerPool& pool, std::size_t count, std::size_t perThread) {
    const std::size_t wanted = perThread == 0 ? 1 : count / perThread;
    return static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, pool.size()));
}

const char* ParallelSection::lineStartFrom(const char* textBegin, const char* p, const char* end) {
    for (; p < end; ++p) {
        if (p == textBegin) return p;
        const char before = p[-1];
        // In "a\r\nb" the LF is no line start, so the scan goes on to b.
        if (before == '\n' || (before == '\r' && *p != '\n')) return p;
    }
    return end;
}

}  // namespace rcsim

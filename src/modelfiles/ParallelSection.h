#pragma once
// Reads a long run of like items of a text (the vertex lines or surface blocks
// of a model file) on several threads. The run is cut at line starts into parts
// of about equal size; each part is read from its first item on until the next
// item would begin at or after the next part's cut. Parts are kept from the
// first on while they join up: each starting where the one before stopped, none
// going past the number of items the file declares, none after one that met
// something other than an item. The caller reads whatever is left (the rest of
// a run longer than expected, or everything after a part that met an error or
// a cut inside an item) sequentially, which gives the exact values and errors.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/task/WorkerPool.h"

namespace rcsim {

template <class Output, class Allocator = std::allocator<Output>>
struct SectionPart {
    const char* start = nullptr;  ///< where its first item begins
    const char* limit = nullptr;  ///< no item of this part begins at or after it
    const char* stop = nullptr;   ///< where the item after its last one begins
    int lines = 0;                ///< lines taken by its items
    std::size_t items = 0;        ///< items read
    bool ended = false;           ///< stopped at something that is no item, an error or the text's end
    std::vector<Output, Allocator> output;  ///< what its items gave (any number each)
};

class ParallelSection {
public:
    static constexpr unsigned kPartsPerThread = 4;

    /// Threads of the pool worth using for count items when each should get at least perThread of them.
    static unsigned threadsFor(const pf::WorkerPool& pool, std::size_t count, std::size_t perThread);
    /// The first line start at or after p (a line ends at CR, LF or CR LF), or end.
    static const char* lineStartFrom(const char* textBegin, const char* p, const char* end);

    /// What the kept parts read: their items, where the next item begins and the lines they took.
    struct Joined {
        std::size_t items = 0;
        const char* stop = nullptr;
        int lines = 0;
    };

    /// Reads up to count items that begin at from, in `threads` parts (on the pool's threads) cut between from
    /// and expectedEnd.
    /// findStart(p) is the first place at or after p where an item can begin (the text's end for none);
    /// readPart(part) reads one part from part.start on and fills the rest of it, never throwing. Each part's
    /// output is reserved for outputsPerItem per item, as many items as its share of count or as fit in its
    /// bytes at shortestItem bytes each, whichever is fewer (count comes from the file). The kept parts'
    /// output is appended to out in order.
    template <class Output, class Allocator, class FindStart, class ReadPart>
    static Joined read(pf::WorkerPool& pool, const char* from, const char* expectedEnd, std::size_t count,
                       std::size_t outputsPerItem, std::size_t shortestItem, unsigned threads, FindStart findStart,
                       ReadPart readPart, std::vector<Output, Allocator>& out) {
        // More parts than threads, taken in turn, so that a slow thread holds up the run less.
        const std::size_t partCount = std::size_t{threads} * kPartsPerThread;
        std::vector<SectionPart<Output, Allocator>> parts(partCount);
        const auto span = static_cast<std::size_t>(std::max<std::ptrdiff_t>(expectedEnd - from, 0));
        for (std::size_t k = 0; k < partCount; ++k) {
            parts[k].start = k == 0 ? from : findStart(from + span * k / partCount);
        }
        for (std::size_t k = 0; k + 1 < partCount; ++k) parts[k].limit = parts[k + 1].start;
        parts[partCount - 1].limit = findStart(std::max(expectedEnd, parts[partCount - 1].start));
        std::atomic<std::size_t> next{0};
        pool.run(threads, [&](unsigned) {
            for (std::size_t k = next++; k < partCount; k = next++) {
                // Read into a part of this thread's own: neighbouring parts share cache lines.
                SectionPart<Output, Allocator> part;
                part.start = parts[k].start;
                part.limit = parts[k].limit;
                part.stop = part.start;
                const auto bytes = static_cast<std::size_t>(part.limit - part.start);
                try {
                    part.output.reserve(std::min(count / partCount, bytes / std::max<std::size_t>(shortestItem, 1)) *
                                            outputsPerItem + outputsPerItem);
                } catch (const std::bad_alloc&) {
                    part.ended = true;  // no room: this part and the rest are read one by one
                    parts[k] = std::move(part);
                    continue;
                }
                readPart(part);
                parts[k] = std::move(part);
            }
        });
        return join(parts, count, out);
    }

private:
    template <class Output, class Allocator>
    static Joined join(const std::vector<SectionPart<Output, Allocator>>& parts, std::size_t count,
                       std::vector<Output, Allocator>& out) {
        Joined joined;
        std::size_t used = 0;
        std::size_t outputs = 0;
        for (; used < parts.size(); ++used) {
            const SectionPart<Output, Allocator>& part = parts[used];
            if (used > 0 && (parts[used - 1].ended || part.start != parts[used - 1].stop)) break;
            if (joined.items + part.items > count) break;
            joined.items += part.items;
            joined.lines += part.lines;
            joined.stop = part.stop;
            outputs += part.output.size();
        }
        out.reserve(out.size() + outputs);
        for (std::size_t k = 0; k < used; ++k) out.insert(out.end(), parts[k].output.begin(), parts[k].output.end());
        return joined;
    }
};

}  // namespace rcsim

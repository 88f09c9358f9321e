/*
 * Hands numbered parts of a job to waiting threads and returns once they are done. run() publishes
 * the job and a count of open parts, then raises the round word of each helper it needs; serve()
 * wakes on the change, does its part and counts down. Runs must not overlap, as they share part_
 * and pending_.
 */
#include "platform/task/WorkerPool.h"

#include "platform/io/Log.h"

#include <algorithm>
#include <system_error>

namespace rcsim::platform {

WorkerPool::WorkerPool(unsigned threads) : threads_(std::max(threads, 1u)) {}

unsigned WorkerPool::machineThreads(unsigned maxThreads) {
    // hardware_concurrency() may return 0, which the lower bound turns into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(maxThreads, 1u));
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_release);
    for (const auto& helper : helpers_) {
        helper->round.fetch_add(1, std::memory_order_release);
        helper->round.notify_one();
    }
    // Done here because the helpers still use stopping_ and pending_, which are destroyed before
    // helpers_ is.
    helpers_.clear();  // joins
}

void WorkerPool::start() {
    started_ = true;
    helpers_.reserve(threads_ - 1);
    for (unsigned index = 1; index < threads_; ++index) {
        auto helper = std::make_unique<Helper>();
        try {
            helper->thread = std::jthread([this, raw = helper.get(), index] { serve(*raw, index); });
        } catch (const std::system_error& e) {
            Log::warning(std::string("worker pool: thread not started, parts run on fewer threads: ") + e.what());
            return;
        }
        helpers_.push_back(std::move(helper));
    }
}

void WorkerPool::run(unsigned count, const std::function<void(unsigned)>& part) {
    count = std::min(count, threads_);
    if (count == 0) return;
    if (count > 1 && !started_) start();
    // With 4 parts and one helper started, shared is 2: the helper gets part 1 and the caller runs
    // 0, 2 and 3.
    const unsigned shared = std::min(count, static_cast<unsigned>(helpers_.size()) + 1);
    part_ = &part;
    ++round_;
    // Relaxed is enough: the release store of round below publishes it together with part_.
    pending_.store(shared - 1, std::memory_order_relaxed);
    for (unsigned k = 1; k < shared; ++k) {
        helpers_[k - 1]->round.store(round_, std::memory_order_release);
        helpers_[k - 1]->round.notify_one();
    }
    part(0);
    for (unsigned k = shared; k < count; ++k) part(k);  // parts no thread was started for
    for (std::uint32_t left = pending_.load(std::memory_order_acquire); left != 0;
         left = pending_.load(std::memory_order_acquire)) {
        pending_.wait(left, std::memory_order_acquire);
    }
}

void WorkerPool::serve(Helper& helper, unsigned index) {
    std::uint32_t seen = 0;
    for (;;) {
        // Returns at once if the round was raised before the thread got here, so no wake-up is
        // lost.
        helper.round.wait(seen, std::memory_order_acquire);
        seen = helper.round.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        (*part_)(index);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
}

}  // namespace rcsim::platform

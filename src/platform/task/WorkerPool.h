#pragma once
// A few threads kept for splitting one piece of work (reading the parts of a
// large file) and waiting for all of it. Starting a thread costs far more than
// waking one, so a reader that loads many files keeps one pool. The threads
// start on the first run that needs them; where none can be started the
// calling thread does every part itself. Each thread has its own wake-up
// word, so a run wakes just the threads it needs, with no lock shared.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace rcsim::platform {

class WorkerPool {
public:
    /// A pool of up to `threads` threads in all, the caller's included (at least 1).
    explicit WorkerPool(unsigned threads);
    /// As many threads as the machine has cores, at most maxThreads.
    static unsigned machineThreads(unsigned maxThreads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    unsigned size() const { return threads_; }
    /// Runs part(k) for every k below count (at most size()): part 0 on the calling thread, the others on
    /// the pool's threads; returns when all are done. part must not throw. Not for several callers at once.
    void run(unsigned count, const std::function<void(unsigned)>& part);

private:
    struct Helper {
        std::atomic<std::uint32_t> round{0};  ///< raised to hand it a part (or to stop)
        std::jthread thread;
    };

    void start();
    void serve(Helper& helper, unsigned index);

    const unsigned threads_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    bool started_ = false;
    std::uint32_t round_ = 0;
    const std::function<void(unsigned)>* part_ = nullptr;  ///< written only while every helper is idle
    std::atomic<std::uint32_t> pending_{0};                ///< parts handed out and not yet done
    std::atomic<bool> stopping_{false};
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;

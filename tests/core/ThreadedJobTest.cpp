/*
 * Checks the life of a threaded job: starting, polling for the end, aborting, running again and
 * being destroyed. Two small jobs do the work, one that polls its flags and one that only
 * CancelWork can wake. The test body steers them through atomics and then compares what the
 * handlers and the thread recorded.
 */
#include "core/ThreadedJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// Works until released or aborted; counts its handlers.
class GateJob : public rcsim::ThreadedJob {
public:
    explicit GateJob(std::atomic<bool>* endedOutside = nullptr) : endedOutside_(endedOutside) {}
    // Joins while the members ThreadFunction uses still exist; a join in the base destructor would
    // come after they are gone.
    ~GateJob() override { joinThread(); }

    void ThreadFunction() override {
        ++runs;
        while (!release && !isAborted) std::this_thread::sleep_for(1ms);
        // Tells the two ways out of the loop apart: true if an abort was requested, false after a
        // plain release.
        stoppedByAbort = isAborted.load();
        if (endedOutside_ != nullptr) *endedOutside_ = true;
    }
    void OnStart() override { ++starts; }
    void OnFinish() override { ++finishes; }
    void OnAbort() override { ++aborts; }

    // Gives up silently after 5 s, so a stuck job shows up in the caller's next expectation
    // instead of hanging the test.
    void waitUntilDone() const {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!IsDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }

    std::atomic<bool> release{false};
    // Atomic because the worker thread writes it while a test may be polling it.
    std::atomic<int> runs{0};
    std::atomic<bool> stoppedByAbort{false};
    int starts = 0;
    int finishes = 0;
    int aborts = 0;

private:
    // Lives outside the job so that it can still be read after the job is destroyed; null when not
    // wanted.
    std::atomic<bool>* endedOutside_;
};

TEST(ThreadedJob, FinishIsFalseUntilTheWorkEndsThenTrueExactlyOnce) {
    GateJob job;
    EXPECT_FALSE(job.Finish());  // before Start
    job.Start();
    EXPECT_TRUE(job.IsRunning());
    EXPECT_FALSE(job.Finish());  // still working
    EXPECT_EQ(job.finishes, 0);
    job.release = true;
    job.waitUntilDone();
    EXPECT_TRUE(job.Finish());
    EXPECT_EQ(job.finishes, 1);
    EXPECT_FALSE(job.Finish());
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(job.finishes, 1);
}

TEST(ThreadedJob, StartWhileRunningStartsNothingMore) {
    GateJob job;
    job.Start();
    job.Start();
    job.release = true;
    job.waitUntilDone();
    EXPECT_TRUE(job.Finish());
    EXPECT_EQ(job.starts, 1);
    EXPECT_EQ(job.runs, 1);
}

// release stays true between the rounds, so each run ends at once and both counters must equal the
// round number.
TEST(ThreadedJob, AJobCanRunAgainAfterItFinished) {
    GateJob job;
    job.release = true;
    for (int run = 1; run <= 2; ++run) {
        job.Start();
        job.waitUntilDone();
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(job.runs, run);
        EXPECT_EQ(job.finishes, run);
    }
}

TEST(ThreadedJob, AbortStopsTheWorkCooperativelyAndSkipsTheFinishHandler) {
    GateJob job;
    job.Start();
    job.Abort();
    // Read with no wait in between, so Abort() must return only after the thread has left its
    // loop.
    EXPECT_TRUE(job.stoppedByAbort);
    EXPECT_EQ(job.aborts, 1);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_TRUE(job.IsDone());
    // An aborted job still reports its end through Finish(), but finishes stays 0.
    EXPECT_TRUE(job.Finish());
    EXPECT_EQ(job.finishes, 0);
}

/// Blocked in a wait that only CancelWork ends (as a transfer is), never checking isAborted itself.
class BlockedJob : public rcsim::ThreadedJob {
public:
    ~BlockedJob() override { joinThread(); }

    void ThreadFunction() override {
        started = true;
        // The 5 s limit lets the thread end even if CancelWork is never called, well beyond the 2
        // s the test allows for Abort().
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!woken && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }

    std::atomic<bool> started{false};
    std::atomic<bool> woken{false};

protected:
    void CancelWork() override { woken = true; }
};

TEST(ThreadedJob, AbortWakesBlockedWorkBeforeItWaitsForTheThread) {
    BlockedJob job;
    job.Start();
    while (!job.started) std::this_thread::sleep_for(1ms);
    // Timing starts only once the thread is inside its wait, so the abort really meets blocked
    // work.
    const auto start = std::chrono::steady_clock::now();
    job.Abort();
    EXPECT_TRUE(job.woken);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(job.IsRunning());
}

TEST(ThreadedJob, DestroyingARunningJobStopsAndJoinsItsThread) {
    std::atomic<bool> ended{false};
    auto job = std::make_unique<GateJob>(&ended);
    job->Start();
    while (job->runs == 0) std::this_thread::sleep_for(1ms);
    // release was never set, so destruction itself has to end the loop; ended is the thread's last
    // write and shows that it ran to its end.
    job.reset();
    EXPECT_TRUE(ended);
}

}  // namespace

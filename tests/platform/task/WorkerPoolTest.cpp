/*
 * Runs numbered parts of a job on a pool and counts how often each part ran. The calling thread
 * takes part 0, helpers take the rest, and run() returns only when all parts have finished. The
 * counters can therefore be read straight after it.
 */
#include "platform/task/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryPartOnceWithPartZeroOnTheCaller) {
    struct Row {
        unsigned threads;
        unsigned count;
        unsigned ran;  ///< parts expected to run
    };
    const std::vector<Row> rows = {
        {4, 4, 4},  // one part per thread
        {4, 2, 2},  // fewer parts than threads
        {4, 9, 4},  // more parts than threads: held to the pool's size
        {1, 3, 1},  // no helpers: the caller alone
        {3, 0, 0},  // nothing to do
    };
    for (const Row& row : rows) {
        pf::WorkerPool pool(row.threads);
        // More slots than the largest count, so a part beyond the expected range would show up in
        // a counter.
        std::vector<std::atomic<int>> runs(16);
        std::thread::id partZero;
        pool.run(row.count, [&](unsigned k) {
            ++runs[k];
            // A plain variable is enough: only part 0 writes it, and it is read after run()
            // returns.
            if (k == 0) partZero = std::this_thread::get_id();
        });
        for (unsigned k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(runs[k].load(), k < row.ran ? 1 : 0) << row.threads << " threads, part " << k;
        }
        if (row.ran > 0) {
            EXPECT_EQ(partZero, std::this_thread::get_id()) << row.threads << " threads";
        }
    }
}

TEST(WorkerPool, RoundAfterRoundNoPartIsLostOrRepeated) {
    pf::WorkerPool pool(6);
    std::vector<std::atomic<int>> runs(6);
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        const unsigned count = 1 + round % 6;  // each helper sits some rounds out
        pool.run(count, [&](unsigned k) { ++runs[k]; });
    }
    for (unsigned k = 0; k < runs.size(); ++k) {
        int expected = 0;
        // Part k runs in the rounds whose count exceeds k: part 0 in all 2000, part 5 only when
        // round % 6 is 5, which is 333 times.
        for (int round = 0; round < kRounds; ++round) expected += k < 1u + round % 6 ? 1 : 0;
        EXPECT_EQ(runs[k].load(), expected) << "part " << k;
    }
}

TEST(WorkerPool, WaitsForTheSlowestPart) {
    pf::WorkerPool pool(3);
    std::atomic<int> finished{0};
    pool.run(3, [&](unsigned k) {
        // The delay comes before the increment, so returning early would leave the total at 2.
        if (k == 2) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++finished;
    });
    EXPECT_EQ(finished.load(), 3);
}

TEST(WorkerPool, SizeFollowsTheMachineWithinItsLimit) {
    EXPECT_EQ(pf::WorkerPool(0).size(), 1u);  // at least the caller
    const unsigned machine = pf::WorkerPool::machineThreads(64);
    EXPECT_GE(machine, 1u);
    EXPECT_LE(pf::WorkerPool::machineThreads(2), 2u);
}

}  // namespace

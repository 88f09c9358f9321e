/*
 * Checks when awaiting coroutines resume, in exact frame numbers. A task starts at once and runs
 * to its first suspension; engine frames then drive it through nextFrame, waitSeconds, waitUntil,
 * awaitPoll or a nested task. The coroutines store the frame count at which they resumed, and the
 * tests compare it with the expected one. A headless engine gives fixed frame times, so these
 * numbers repeat.
 */
#include "platform/task/Task.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace pf = rcsim::platform;

namespace {

struct Owner : pf::Cloneable<Owner> {};

/// A headless engine with one component to own tasks.
struct TaskFixture {
    pf::Engine engine;
    // Declared after the engine because its initializer uses it; members are initialized in
    // declaration order.
    Owner& owner = engine.createNode("owner").addComponent<Owner>();
    TaskFixture() { engine.setHeadless(true); }
    std::int64_t frame() const { return engine.time().frameCount(); }
};

pf::Task countFrames(int* count) {
    for (;;) {
        co_await pf::nextFrame();
        ++*count;
    }
}

// Leaves the caller's start value untouched while the wait lasts, which is how a wait that never
// ends is recognised.
pf::Task recordAfterSeconds(float seconds, const pf::Engine* engine, std::int64_t* resumedAt) {
    co_await pf::waitSeconds(seconds);
    *resumedAt = engine->time().frameCount();
}

struct FakeRequest {
    bool done = false;
    // Mutable so that the const isDone() can count how often it is asked.
    mutable int polls = 0;
    bool isDone() const {
        ++polls;
        return done;
    }
};

// The awaiter refers to the caller's request, which must stay alive until the wait ends.
pf::Task pollByReference(const FakeRequest* request, const pf::Engine* engine, std::int64_t* resumedAt) {
    co_await pf::awaitPoll(*request);
    *resumedAt = engine->time().frameCount();
}

// Moves its share of the request into the awaiter, so the wait itself keeps the request alive.
pf::Task pollShared(std::shared_ptr<FakeRequest> request, const pf::Engine* engine, std::int64_t* resumedAt) {
    co_await pf::awaitPoll(std::move(request));
    *resumedAt = engine->time().frameCount();
}

}  // namespace

TEST(Task, NextFrameResumesOncePerFrameFromTheFrameAfterItsStart) {
    struct Starter : pf::Cloneable<Starter> {
        int* count = nullptr;
        void update() override {
            // The frame check starts the task once; without it every update would start another
            // counter.
            if (engine().time().frameCount() == 1) startTask(countFrames(count));
        }
    };
    struct Row {
        const char* what;
        bool startInFirstUpdate;
        int frames;
        int expectedCount;
    };
    const std::vector<Row> rows = {
        {"no frame yet", false, 0, 0},
        {"started before the loop", false, 1, 1},
        {"five frames", false, 5, 5},
        // Started in frame 1's update: the same frame's task pass does not resume it.
        {"started in update", true, 1, 0},
        {"started in update, five frames", true, 5, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TaskFixture fixture;
        int count = 0;
        if (row.startInFirstUpdate)
            fixture.owner.node().addComponent<Starter>().count = &count;
        else
            fixture.owner.startTask(countFrames(&count));
        // A task started before the loop is resumed in each frame, so 5 frames count 5. One
        // started during frame 1 first resumes in frame 2, so it counts 4.
        fixture.engine.runFrames(row.frames);
        EXPECT_EQ(count, row.expectedCount);
    }
}

TEST(Task, WaitSecondsCountsScaledTime) {
    constexpr std::int64_t kNever = -1;
    struct Row {
        const char* what;
        float timeScale;
        float seconds;  // s
        std::int64_t expectedFrame;
    };
    // Headless frames are 1/60 s; the task starts before frame 1.
    const std::vector<Row> rows = {
        {"real time", 1.0f, 0.1f, 6},
        {"double speed", 2.0f, 0.1f, 3},
        {"half speed", 0.5f, 0.1f, 12},
        {"zero waits one frame", 1.0f, 0.0f, 1},
        {"negative waits one frame", 1.0f, -1.0f, 1},
        {"frozen time never ends the wait", 0.0f, 0.1f, kNever},
        {"infinity never ends", 1.0f, std::numeric_limits<float>::infinity(), kNever},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TaskFixture fixture;
        // Each frame advances scaled time by timeScale / 60 s. At double speed 0.1 s takes 3
        // frames, at half speed 12.
        fixture.engine.time().setTimeScale(row.timeScale);
        std::int64_t resumedAt = kNever;
        fixture.owner.startTask(recordAfterSeconds(row.seconds, &fixture.engine, &resumedAt));
        // Sixty frames is well past the longest finite wait of 12, so a task still waiting here
        // counts as never resumed.
        fixture.engine.runFrames(60);
        EXPECT_EQ(resumedAt, row.expectedFrame);
    }
}

TEST(Task, AwaitPollResumesInTheFirstFrameThatFindsItDone) {
    TaskFixture fixture;
    FakeRequest request;
    std::int64_t resumedAt = -1;
    fixture.owner.startTask(pollByReference(&request, &fixture.engine, &resumedAt));
    fixture.engine.runFrames(3);
    EXPECT_EQ(resumedAt, -1);
    EXPECT_EQ(request.polls, 4);  // once at the co_await, then once per frame
    request.done = true;
    fixture.engine.runFrames(2);
    // The request became done after frame 3, so frame 4 is the first to find it.
    EXPECT_EQ(resumedAt, 4);
    // One more poll in frame 4 and none in frame 5, because the wait is over.
    EXPECT_EQ(request.polls, 5);
}

TEST(Task, AwaitPollOfADoneRequestDoesNotSuspend) {
    TaskFixture fixture;
    FakeRequest request;
    request.done = true;
    std::int64_t resumedAt = -1;
    fixture.owner.startTask(pollByReference(&request, &fixture.engine, &resumedAt));
    // The frame count is still 0, as no frame has run.
    EXPECT_EQ(resumedAt, 0);  // ran to the end inside startTask, before any frame
}

TEST(Task, AwaitPollSharedKeepsTheRequestAliveUntilTheWaitEnds) {
    TaskFixture fixture;
    auto request = std::make_shared<FakeRequest>();
    // The shared pointer is moved into the task below, so the test keeps a raw pointer to finish
    // the request and a weak one to watch its lifetime.
    FakeRequest* raw = request.get();
    const std::weak_ptr<FakeRequest> watch = request;
    std::int64_t resumedAt = -1;
    fixture.owner.startTask(pollShared(std::move(request), &fixture.engine, &resumedAt));
    fixture.engine.runFrames(2);
    ASSERT_FALSE(watch.expired());
    raw->done = true;
    fixture.engine.runFrame();
    EXPECT_EQ(resumedAt, 3);
    // The task ended in frame 3 and released the last reference.
    EXPECT_TRUE(watch.expired());
}

TEST(Task, WaitUntilPollsTheConditionEachFrame) {
    TaskFixture fixture;
    int frameCounter = 0;
    bool resumed = false;
    fixture.owner.startTask([](const int* counter, bool* flag) -> pf::Task {
        co_await pf::waitUntil([counter] { return *counter >= 3; });
        *flag = true;
    }(&frameCounter, &resumed));
    for (int frame = 1; frame <= 3; ++frame) {
        // Set before the frame runs, so the condition first holds during frame 3. The check below
        // confirms that the task has not resumed earlier.
        frameCounter = frame;
        EXPECT_FALSE(resumed);
        fixture.engine.runFrame();
    }
    EXPECT_TRUE(resumed);
}

// --- nested tasks ----------------------------------------------------------------------------

namespace {

pf::Task childWaitsTwoFrames(std::vector<std::string>* trace) {
    trace->push_back("child begins");
    co_await pf::nextFrame();
    co_await pf::nextFrame();
    trace->push_back("child ends");
}

pf::Task childThrows() {
    co_await pf::nextFrame();
    throw std::runtime_error("child failed");
}

// Awaits one child that returns and one that throws, and notes the frame in which it continues
// each time.
pf::Task parentAwaits(std::vector<std::string>* trace, const pf::Engine* engine) {
    trace->push_back("parent begins");
    co_await childWaitsTwoFrames(trace);
    trace->push_back("parent resumes in frame " + std::to_string(engine->time().frameCount()));
    // An exception leaving the child is rethrown at this co_await, so an ordinary catch handles it
    // and the parent carries on.
    try {
        co_await childThrows();
    } catch (const std::runtime_error& error) {
        trace->push_back(std::string("parent caught ") + error.what());
    }
    co_await pf::nextFrame();
    trace->push_back("parent ends in frame " + std::to_string(engine->time().frameCount()));
}

}  // namespace

TEST(Task, NestedTasksRunInsideTheirParentAndPassExceptionsUp) {
    TaskFixture fixture;
    std::vector<std::string> trace;
    const pf::TaskId id = fixture.owner.startTask(parentAwaits(&trace, &fixture.engine));
    // Before any frame, startTask() has already run the parent and gone on into the child, up to
    // the child's first wait.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins"}));
    // The first child ends in frame 2 and the parent continues in that same frame, starting the
    // second child. That one throws in frame 3, and the parent's own wait ends in frame 4.
    fixture.engine.runFrames(5);
    const std::vector<std::string> expected = {
        "parent begins",
        "child begins",
        "child ends",
        "parent resumes in frame 2",
        "parent caught child failed",  // frame 3
        "parent ends in frame 4",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(fixture.engine.tasks().isRunning(id));
}

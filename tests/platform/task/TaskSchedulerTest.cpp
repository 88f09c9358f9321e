/*
 * Runs coroutine tasks owned by a component and checks what ends them: the owner's destruction, a
 * stop call, or an exception. startTask() runs a task up to its first suspension, and each later
 * engine frame resumes the ones that are due. The tests observe this from outside, through
 * counters and flags that the coroutines write by pointer, and through the scheduler's isRunning()
 * and count(). These variables must therefore outlive the frames that run.
 */
#include "platform/task/TaskScheduler.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace pf = rcsim::platform;

namespace {

// An empty component, enough to start and own tasks.
struct Owner : pf::Cloneable<Owner> {};

/// Sets its flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Never returns, so its guard can fire only when the suspended frame is destroyed from outside.
pf::Task nestedCounter(int* count, bool* childFrameDestroyed) {
    FrameGuard guard{childFrameDestroyed};
    for (;;) {
        co_await pf::nextFrame();
        ++*count;
    }
}

// Waits forever on its child. Two guards show whether ending the outer task also destroys the
// nested coroutine's frame.
pf::Task guardedCounter(int* count, bool* frameDestroyed, bool* childFrameDestroyed) {
    FrameGuard guard{frameDestroyed};
    co_await nestedCounter(count, childFrameDestroyed);
}

}  // namespace

TEST(TaskScheduler, TasksEndWithTheirOwnerButNotWhenItIsDisabled) {
    enum class Action { DestroyOwnerNow, DestroyOwnerNodeDeferred, DisableOwner, DeactivateNode, StopAll };
    struct Row {
        const char* what;
        Action action;
        // Counted without the one resume that happens before the action.
        int expectedResumes;  // in the 3 frames after the action
        bool expectedFramesDestroyed;
    };
    const std::vector<Row> rows = {
        {"owner destroyed now", Action::DestroyOwnerNow, 0, true},
        // The deferred destroy happens after the first frame's task pass.
        {"owner node destroyed at end of frame", Action::DestroyOwnerNodeDeferred, 1, true},
        {"owner disabled keeps running", Action::DisableOwner, 3, false},
        {"owner node inactive keeps running", Action::DeactivateNode, 3, false},
        {"stopAllTasks", Action::StopAll, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        engine.setHeadless(true);
        Owner& owner = engine.createNode("owner").addComponent<Owner>();
        int count = 0;
        bool frameDestroyed = false;
        bool childFrameDestroyed = false;
        const pf::TaskId id = owner.startTask(guardedCounter(&count, &frameDestroyed, &childFrameDestroyed));
        engine.runFrame();
        // The first frame proves the task was running before the action; otherwise zero resumes
        // later would prove nothing.
        ASSERT_EQ(count, 1);
        switch (row.action) {
            case Action::DestroyOwnerNow:
                engine.destroyImmediate(owner);
                break;
            case Action::DestroyOwnerNodeDeferred:
                engine.destroy(owner.node());
                break;
            case Action::DisableOwner:
                owner.setEnabled(false);
                break;
            case Action::DeactivateNode:
                owner.node().setActive(false);
                break;
            case Action::StopAll:
                owner.stopAllTasks();
                break;
        }
        engine.runFrames(3);
        // The subtraction removes the resume from before the action. For the deferred destroy,
        // count goes from 1 to 2 in the next frame and then stays, giving 1.
        EXPECT_EQ(count - 1, row.expectedResumes);
        EXPECT_EQ(frameDestroyed, row.expectedFramesDestroyed);
        EXPECT_EQ(childFrameDestroyed, row.expectedFramesDestroyed);
        // A task is running exactly as long as its frames exist.
        EXPECT_EQ(engine.tasks().isRunning(id), !row.expectedFramesDestroyed);
    }
}

TEST(TaskScheduler, StopEndsOneTaskAndAStoppedTaskNeverResumes) {
    pf::Engine engine;
    engine.setHeadless(true);
    Owner& owner = engine.createNode("owner").addComponent<Owner>();
    int stopped = 0;
    int kept = 0;
    // The counter is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while captures would live in the temporary lambda, which is gone before the first
    // resume.
    const pf::TaskId stoppedId = owner.startTask([](int* count) -> pf::Task {
        for (;;) {
            co_await pf::nextFrame();
            ++*count;
        }
    }(&stopped));
    const pf::TaskId keptId = owner.startTask([](int* count) -> pf::Task {
        for (;;) {
            co_await pf::nextFrame();
            ++*count;
        }
    }(&kept));
    EXPECT_EQ(engine.tasks().count(), 2u);
    EXPECT_TRUE(owner.stopTask(stoppedId));
    // Stopping the same id again returns false, as that task has already ended.
    EXPECT_FALSE(owner.stopTask(stoppedId));
    engine.runFrames(2);
    // The task was suspended at its first wait when it was stopped, so its increment is never
    // reached.
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(kept, 2);
    EXPECT_TRUE(engine.tasks().isRunning(keptId));
    EXPECT_EQ(engine.tasks().count(), 1u);
}

TEST(TaskScheduler, TaskStoppingItselfEndsAtItsNextSuspension) {
    pf::Engine engine;
    engine.setHeadless(true);
    Owner& owner = engine.createNode("owner").addComponent<Owner>();
    // Filled only when startTask() returns. The task reads it after its first wait, by which time
    // the id is set.
    std::optional<pf::TaskId> self;
    bool beforeSuspension = false;
    bool afterSuspension = false;
    self = owner.startTask(
        [](pf::TaskScheduler* tasks, const std::optional<pf::TaskId>* id, bool* before, bool* after) -> pf::Task {
            co_await pf::nextFrame();
            // stop() does not cut off the code that is running: the next statement still executes,
            // and the task ends at the co_await after it.
            tasks->stop(**id);
            *before = true;
            co_await pf::nextFrame();
            *after = true;
        }(&engine.tasks(), &self, &beforeSuspension, &afterSuspension));
    engine.runFrames(3);
    EXPECT_TRUE(beforeSuspension);
    EXPECT_FALSE(afterSuspension);
    EXPECT_FALSE(engine.tasks().isRunning(*self));
}

TEST(TaskScheduler, ExceptionEndsTheTaskAndIsLoggedOncePerOwner) {
    pf::Engine engine;
    engine.setHeadless(true);
    Owner& owner = engine.createNode("thrower").addComponent<Owner>();
    // Throws in the frame whose number equals the argument, so the first two tasks fail in frames
    // 1 and 2.
    auto failing = [](int frames) -> pf::Task {
        for (int i = 0; i < frames; ++i) co_await pf::nextFrame();
        throw std::runtime_error("task broke");
    };
    pf::LogCapture log;
    const pf::TaskId first = owner.startTask(failing(1));
    const pf::TaskId second = owner.startTask(failing(2));
    // A throwing condition ends its task the same way.
    const pf::TaskId third = owner.startTask([]() -> pf::Task {
        co_await pf::nextFrame();
        co_await pf::waitUntil([]() -> bool { throw std::runtime_error("condition broke"); });
    }());
    engine.runFrames(4);
    EXPECT_FALSE(engine.tasks().isRunning(first));
    EXPECT_FALSE(engine.tasks().isRunning(second));
    EXPECT_FALSE(engine.tasks().isRunning(third));
    EXPECT_EQ(engine.tasks().count(), 0u);
    // Both tasks threw this message, but the second was not logged again.
    EXPECT_EQ(log.count("task broke"), 1);
    EXPECT_EQ(log.count("condition broke"), 0);  // the same owner and hook: already logged
    EXPECT_TRUE(log.contains("on node 'thrower'"));
}

// Starting a task from onDestroy() must be refused, as its owner is going away and could not end
// it later.
TEST(TaskScheduler, RemovedComponentCannotStartTasks) {
    struct StartsInDestroy : pf::Cloneable<StartsInDestroy> {
        pf::TaskId* report = nullptr;
        void onDestroy() override {
            *report = startTask([]() -> pf::Task { co_await pf::nextFrame(); }());
        }
    };
    pf::Engine engine;
    // Starts with a non-default id, so an invalid id afterwards shows that the refused startTask()
    // call overwrote it.
    pf::TaskId fromDestroy{99};
    auto& component = engine.createNode("n").addComponent<StartsInDestroy>();
    component.report = &fromDestroy;
    pf::LogCapture log;
    engine.destroyImmediate(component);
    EXPECT_FALSE(fromDestroy.valid());
    EXPECT_EQ(engine.tasks().count(), 0u);
    EXPECT_TRUE(log.contains("task not started"));
}

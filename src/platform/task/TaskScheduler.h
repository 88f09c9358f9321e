#pragma once
// Runs the coroutine tasks of an engine (owned by it: engine.tasks()). A task
// belongs to a component; destroying the component cancels its tasks (their
// frames are destroyed, never resumed again). Disabling the component does not
// pause them. The engine sets the clock at the start of each frame and calls
// resumeDue() in the frame's task pass.
//
// This library knows components only by reference (no dependency on scene).

#include "platform/task/Task.h"
#include "platform/task/TaskId.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace rcsim::platform {

class Component;

class TaskScheduler {
public:
    /// Receives the exception that ended a task; the engine logs it once per component.
    using ErrorHandler = std::function<void(Component& owner, std::exception_ptr error)>;

    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs task at once up to its first suspension and keeps it until it ends. An invalid task gives
    /// an invalid id.
    TaskId start(Component& owner, Task task);
    /// Cancels the task; false when it is not running (finished, stopped, unknown). A task stopping
    /// itself is cancelled at its next suspension.
    bool stop(TaskId id);
    /// Cancels every task of owner.
    void stopAll(const Component& owner);
    /// Cancels every task.
    void clear();

    bool isRunning(TaskId id) const;
    /// Number of running tasks.
    std::size_t count() const;

    /// Frame number and scaled time (s) that waits are measured against.
    void setClock(std::int64_t frame, double time);
    std::int64_t frame() const { return frame_; }
    double now() const { return now_; }  ///< s

    /// Resumes every task whose wait is over (tasks started during the pass wait for the next one).
    void resumeDue();

    void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

private:
    struct Entry {
        TaskId id;
        Component* owner = nullptr;
        Task::Handle root;  ///< null once the task has ended or been cancelled
        std::unique_ptr<detail::TaskChain> chain;
        bool running = false;
        bool cancelRequested = false;
    };

    bool isDue(Entry& entry);
    void resume(std::size_t index);
    void finish(Entry& entry);
    void cancel(Entry& entry);
    void fail(Entry& entry, std::exception_ptr error);
    void compact();
    Entry* findEntry(TaskId id);
    const Entry* findEntry(TaskId id) const;

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    std::int64_t frame_ = 0;
    double now_ = 0.0;
    int depth_ = 0;  ///< nesting of start/resumeDue calls; entries are compacted at depth 0
    ErrorHandler errorHandler_;
};

}  // namespace rcsim::platform

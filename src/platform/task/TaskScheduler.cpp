/*
 * Keeps one entry for each started coroutine chain and resumes its innermost coroutine when its
 * wait is over. start() runs the first stretch at once; later ones come from resumeDue(), which
 * measures waits against the last setClock(). Tasks may start or stop tasks while running, so an
 * ended entry just loses its root handle and is erased by compact() when no resume or pass is on
 * the stack. Until then indices stay valid, but references into entries_ may not.
 */
#include "platform/task/TaskScheduler.h"

#include "platform/io/Log.h"

#include <algorithm>
#include <string>

namespace rcsim::platform {

namespace {

// Rounding slack when comparing accumulated frame times with a wait's end (s).
constexpr double kTimeSlack = 1e-6;

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TaskScheduler::~TaskScheduler() {
    clear();
}

TaskId TaskScheduler::start(Component& owner, Task task) {
    const Task::Handle root = task.release();
    if (!root) {
        Log::warning("TaskScheduler: an empty task was not started");
        return {};
    }
    Entry entry;
    entry.id = TaskId{nextId_++};
    entry.owner = &owner;
    entry.root = root;
    entry.chain = std::make_unique<detail::TaskChain>();
    entry.chain->scheduler = this;
    entry.chain->leaf = root;
    root.promise().chain = entry.chain.get();
    // Kept apart from the entry, which may already be erased when resume() returns if the task ran
    // to its end.
    const TaskId id = entry.id;
    entries_.push_back(std::move(entry));
    resume(entries_.size() - 1);
    return id;
}

bool TaskScheduler::stop(TaskId id) {
    Entry* entry = findEntry(id);
    if (entry == nullptr || entry->cancelRequested) return false;
    cancel(*entry);
    return true;
}

void TaskScheduler::stopAll(const Component& owner) {
    for (Entry& entry : entries_)
        if (entry.owner == &owner && entry.root) cancel(entry);
}

void TaskScheduler::clear() {
    for (Entry& entry : entries_)
        if (entry.root) cancel(entry);
    compact();
}

bool TaskScheduler::isRunning(TaskId id) const {
    const Entry* entry = findEntry(id);
    return entry != nullptr && !entry->cancelRequested;
}

std::size_t TaskScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.root && !entry.cancelRequested; }));
}

void TaskScheduler::setClock(std::int64_t frame, double time) {
    frame_ = frame;
    now_ = time;
}

void TaskScheduler::resumeDue() {
    // Holds off compact() in the nested resume() calls, which would shift the indices of this
    // loop.
    ++depth_;
    // Tasks started during the pass suspended in this frame, so they are not due; skip them outright.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries_[i].root || entries_[i].running || !isDue(entries_[i])) continue;
        resume(i);
    }
    --depth_;
    compact();
}

bool TaskScheduler::isDue(Entry& entry) {
    const detail::TaskWait& wait = entry.chain->wait;
    // A chain suspended in frame 7 is not due before frame 8, whatever it waits for.
    if (frame_ <= wait.frame) return false;
    switch (wait.kind) {
        case detail::TaskWait::Kind::None:
        case detail::TaskWait::Kind::NextFrame:
            return true;
        case detail::TaskWait::Kind::Seconds:
            // With until at 0.5, a clock of 0.4999995 is already due, so a rounding error does not
            // cost a frame.
            return now_ + kTimeSlack >= wait.until;
        case detail::TaskWait::Kind::Condition:
            try {
                return !wait.condition || wait.condition();
            } catch (...) {
                fail(entry, std::current_exception());
                return false;
            }
    }
    return false;
}

void TaskScheduler::resume(std::size_t index) {
    ++depth_;
    Entry& entry = entries_[index];
    entry.running = true;
    const std::coroutine_handle<> leaf = entry.chain->leaf;
    // Cleared before resuming, since the coroutine may store its next wait during the call.
    entry.chain->wait = {};
    leaf.resume();
    // Tasks started by this one may have grown entries_: look the entry up again.
    Entry& resumed = entries_[index];
    resumed.running = false;
    // The root is asked, not the leaf: a nested task that ends passes control to its parent within
    // the same resume.
    if (resumed.root.done())
        finish(resumed);
    else if (resumed.cancelRequested)
        cancel(resumed);
    --depth_;
    compact();
}

void TaskScheduler::finish(Entry& entry) {
    // Copied out first, because the promise is destroyed with the frame.
    const std::exception_ptr error = entry.root.promise().exception;
    entry.root.destroy();
    entry.root = {};
    if (error) fail(entry, error);
}

void TaskScheduler::cancel(Entry& entry) {
    // A chain that is executing cannot be destroyed, so the request is left for resume() to carry
    // out once the task suspends.
    if (entry.running) {
        entry.cancelRequested = true;
        return;
    }
    if (entry.root) entry.root.destroy();
    entry.root = {};
}

void TaskScheduler::fail(Entry& entry, std::exception_ptr error) {
    // The entry is ended before the handler is told. Coming from finish(), the root is already
    // null and this does nothing.
    cancel(entry);
    if (errorHandler_)
        errorHandler_(*entry.owner, error);
    else
        Log::error("task ended by an exception: " + describe(error));
}

void TaskScheduler::compact() {
    if (depth_ != 0) return;
    std::erase_if(entries_, [](const Entry& entry) { return !entry.root; });
}

TaskScheduler::Entry* TaskScheduler::findEntry(TaskId id) {
    for (Entry& entry : entries_)
        if (entry.id == id && entry.root) return &entry;
    return nullptr;
}

const TaskScheduler::Entry* TaskScheduler::findEntry(TaskId id) const {
    for (const Entry& entry : entries_)
        if (entry.id == id && entry.root) return &entry;
    return nullptr;
}

}  // namespace rcsim::platform

/*
 * Moves control between the coroutines of one task chain and records what the chain waits for.
 * Awaiting a nested task hands control to the child, whose end hands it back to the parent; a wait
 * instead parks its coroutine as the chain's leaf, for the scheduler to resume. A chain must
 * therefore be attached before the first wait suspends.
 */
#include "platform/task/Task.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"
#include "platform/task/TaskScheduler.h"

#include <cmath>

namespace rcsim::platform {

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    // An outermost task has no parent, so control returns to the scheduler here; the frame stays
    // for done() and the exception to be read.
    if (!promise.continuation) return std::noop_coroutine();
    if (promise.chain != nullptr) promise.chain->leaf = promise.continuation;
    return promise.continuation;
}

std::coroutine_handle<> Task::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& child = child_.promise();
    // The child joins its parent's chain before it runs, because its own waits find the scheduler
    // through it.
    child.chain = parent.promise().chain;
    child.continuation = parent;
    if (child.chain != nullptr) child.chain->leaf = child_;
    return child_;
}

void Task::NestedAwaiter::await_resume() const {
    if (child_ && child_.promise().exception) std::rethrow_exception(child_.promise().exception);
}

namespace detail {

bool WaitAwaiter::await_ready() const {
    if (wait_.kind != TaskWait::Kind::Condition) return false;
    return !wait_.condition || wait_.condition();
}

void WaitAwaiter::await_suspend(Task::Handle waiting) {
    TaskChain* chain = waiting.promise().chain;
    RCSIM_ASSERT(chain != nullptr && chain->scheduler != nullptr);
    chain->leaf = waiting;
    chain->wait = std::move(wait_);
    // The frame number keeps the chain from resuming in the frame it suspended in, even for a wait
    // of zero seconds.
    chain->wait.frame = chain->scheduler->frame();
    if (chain->wait.kind == TaskWait::Kind::Seconds) chain->wait.until = chain->scheduler->now() + seconds_;
}

}  // namespace detail

namespace {

detail::TaskWait waitOf(detail::TaskWait::Kind kind, std::function<bool()> condition = {}) {
    detail::TaskWait wait;
    wait.kind = kind;
    wait.condition = std::move(condition);
    return wait;
}

}  // namespace

detail::WaitAwaiter nextFrame() {
    return detail::WaitAwaiter(waitOf(detail::TaskWait::Kind::NextFrame));
}

detail::WaitAwaiter waitSeconds(float seconds) {
    // A NaN deadline would compare false for good, and the task would never resume.
    if (std::isnan(seconds)) {
        Log::warning("waitSeconds: NaN seconds, waiting one frame");
        return nextFrame();
    }
    return detail::WaitAwaiter(waitOf(detail::TaskWait::Kind::Seconds), seconds);
}

detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    if (!condition) Log::warning("waitUntil: empty condition, not waiting");
    return detail::WaitAwaiter(waitOf(detail::TaskWait::Kind::Condition, std::move(condition)));
}

}  // namespace rcsim::platform

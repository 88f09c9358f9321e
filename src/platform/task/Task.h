#pragma once
// C++20 coroutine run by the frame loop. A component starts one with
// startTask(routine()); it runs at once up to its first co_await and is then
// resumed by the scheduler in the frame's task pass. Awaitables:
//   co_await nextFrame();          // the next frame's task pass
//   co_await waitSeconds(s);       // scaled time; frozen while the time scale is 0
//   co_await waitUntil(pred);      // pred() polled once per frame
//   co_await awaitPoll(request);   // request.isDone() polled once per frame
//   co_await otherRoutine();       // nested task, runs inside this one
// Every wait that is not already satisfied lasts at least until the next
// frame. An exception that leaves the outermost task is logged and ends it; one
// that leaves a nested task is rethrown at the co_await in its parent.
// Destroying a Task (or cancelling the outermost one) destroys the whole chain
// of frames without resuming it.

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace rcsim::platform {

class TaskScheduler;

namespace detail {

/// What a suspended task chain waits for.
struct TaskWait {
    enum class Kind : std::uint8_t { None, NextFrame, Seconds, Condition };
    Kind kind = Kind::None;
    std::int64_t frame = 0;  ///< frame in which the chain suspended
    double until = 0.0;      ///< s of scaled time, for Seconds
    std::function<bool()> condition;
};

/// State shared by an outermost task and the nested tasks it awaits.
struct TaskChain {
    TaskScheduler* scheduler = nullptr;
    std::coroutine_handle<> leaf;  ///< innermost coroutine, resumed next
    TaskWait wait;
};

class WaitAwaiter;

}  // namespace detail

class Task {
public:
    struct promise_type;
    class NestedAwaiter;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::TaskChain* chain = nullptr;
        std::coroutine_handle<> continuation;  ///< parent awaiting this task, if nested
        std::exception_ptr exception;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        // Only the scheduler's awaitables and nested tasks may be awaited: a foreign awaitable would
        // suspend the task where the scheduler cannot see it.
        template <class Awaitable>
        requires std::same_as<std::remove_cvref_t<Awaitable>, detail::WaitAwaiter> Awaitable &&
            await_transform(Awaitable&& awaitable)
        const noexcept { return std::forward<Awaitable>(awaitable); }
        NestedAwaiter await_transform(const Task& nested) const noexcept;
    };

    /// Awaiting a nested task starts it; the parent continues when it finishes.
    class NestedAwaiter {
    public:
        explicit NestedAwaiter(Handle child) : child_(child) {}
        bool await_ready() const noexcept { return !child_ || child_.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;

    private:
        Handle child_;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    /// False for a default-constructed or moved-from task.
    bool valid() const { return static_cast<bool>(handle_); }

    NestedAwaiter operator co_await() const noexcept { return NestedAwaiter(handle_); }

private:
    friend class TaskScheduler;
    explicit Task(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

inline Task::NestedAwaiter Task::promise_type::await_transform(const Task& nested) const noexcept {
    return nested.operator co_await();
}

namespace detail {

class WaitAwaiter {
public:
    explicit WaitAwaiter(TaskWait wait, float seconds = 0.0f) : wait_(std::move(wait)), seconds_(seconds) {}
    bool await_ready() const;
    void await_suspend(Task::Handle waiting);
    void await_resume() const noexcept {}

private:
    TaskWait wait_;
    float seconds_;  ///< s, for Seconds
};

}  // namespace detail

/// Resumes in the next frame's task pass.
detail::WaitAwaiter nextFrame();
/// Resumes in the first task pass at least `seconds` (scaled, s) later, and no earlier than the next
/// frame. NaN waits one frame (with a warning); +infinity waits until the task is cancelled.
detail::WaitAwaiter waitSeconds(float seconds);
/// Resumes in the first task pass in which condition() is true (checked at once, then once per frame).
detail::WaitAwaiter waitUntil(std::function<bool()> condition);

/// Resumes once operation.isDone() is true (checked at once, then once per frame). The operation is
/// held by reference: it must outlive the wait (a local of the awaiting task does).
template <class T>
detail::WaitAwaiter awaitPoll(const T& operation) {
    const T* polled = &operation;
    return waitUntil([polled] { return polled->isDone(); });
}
/// As above, sharing ownership of the operation for as long as the wait lasts (null counts as done).
template <class T>
detail::WaitAwaiter awaitPoll(std::shared_ptr<T> operation) {
    return waitUntil([held = std::move(operation)] { return held == nullptr || held->isDone(); });
}

}  // namespace rcsim::platform

#pragma once
// A piece of work run on its own thread. The owner calls Start() on the main
// thread and polls Finish() from it; once the work has ended the first Finish()
// returns true and runs OnFinish() on the polling thread (not after Abort()).
// m_IsDone and m_IsRunning are guarded by m_Handle, held only for a single read
// or write; nothing else is locked.
//
// Abort is cooperative: Abort() (and the destructor) set isAborted, which
// ThreadFunction() checks at its own points, call CancelWork() so that work
// blocked in a wait (a transfer) ends it at once, and join the thread. A
// derived job whose ThreadFunction uses its own members must call joinThread()
// in its destructor, so the thread has ended before those members go (and its
// own CancelWork is still the one called); the base destructor joins too, for
// jobs without members of their own.

#include <atomic>
#include <mutex>
#include <thread>

namespace rcsim {

class ThreadedJob {
public:
    ThreadedJob() = default;
    virtual ~ThreadedJob();
    ThreadedJob(const ThreadedJob&) = delete;
    ThreadedJob& operator=(const ThreadedJob&) = delete;

    /// Each read or write takes m_Handle.
    bool IsDone() const;
    void IsDone(bool value);
    bool IsRunning() const;
    void IsRunning(bool value);

    /// The work, on the job's thread; catches its own failures.
    virtual void ThreadFunction() {}
    /// On the thread calling Start, before the job's thread starts.
    virtual void OnStart() {}
    /// On the thread calling Finish, once per completed run that was not aborted.
    virtual void OnFinish() {}
    /// On the thread calling Abort.
    virtual void OnAbort() {}

    /// Does nothing while running; else running := true, isAborted := false, OnStart(), new thread.
    void Start();
    /// isAborted := true, CancelWork(), joins the thread (ThreadFunction stops at its next check), OnAbort(),
    /// running := false.
    void Abort();
    /// False while not done; when done: OnFinish() unless aborted, done := false, true.
    bool Finish();

protected:
    /// Asks the work to stop (isAborted, CancelWork) and waits for the thread; for derived destructors.
    void joinThread();
    /// Called on the aborting thread after isAborted is set, before the join, while ThreadFunction may
    /// still run: a job whose work can block in a wait it does not check isAborted in cancels that wait.
    virtual void CancelWork() {}

    /// Set by Abort and the destructor, cleared by Start; ThreadFunction checks it.
    std::atomic<bool> isAborted{false};

private:
    /// The thread body: ThreadFunction, then done := true, then running := false.
    void Run();

    bool m_IsDone = false;
    mutable std::mutex m_Handle;
    bool m_IsRunning = false;
    std::thread m_Thread;  ///< last: joined before the rest goes
};

}  // namespace rcsim

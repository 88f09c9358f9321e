/*
 * Start launches Run on a new thread, Run reports its end through the two locked flags, and Finish
 * turns the done flag into one OnFinish call. Start does not clear the done flag, so collect a
 * completed run with Finish first.
 */
#include "core/ThreadedJob.h"

namespace rcsim {

ThreadedJob::~ThreadedJob() {
    joinThread();
}

bool ThreadedJob::IsDone() const {
    std::lock_guard lock(m_Handle);
    return m_IsDone;
}

void ThreadedJob::IsDone(bool value) {
    std::lock_guard lock(m_Handle);
    m_IsDone = value;
}

bool ThreadedJob::IsRunning() const {
    std::lock_guard lock(m_Handle);
    return m_IsRunning;
}

void ThreadedJob::IsRunning(bool value) {
    std::lock_guard lock(m_Handle);
    m_IsRunning = value;
}

void ThreadedJob::Start() {
    if (IsRunning()) return;
    IsRunning(true);
    isAborted = false;
    OnStart();
    // A thread of an earlier run has ended its work; collect it before starting the next.
    if (m_Thread.joinable()) m_Thread.join();
    m_Thread = std::thread([this] { Run(); });
}

void ThreadedJob::Abort() {
    joinThread();
    OnAbort();
    IsRunning(false);
}

bool ThreadedJob::Finish() {
    if (!IsDone()) return false;
    if (!isAborted) OnFinish();
    IsDone(false);
    return true;
}

void ThreadedJob::joinThread() {
    // Set before CancelWork, so work woken from a wait already sees the abort at its next check.
    isAborted = true;
    CancelWork();
    if (m_Thread.joinable()) m_Thread.join();
}

void ThreadedJob::Run() {
    ThreadFunction();
    IsDone(true);
    IsRunning(false);
}

}  // namespace rcsim

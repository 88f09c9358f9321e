#pragma once
// The start-up preload job: runs the context's content preload on its own
// thread, then stores 2 into the context's start-up stage (release order), the
// hand-over the main thread waits for.

#include "core/ThreadedJob.h"

#include <string>

namespace rcsim {

class Context;

class ThreadedLoad : public ThreadedJob {
public:
    ~ThreadedLoad() override;

    /// The context (must outlive the job) and the persistent data folder.
    void setContext(Context* c, std::string p);
    /// preloadFiles(apath), then initState := 2.
    void ThreadFunction() override;

    Context* ctx = nullptr;
    std::string apath;
};

}  // namespace rcsim

/*
 * Runs the content preload on the job's thread; call setContext before Start, because the thread
 * reads ctx and apath without a lock.
 */
#include "core/ThreadedLoad.h"

#include "core/Context.h"
#include "platform/Assert.h"

#include <utility>

namespace rcsim {

ThreadedLoad::~ThreadedLoad() {
    joinThread();
}

void ThreadedLoad::setContext(Context* c, std::string p) {
    ctx = c;
    apath = std::move(p);
}

void ThreadedLoad::ThreadFunction() {
    RCSIM_ASSERT(ctx != nullptr);
    ctx->preloadFiles(apath);
    ctx->initState.store(2.0f, std::memory_order_release);
}

}  // namespace rcsim

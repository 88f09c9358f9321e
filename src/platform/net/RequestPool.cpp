/*
 * Hands requests from callers to worker threads through a queue guarded by mutex_. enqueue() adds
 * a request and wakes a worker; next() claims it and moves it to running_, and work() executes it
 * and drops it from there. The destructor relies on those two lists to reach each outstanding
 * request.
 */
#include "platform/net/RequestPool.h"

#include "platform/Assert.h"
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <utility>

namespace rcsim::platform {

RequestPool::RequestPool(int threadCount) {
    RCSIM_ASSERT(threadCount > 0);
    // Done before the workers start, so none of them meets curl uninitialised.
    CurlTransfer::ensureGlobalInit();
    workers_.reserve(static_cast<std::size_t>(threadCount));
    for (int i = 0; i < threadCount; ++i) workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

RequestPool::~RequestPool() {
    {
        std::lock_guard lock(mutex_);
        // A queued request becomes done right here; a running one is only flagged and finishes on
        // its worker.
        for (const auto& request : queued_) request->cancel();
        for (const auto& request : running_) request->cancel();
        queued_.clear();
    }
    // Runs after the lock is released, since a finishing worker needs mutex_ to leave running_ and
    // could otherwise not be joined.
    workers_.clear();  // requests stop and joins
}

std::shared_ptr<WebRequest> RequestPool::get(std::string url, const HttpOptions& options) {
    return enqueue(
        std::make_shared<WebRequest>(WebRequest::PoolKey{}, std::move(url), options, std::filesystem::path()));
}

std::shared_ptr<WebRequest> RequestPool::download(std::string url, std::filesystem::path finalPath,
                                                  const HttpOptions& options) {
    RCSIM_ASSERT(!finalPath.empty());
    return enqueue(std::make_shared<WebRequest>(WebRequest::PoolKey{}, std::move(url), options, std::move(finalPath)));
}

std::shared_ptr<WebRequest> RequestPool::enqueue(std::shared_ptr<WebRequest> request) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(request);
    }
    wake_.notify_one();
    return request;
}

void RequestPool::work(std::stop_token stop) {
    while (std::shared_ptr<WebRequest> request = next(stop)) {
        request->execute();
        // Taken only after the transfer, so other workers are not held up, and released before
        // next() locks the same mutex again.
        std::lock_guard lock(mutex_);
        std::erase(running_, request);
    }
}

std::shared_ptr<WebRequest> RequestPool::next(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Returns false only when a stop is requested and the queue is empty, which ends the worker.
    while (wake_.wait(lock, stop, [this] { return !queued_.empty(); })) {
        std::shared_ptr<WebRequest> request = std::move(queued_.front());
        queued_.pop_front();
        if (!request->claim()) continue;  // cancelled while queued
        running_.push_back(request);
        return request;
    }
    return nullptr;
}

}  // namespace rcsim::platform

#pragma once
// A few worker threads running WebRequests, one curl easy handle per request.
// Destroying the pool cancels every outstanding request (they read done with
// error "cancelled") and joins the workers.

#include "platform/net/HttpOptions.h"
#include "platform/net/WebRequest.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace rcsim::platform {

class RequestPool {
public:
    explicit RequestPool(int threadCount = 4);
    ~RequestPool();
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;

    /// GETs the URL into memory (text() / bytes()).
    std::shared_ptr<WebRequest> get(std::string url, const HttpOptions& options = {});
    /// Streams the body to a temporary file beside finalPath, renamed to it only when complete and successful.
    std::shared_ptr<WebRequest> download(std::string url, std::filesystem::path finalPath,
                                         const HttpOptions& options = {});

private:
    std::shared_ptr<WebRequest> enqueue(std::shared_ptr<WebRequest> request);
    void work(std::stop_token stop);
    std::shared_ptr<WebRequest> next(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<WebRequest>> queued_;    ///< guarded by mutex_
    std::vector<std::shared_ptr<WebRequest>> running_;  ///< guarded by mutex_
    std::vector<std::jthread> workers_;                 ///< last: joined before the rest goes
};

}  // namespace rcsim::platform

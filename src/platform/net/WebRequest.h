#pragma once
// An asynchronous transfer made by RequestPool. Poll isDone() from the frame
// loop (or co_await it in a task); the results are valid once it is done.
// isDone(), progress() and cancel() are safe from any thread.

#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResult.h"
#include "platform/net/TransferControl.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace rcsim::platform {

class WebRequest {
    /// Only RequestPool creates requests.
    struct PoolKey {
        explicit PoolKey() = default;
    };
    friend class RequestPool;

public:
    /// A GET into memory, or a download to downloadPath when that is not empty.
    WebRequest(PoolKey, std::string url, const HttpOptions& options, std::filesystem::path downloadPath);

    const std::string& url() const { return url_; }
    /// True once finished, failed or cancelled (acquire: the results below are then visible).
    bool isDone() const { return phase_.load(std::memory_order_acquire) == Phase::Done; }
    /// False until done.
    bool succeeded() const { return isDone() && outcome_.ok; }
    /// HTTP status; 0 until done, for file:// and when no response came.
    long status() const { return isDone() ? outcome_.status : 0; }
    /// Why it failed ("cancelled" after cancel()); valid once done.
    const std::string& error() const;
    /// The body (empty for downloads); valid once done.
    const std::string& text() const;
    std::span<const std::uint8_t> bytes() const;
    /// 0..1 when the body size is known, else the bytes received so far.
    double progress() const { return control_.progress(); }

    /// Aborts the transfer promptly; the request becomes done with error "cancelled".
    void cancel();

private:
    enum class Phase { Queued, Running, Done };

    /// Moves Queued to Running; false when a worker or cancel() already took it.
    bool claim();
    /// Runs the transfer on the calling worker thread; the request must be claimed.
    void execute();
    void finish(HttpOutcome outcome);

    std::string url_;
    CurlTransfer transfer_;
    std::filesystem::path downloadPath_;
    TransferControl control_;
    std::atomic<Phase> phase_{Phase::Queued};
    HttpOutcome outcome_;  ///< written before phase_ becomes Done
    std::string body_;     ///< written before phase_ becomes Done
};

}  // namespace rcsim::platform

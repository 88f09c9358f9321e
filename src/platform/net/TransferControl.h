#pragma once
// Shared between a running transfer and the thread that may cancel it or
// read its progress. Everything here is safe to call from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace rcsim::platform {

class TransferControl {
public:
    /// Aborts the transfer promptly, also while it waits for the server.
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    /// 0..1 when the body size is known, else the bytes received so far.
    double progress() const;
    void reportProgress(std::uint64_t received, std::uint64_t expected);

    /// The running transfer registers its curl multi handle so cancel() can wake it.
    void attach(void* multiHandle);
    void detach();

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> received_{0};  ///< bytes
    std::atomic<std::uint64_t> expected_{0};  ///< bytes; 0 = unknown
    std::mutex mutex_;
    void* multi_ = nullptr;  ///< CURLM* while a transfer runs; guarded by mutex_
};

}  // namespace rcsim::platform

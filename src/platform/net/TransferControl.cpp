/*
 * Carries the cancel flag and byte counts between threads as atomics, with a mutex for the curl
 * handle alone.
 */
#include "platform/net/TransferControl.h"

#include <curl/curl.h>

#include <algorithm>

namespace rcsim::platform {

void TransferControl::cancel() {
    // Set before the wakeup, so the woken transfer finds the flag.
    cancelled_.store(true, std::memory_order_release);
    std::lock_guard lock(mutex_);
    if (multi_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

double TransferControl::progress() const {
    const auto received = static_cast<double>(received_.load(std::memory_order_relaxed));
    const std::uint64_t expected = expected_.load(std::memory_order_relaxed);
    // With 250 bytes received this returns 250 when the size is unknown, and 0.25 when 1000 are
    // expected.
    if (expected == 0) return received;
    return std::min(1.0, received / static_cast<double>(expected));
}

void TransferControl::reportProgress(std::uint64_t received, std::uint64_t expected) {
    expected_.store(expected, std::memory_order_relaxed);
    received_.store(received, std::memory_order_relaxed);
}

void TransferControl::attach(void* multiHandle) {
    std::lock_guard lock(mutex_);
    multi_ = multiHandle;
}

void TransferControl::detach() {
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
}

}  // namespace rcsim::platform

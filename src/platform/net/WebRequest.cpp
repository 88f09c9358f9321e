/*
 * Holds one request whose phase moves from Queued through Running to Done. Whoever wins claim(), a
 * worker or cancel(), is the one that calls finish(), so the outcome is written once and published
 * by the phase change.
 */
#include "platform/net/WebRequest.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <utility>

namespace rcsim::platform {

WebRequest::WebRequest(PoolKey, std::string url, const HttpOptions& options, std::filesystem::path downloadPath)
    : url_(url), transfer_(std::move(url), options), downloadPath_(std::move(downloadPath)) {}

const std::string& WebRequest::error() const {
    RCSIM_ASSERT(isDone());
    return outcome_.error;
}

const std::string& WebRequest::text() const {
    RCSIM_ASSERT(isDone());
    return body_;
}

std::span<const std::uint8_t> WebRequest::bytes() const {
    RCSIM_ASSERT(isDone());
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

void WebRequest::cancel() {
    control_.cancel();
    // Winning the claim means no worker will execute the request, so it is finished here. After
    // completion the claim fails too and the result stays as it was.
    if (!claim()) return;  // running: the transfer sees the flag and finishes itself
    Log::info("http: GET " + url_ + " failed: cancelled");
    finish(HttpOutcome{false, 0, "cancelled"});
}

bool WebRequest::claim() {
    Phase expected = Phase::Queued;
    return phase_.compare_exchange_strong(expected, Phase::Running, std::memory_order_acq_rel);
}

void WebRequest::execute() {
    RCSIM_ASSERT(phase_.load(std::memory_order_relaxed) == Phase::Running);
    if (!downloadPath_.empty()) {
        finish(transfer_.runToFile(downloadPath_, &control_));
        return;
    }
    const auto sink = [this](std::string_view chunk) {
        body_.append(chunk);
        return true;
    };
    finish(transfer_.run(sink, &control_));
}

void WebRequest::finish(HttpOutcome outcome) {
    outcome_ = std::move(outcome);
    // The release store comes last: a thread that sees Done also sees the outcome and body.
    phase_.store(Phase::Done, std::memory_order_release);
}

}  // namespace rcsim::platform

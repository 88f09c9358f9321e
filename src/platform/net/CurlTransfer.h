#pragma once
// One transfer on its own curl easy handle, driven on the calling thread by a
// private multi handle so that a cancel wakes it at once. Allowed schemes:
// http, https and file; redirects go to http(s) only. Logs the URL and the
// error once when the transfer fails.

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResult.h"
#include "platform/net/TransferControl.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {

class CurlTransfer {
public:
    /// Receives the body chunk by chunk; false aborts the transfer.
    using Sink = std::function<bool(std::string_view chunk)>;

    /// A GET, or a form POST when formBody is given (already url-encoded).
    CurlTransfer(std::string url, const HttpOptions& options, std::optional<std::string> formBody = std::nullopt);

    /// Runs to the end; control (may be null) cancels it and receives progress.
    HttpOutcome run(const Sink& sink, TransferControl* control) const;
    /// Streams the body to a temporary file beside finalPath, renamed to it only on success.
    HttpOutcome runToFile(const std::filesystem::path& finalPath, TransferControl* control) const;

    /// Process-wide curl initialisation, done once before the first transfer.
    static void ensureGlobalInit();

private:
    std::string url_;
    HttpOptions options_;
    std::optional<std::string> formBody_;
};

}  // namespace rcsim::platform

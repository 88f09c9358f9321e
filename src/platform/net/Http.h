#pragma once
// Blocking transfers on the calling thread (use RequestPool from the frame
// loop). HTTP status >= 400, a body shorter than its Content-Length, a body
// above options.maxBytes and a missing file:// file are failures; each
// failure is logged once with its URL.

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResult.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rcsim::platform {

struct FormField {
    std::string name;
    std::string value;
};

class Http {
public:
    static HttpTextResult getText(const std::string& url, const HttpOptions& options = {});
    static HttpBytesResult getBytes(const std::string& url, const HttpOptions& options = {});

    /// POSTs the fields as application/x-www-form-urlencoded; the body is the response.
    static HttpTextResult postForm(const std::string& url, const std::vector<FormField>& fields,
                                   const HttpOptions& options = {});
    /// Streams the body to a temporary file beside finalPath (AtomicFileWriter) and renames it to finalPath
    /// only when complete and successful; on failure finalPath is as it was and the temporary file is gone.
    static HttpOutcome download(const std::string& url, const std::filesystem::path& finalPath,
                                const HttpOptions& options = {});
};

}  // namespace rcsim::platform

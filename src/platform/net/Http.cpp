#include "platform/net/Http.h"

#include "platform/io/Log.h"
#include "platform/net/CurlTransfer.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <optional>
#include <utility>

namespace rcsim::platform {

namespace {

std::optional<std::string> escape(const std::string& text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) return std::nullopt;
    return std::string(escaped.get());
}

/// Url-encodes the fields ("a=1&b=x%20y"); empty when a field cannot be encoded.
std::optional<std::string> encodeForm(const std::vector<FormField>& fields) {
    CurlTransfer::ensureGlobalInit();
    std::string form;
    for (const FormField& field : fields) {
        std::optional<std::string> name = escape(field.name);
        std::optional<std::string> value = escape(field.value);
        if (!name || !value) return std::nullopt;
        if (!form.empty()) form += '&';
        form += *name + '=' + *value;
    }
    return form;
}

}  // namespace

HttpTextResult Http::getText(const std::string& url, const HttpOptions& options) {
    HttpTextResult result;
    const auto sink = [&result](std::string_view chunk) {
        result.body.append(chunk);
        return true;
    };
    static_cast<HttpOutcome&>(result) = CurlTransfer(url, options).run(sink, nullptr);
    return result;
}

HttpBytesResult Http::getBytes(const std::string& url, const HttpOptions& options) {
    HttpBytesResult result;
    const auto sink = [&result](std::string_view chunk) {
        result.body.insert(result.body.end(), chunk.begin(), chunk.end());
        return true;
    };
    static_cast<HttpOutcome&>(result) = CurlTransfer(url, options).run(sink, nullptr);
    return result;
}

HttpTextResult Http::postForm(const std::string& url, const std::vector<FormField>& fields,
                              const HttpOptions& options) {
    HttpTextResult result;
    std::optional<std::string> form = encodeForm(fields);
    if (!form) {
        result.error = "cannot encode the form";
        Log::warning("http: POST " + url + " failed: " + result.error);
        return result;
    }
    const auto sink = [&result](std::string_view chunk) {
        result.body.append(chunk);
        return true;
    };
    static_cast<HttpOutcome&>(result) = CurlTransfer(url, options, std::move(form)).run(sink, nullptr);
    return result;
}

HttpOutcome Http::download(const std::string& url, const std::filesystem::path& finalPath, const HttpOptions& options) {
    return CurlTransfer(url, options).runToFile(finalPath, nullptr);
}

}  // namespace rcsim::platform

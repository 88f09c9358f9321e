/*
 * Offers one-call blocking transfers, each building a temporary CurlTransfer and running it on the
 * calling thread. The text and byte variants collect chunks into the result's body, while
 * download() leaves storage to runToFile(). All pass a null control, so the options' limits bound
 * a call and no other thread can cancel it.
 */
#include "platform/net/Http.h"

#include "platform/net/CurlTransfer.h"
#include "platform/net/Url.h"

#include <utility>

namespace rcsim::platform {

namespace {

/// Url-encodes the fields ("a=1&b=x%20y").
std::string encodeForm(const std::vector<FormField>& fields) {
    std::string form;
    for (const FormField& field : fields) {
        if (!form.empty()) form += '&';
        // Escaping both parts keeps '&' and '=' inside them distinct from the separators: name
        // "a&b" with value "1=2" gives "a%26b=1%3D2".
        form += Url::escape(field.name) + '=' + Url::escape(field.value);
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
    // Assigns only the HttpOutcome base, so the body that the sink filled during run() is kept.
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
    std::string form = encodeForm(fields);
    const auto sink = [&result](std::string_view chunk) {
        result.body.append(chunk);
        return true;
    };
    // An empty field list still sends a POST, because the optional then holds an empty string
    // rather than nothing.
    static_cast<HttpOutcome&>(result) = CurlTransfer(url, options, std::move(form)).run(sink, nullptr);
    return result;
}

HttpOutcome Http::download(const std::string& url, const std::filesystem::path& finalPath, const HttpOptions& options) {
    return CurlTransfer(url, options).runToFile(finalPath, nullptr);
}

}  // namespace rcsim::platform

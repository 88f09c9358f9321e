/*
 * Performs one blocking transfer through libcurl. run() sets up an easy handle, drive() pumps it
 * on a private multi handle, and curl calls onBody and onProgress from inside that loop. A
 * TransferState on run()'s stack links these callbacks to the caller's sink and control, and
 * records why a callback stopped the transfer, which curl's result code alone does not tell.
 * runToFile() is run() with a sink that writes a temporary file, committed only after success.
 */
#include "platform/net/CurlTransfer.h"

#include "platform/io/AtomicFileWriter.h"
#include "platform/io/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace rcsim::platform {

namespace {

/// What the callbacks of one transfer see.
struct TransferState {
    const CurlTransfer::Sink* sink = nullptr;
    TransferControl* control = nullptr;
    std::uint64_t maxBytes = 0;  ///< bytes
    std::uint64_t received = 0;  ///< bytes
    bool tooLarge = false;
    bool sinkFailed = false;
};

bool cancelled(const TransferState& state) {
    return state.control != nullptr && state.control->isCancelled();
}

// Returning fewer bytes than offered makes curl abort with a write error. The flag set before each
// return 0 is what lets describeFailure() name the real cause.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    // Checked before the sink sees the chunk, and needed even with curl's own size limit because a
    // response may not announce its length. With maxBytes 10 and 8 received, a chunk of 2 passes
    // and a chunk of 3 is refused whole.
    if (state.received + bytes > state.maxBytes) {
        state.tooLarge = true;
        return 0;
    }
    if (!(*state.sink)(std::string_view(data, bytes))) {
        state.sinkFailed = true;
        return 0;
    }
    state.received += bytes;
    return bytes;
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
    auto& state = *static_cast<TransferState*>(user);
    if (state.control == nullptr) return 0;
    // curl passes a total of 0 while the size is unknown, which TransferControl also reads as
    // unknown.
    state.control->reportProgress(static_cast<std::uint64_t>(downloadNow), static_cast<std::uint64_t>(downloadTotal));
    // A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return cancelled(state) ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

/// Drives the easy handle to its end; returns its result code (CURLE_ABORTED_BY_CALLBACK when cancelled).
CURLcode drive(CURL* easy, TransferControl* control) {
    MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
    // From here a cancel() on another thread can interrupt the poll below. One that came earlier
    // woke nothing, but its flag is read before the first poll.
    if (control != nullptr) control->attach(multi.get());
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        // Reports trouble with the multi handle only; the transfer's own result arrives as a
        // CURLMSG_DONE message.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished) break;
        if (control != nullptr && control->isCancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Sleeps until there is socket activity, a curl timer is due, a wakeup arrives or 1000 ms
        // pass. curl remembers a wakeup sent between the check above and this call, so the poll
        // then returns at once.
        if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
    }
    // Must come before multi is destroyed on return: detach() takes the mutex that cancel() holds
    // while waking, so no wakeup can reach a freed handle.
    if (control != nullptr) control->detach();
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

void configure(CURL* easy, const std::string& url, const HttpOptions& options, TransferState& state, char* errors) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a caller may ask for a file URL, but a server cannot redirect
    // the transfer to one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for time-outs, since transfers run on several threads at once.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "rcsim");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // curl_off_t is signed, so a limit above INT64_MAX is capped instead of turning negative. A
    // limit of 0 means unlimited to curl, yet onBody still refuses the first non-empty chunk.
    const auto maxFileSize = static_cast<curl_off_t>(std::min<std::uint64_t>(options.maxBytes, INT64_MAX));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, maxFileSize);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    // curl calls the progress function only when NOPROGRESS is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
}

// The order matters: a cancel, an oversized body and a failing sink all surface as general curl
// errors, so the recorded causes are tested first. The last line is reached when curl succeeded
// but the status was 400 or more, giving for example "HTTP 404".
std::string describeFailure(CURLcode code, const char* errors, const TransferState& state, long status) {
    if (cancelled(state)) return "cancelled";
    if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "body larger than " + std::to_string(state.maxBytes) + " bytes";
    if (state.sinkFailed) return "cannot store the body";
    if (code != CURLE_OK) return errors[0] != '\0' ? std::string(errors) : std::string(curl_easy_strerror(code));
    return "HTTP " + std::to_string(status);
}

}  // namespace

CurlTransfer::CurlTransfer(std::string url, const HttpOptions& options, std::optional<std::string> formBody)
    : url_(std::move(url)), options_(options), formBody_(std::move(formBody)) {}

void CurlTransfer::ensureGlobalInit() {
    static std::once_flag once;
    // Concurrent first callers wait here until the initialisation has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpOutcome CurlTransfer::run(const Sink& sink, TransferControl* control) const {
    ensureGlobalInit();
    const char* method = formBody_ ? "POST" : "GET";
    HttpOutcome outcome;
    EasyHandle easy(curl_easy_init());
    if (!easy) {
        outcome.error = "cannot create a curl handle";
        Log::error(std::string("http: ") + method + " " + url_ + " failed: " + outcome.error);
        return outcome;
    }
    // curl keeps raw pointers to state and errors, so both have to stay in place while drive()
    // runs.
    TransferState state{&sink, control, options_.maxBytes};
    char errors[CURL_ERROR_SIZE] = {};
    configure(easy.get(), url_, options_, state, errors);
    if (formBody_) {
        // The explicit size lets curl send the body without looking for a terminating zero. curl
        // does not copy the data; it reads from formBody_, which must stay unchanged during the
        // transfer.
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody_->size()));
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, formBody_->c_str());
    }

    const CURLcode code = drive(easy.get(), control);
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &outcome.status);
    // curl treats a 404 as a completed transfer, so the status is tested separately; by then the
    // sink has already received the error body. A cancel that arrives just after completion still
    // counts as a failure.
    outcome.ok = code == CURLE_OK && outcome.status < 400 && !cancelled(state);
    if (outcome.ok) return outcome;

    outcome.error = describeFailure(code, errors, state, outcome.status);
    outcome.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    const std::string line = std::string("http: ") + method + " " + url_ + " failed: " + outcome.error;
    if (cancelled(state))
        Log::info(line);
    else
        Log::warning(line);
    return outcome;
}

HttpOutcome CurlTransfer::runToFile(const std::filesystem::path& finalPath, TransferControl* control) const {
    std::optional<AtomicFileWriter> file = AtomicFileWriter::create(finalPath);
    if (!file) return HttpOutcome{false, 0, "cannot create a temporary file beside " + finalPath.string()};
    // The body of a failed status is written too, but only to the temporary file, which is then
    // not committed.
    HttpOutcome outcome = run([&file](std::string_view chunk) { return file->write(chunk); }, control);
    if (outcome.ok && !file->commit()) {
        outcome.ok = false;
        outcome.error = "cannot move the download to " + finalPath.string();
    }
    return outcome;  // a writer that was not committed removes its temporary file
}

}  // namespace rcsim::platform

/*
 * Answers HTTP GET requests on a loopback port from a thread of its own, reading the file anew for
 * each request so a test can change the tree between fetches. A request is first logged, then
 * matched with a fault, then answered with an error, a redirect, the file or a part of it. The
 * test thread and the handlers share the log, the faults and the stop flag, all under one mutex.
 * That mutex is not recursive, so no function calls another locking one while holding it.
 */
#include "core/ContentServer.h"

#include "support/ResetServer.h"
#include "platform/io/FileIO.h"
#include "platform/io/PathJoin.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace rcsim::test {

ContentServer::ContentServer(std::filesystem::path root)
    : root_(std::move(root)),
      resetListener_(std::make_unique<ResetServer>()),
      server_(std::make_unique<httplib::Server>()) {
    // The pattern matches every path, so requests for missing files reach handle() and are counted
    // too.
    server_->Get(".*",
                 [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    // Binding is separate from listening so that port_ is set before the thread starts and url()
    // is valid once the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("ContentServer: cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the server runs, so the destructor could not end it before that.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ContentServer::~ContentServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a handler cannot miss the notification between testing the flag
        // and going to sleep. Without the wake-up, join() could last as long as the longest
        // injected delay.
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    thread_.join();
}

std::string ContentServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string ContentServer::deadRoot() {
    // A port that was just free: bound without listening and closed again, so connections are refused.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still 0, so bind() lets the system pick one, and getsockname() writes
    // the choice back into address.
    socklen_t length = sizeof(address);
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("ContentServer: cannot find a free port on 127.0.0.1");
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

void ContentServer::setFault(std::string path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[std::move(path)] = fault;
}

void ContentServer::setDefaultFault(std::optional<Fault> fault) {
    std::lock_guard lock(mutex_);
    defaultFault_ = fault;
}

void ContentServer::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    defaultFault_.reset();
}

int ContentServer::requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(requests_.begin(), requests_.end(), path));
}

int ContentServer::totalRequests() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

std::vector<std::string> ContentServer::requestedPaths() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<ContentServer::Fault> ContentServer::faultFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // A path's own fault wins over the default. The result is a copy, so a handler keeps its fault
    // even if the test changes the table meanwhile.
    if (const auto found = faults_.find(path); found != faults_.end()) return found->second;
    return defaultFault_;
}

std::optional<std::string> ContentServer::readFile(const std::string& path) const {
    // The leading slash goes so that the rest is relative to root_: "/common-v6/options.txt"
    // becomes "common-v6/options.txt". A refused join and a missing file both give nullopt, which
    // handle() answers with 404.
    std::string_view relative(path);
    while (relative.starts_with('/')) relative.remove_prefix(1);
    const std::optional<std::filesystem::path> file = pf::joinChecked(root_, relative);
    if (!file || !pf::FileIO::isFile(*file)) return std::nullopt;
    return pf::FileIO::readText(*file);
}

void ContentServer::waitFor(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The mutex is released during the wait, so other requests are still logged. The predicate
    // ignores spurious wake-ups and returns at once if the server is already stopping.
    stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void ContentServer::handle(const httplib::Request& request, httplib::Response& response) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request.path);
    }
    const std::optional<Fault> fault = faultFor(request.path);
    if (fault && fault->kind == FaultKind::Status) {
        response.status = fault->status;
        response.set_content("<html><body>error " + std::to_string(fault->status) + "</body></html>", "text/html");
        return;
    }
    if (fault && fault->kind == FaultKind::Reset) {
        // The client meets the reset only if it follows the redirect; this server counts just the
        // first request.
        response.set_redirect(resetListener_->url(request.path));
        return;
    }
    // The file is read after the wait, so a change made meanwhile is served.
    if (fault && fault->kind == FaultKind::Delay) waitFor(fault->delay);
    std::optional<std::string> body = readFile(request.path);
    if (!body) {
        response.status = 404;
        response.set_content("<html><body>not found</body></html>", "text/html");
        return;
    }
    if (!fault || fault->kind == FaultKind::Delay) {
        response.set_content(std::move(*body), "application/octet-stream");
        return;
    }
    // Truncate and Stall: announce the whole length, send the first half, then fail the provider.
    const bool stall = fault->kind == FaultKind::Stall;
    const std::chrono::milliseconds delay = fault->delay;
    // The provider runs after handle() has returned, so it shares ownership of the text.
    auto content = std::make_shared<std::string>(std::move(*body));
    response.set_content_provider(
        content->size(), "application/octet-stream",
        [this, content, stall, delay](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // With 10 bytes, the call at offset 0 sends 5 and the call at offset 5 returns false,
            // which ends the response short of the announced 10. A file of one byte has half 0 and
            // sends nothing.
            const std::size_t half = content->size() / 2;
            if (offset < half) return sink.write(content->data() + offset, half - offset);
            if (stall) waitFor(delay);
            return false;
        });
}

}  // namespace rcsim::test

/*
 * Runs a small HTTP server on the loopback interface whose routes produce both good answers and
 * chosen faults. The constructor registers the routes, binds a free port and returns only when the
 * listening thread is running, so a URL can be used at once. Handlers run on the server's threads,
 * and the mutex guards what they share with the test: the last posted form and the stop flag.
 */
#include "platform/net/TestServer.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace rcsim::test {

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) {
    addRoutes();
    // Binding comes before the thread starts, so the port is already known when url() is first
    // called.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("TestServer: cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the server runs, so the destructor could not end it before that.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    {
        // The flag changes under the mutex, otherwise a handler could check it, miss the
        // notification and sleep for the full delay.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes delayed handlers before stopping, because the join would otherwise last until their
    // delay has run out.
    stopped_.notify_all();
    server_->stop();
    thread_.join();
}

std::string TestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::pair<std::string, std::string>> TestServer::lastForm() const {
    // Returns a copy made under the lock, as a handler may replace the form at the same time.
    std::lock_guard lock(mutex_);
    return form_;
}

std::string TestServer::binaryBody() {
    std::string body;
    for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
    return body;
}

std::string TestServer::bigBody() {
    std::string body(64 * 1024, 'x');
    // Marks every 1000th byte with a letter: index 0 gets 'a', 1000 'b', 26000 'a' again. In a
    // uniform body, pieces in the wrong order would go unnoticed.
    for (std::size_t i = 0; i < body.size(); i += 1000) body[i] = static_cast<char>('a' + (i / 1000) % 26);
    return body;
}

void TestServer::waitSlowly() {
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex, so the destructor can set the flag and end the delay early.
    stopped_.wait_for(lock, slowDelay, [this] { return stopping_; });
}

void TestServer::addRoutes() {
    using httplib::Request;
    using httplib::Response;
    server_->Get("/text", [](const Request&, Response& res) { res.set_content("hello rcsim", "text/plain"); });
    server_->Get("/bytes",
                 [](const Request&, Response& res) { res.set_content(binaryBody(), "application/octet-stream"); });
    server_->Get("/big", [](const Request&, Response& res) { res.set_content(bigBody(), "text/plain"); });
    server_->Get("/chunked", [](const Request&, Response& res) {
        // Called repeatedly with the bytes sent so far; the 65536 bytes go out in eight pieces of
        // 8192, then done() ends the body.
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            const std::string body = bigBody();
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            const std::size_t piece = std::min<std::size_t>(8192, body.size() - offset);
            return sink.write(body.data() + offset, piece);
        });
    });
    server_->Get("/missing", [](const Request&, Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    server_->Get("/error", [](const Request&, Response& res) {
        res.status = 500;
        res.set_content("broken", "text/plain");
    });
    // Announces 1000 bytes, sends 100, then the provider fails and the server closes the connection.
    server_->Get("/truncated", [](const Request&, Response& res) {
        res.set_content_provider(1000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The second call comes with offset 100 and fails, which cuts the body short.
            if (offset > 0) return false;
            const std::string part(100, 'p');
            sink.write(part.data(), part.size());
            return true;
        });
    });
    server_->Get("/slow", [this](const Request&, Response& res) {
        waitSlowly();
        res.set_content("late", "text/plain");
    });
    server_->Get("/redirect", [](const Request&, Response& res) { res.set_redirect("/text"); });
    server_->Post("/form", [this](const Request& req, Response& res) {
        // The parameters are a multimap, so the fields are stored sorted by name and already
        // decoded.
        std::vector<std::pair<std::string, std::string>> fields(req.params.begin(), req.params.end());
        {
            std::lock_guard lock(mutex_);
            form_ = std::move(fields);
        }
        res.set_content("posted", "text/plain");
    });
}

}  // namespace rcsim::test

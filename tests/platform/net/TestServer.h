#pragma once
// A cpp-httplib server on 127.0.0.1 (ephemeral port) with the routes the net
// tests need, including faults:
//   GET  /text       200 "hello rcsim"
//   GET  /bytes      200 binaryBody() (every byte value, NULs included)
//   GET  /big        200 bigBody() with a Content-Length
//   GET  /chunked    200 bigBody() chunked (no Content-Length)
//   GET  /missing    404 "not here"
//   GET  /error      500 "broken"
//   GET  /truncated  Content-Length 1000, then 100 bytes and the connection closes
//   GET  /slow       200 "late" after slowDelay (cut short when the server stops)
//   GET  /redirect   302 to /text
//   POST /form       200 "posted"; the decoded fields are kept for lastForm()

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace rcsim::test {

class TestServer {
public:
    static constexpr std::chrono::milliseconds slowDelay{300};

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url(std::string_view path) const;
    /// Fields of the last POST /form, decoded, sorted by name.
    std::vector<std::pair<std::string, std::string>> lastForm() const;

    static std::string binaryBody();
    static std::string bigBody();

private:
    void addRoutes();
    /// Waits up to slowDelay; returns early when the server stops.
    void waitSlowly();

    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;                                  ///< guarded by mutex_
    std::vector<std::pair<std::string, std::string>> form_;  ///< guarded by mutex_
};

}  // namespace rcsim::test

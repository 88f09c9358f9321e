#pragma once
// A static content server for the catalogue tests: cpp-httplib on 127.0.0.1
// (ephemeral port) serving the files below a root folder (the sample tree in
// content-server/ or a tree built by the test), with faults injected per
// request path:
//   Status    answers with the status code and an error page body
//   Truncate  announces the file's length, sends half of it and closes
//   Delay     waits `delay`, then serves the file (past a client's time-out)
//   Stall     sends half of the file, then waits `delay` before closing
//   Reset     redirects to a listener that resets the connection (RST)
// A missing file is a 404. Every request is counted by path, so a test can
// assert that a cached file caused no request.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace rcsim::test {

class ResetServer;

class ContentServer {
public:
    enum class FaultKind { Status, Truncate, Delay, Stall, Reset };
    struct Fault {
        FaultKind kind = FaultKind::Status;
        int status = 500;                    ///< HTTP status, for Status
        std::chrono::milliseconds delay{0};  ///< ms, for Delay and Stall
    };

    /// Serves the files below root (which may change while the server runs).
    explicit ContentServer(std::filesystem::path root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    /// "http://127.0.0.1:<port>" + path.
    std::string url(std::string_view path = {}) const;
    /// A root address where nothing listens (a server that is down).
    static std::string deadRoot();

    /// Fault for one request path ("/common-v6/models.txt"); replaces an earlier one.
    void setFault(std::string path, Fault fault);
    /// Fault for every path that has none of its own; nullopt serves normally.
    void setDefaultFault(std::optional<Fault> fault);
    void clearFaults();

    /// Requests seen for the path (faulty ones included).
    int requestCount(std::string_view path) const;
    int totalRequests() const;
    /// Every request path in order of arrival.
    std::vector<std::string> requestedPaths() const;

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    std::optional<Fault> faultFor(const std::string& path) const;
    std::optional<std::string> readFile(const std::string& path) const;
    /// Waits up to delay; returns early when the server stops.
    void waitFor(std::chrono::milliseconds delay);

    std::filesystem::path root_;
    std::unique_ptr<ResetServer> resetListener_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;                ///< guarded by mutex_
    std::map<std::string, Fault> faults_;  ///< guarded by mutex_
    std::optional<Fault> defaultFault_;    ///< guarded by mutex_
    std::vector<std::string> requests_;    ///< guarded by mutex_
};

}  // namespace rcsim::test

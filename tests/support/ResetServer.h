#pragma once
// A raw TCP server on 127.0.0.1 that answers every request with a fixed
// beginning of a response and then resets the connection (RST, not a clean
// close): what a crashing server looks like to the client.

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace rcsim::test {

class ResetServer {
public:
    /// Sends responseStart (none by default) after reading the request headers, then resets.
    explicit ResetServer(std::string responseStart = {});
    ~ResetServer();
    ResetServer(const ResetServer&) = delete;
    ResetServer& operator=(const ResetServer&) = delete;

    std::string url(std::string_view path) const;

private:
    void serve();
    void answer(int connection) const;

    std::string responseStart_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace rcsim::test

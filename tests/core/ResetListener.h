#pragma once
// A raw TCP listener on 127.0.0.1 that reads a request's headers and resets
// the connection (RST) without answering: a server crashing mid-request.

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace rcsim::test {

class ResetListener {
public:
    ResetListener();
    ~ResetListener();
    ResetListener(const ResetListener&) = delete;
    ResetListener& operator=(const ResetListener&) = delete;

    std::string url(std::string_view path) const;

private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace rcsim::test

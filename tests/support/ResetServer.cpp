/*
 * Listens on a loopback port and serves one connection at a time on its own thread: read the
 * request headers, send the fixed bytes, reset. The constructor returns with the socket already
 * listening, so a client can connect to url() at once.
 */
#include "support/ResetServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace rcsim::test {

ResetServer::ResetServer(std::string responseStart) : responseStart_(std::move(responseStart)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("ResetServer: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ResetServer::~ResetServer() {
    // Set before the shutdown, so that serve() sees it once accept fails and leaves its loop;
    // otherwise the join would never return.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);  // wakes accept()
    thread_.join();
    ::close(listener_);
}

std::string ResetServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void ResetServer::serve() {
    while (!stopping_) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
    }
}

void ResetServer::answer(int connection) const {
    std::string request;
    char buffer[4096];
    // Searches all bytes gathered so far, since the blank line may arrive split over two reads. A
    // closed or failed connection ends the wait, and the answer is still tried.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    ::send(connection, responseStart_.data(), responseStart_.size(), MSG_NOSIGNAL);
    const linger reset{1, 0};  // close() now sends RST
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(connection);
}

}  // namespace rcsim::test

#pragma once
// Limits of one HTTP or file:// transfer.

#include <cstdint>

namespace rcsim::platform {

struct HttpOptions {
    long connectTimeoutMs = 10'000;         ///< ms until the connection stands; 0 = curl's default (300 s)
    long totalTimeoutMs = 120'000;          ///< ms for the whole transfer; 0 = no limit
    std::uint64_t maxBytes = 512ull << 20;  ///< bytes; a larger body is refused
    bool followRedirects = true;            ///< follows http(s) redirects only, never to file://
    long maxRedirects = 5;                  ///< redirects followed at most
};

}  // namespace rcsim::platform

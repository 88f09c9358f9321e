#pragma once
// Outcome of a transfer: ok only when the transfer completed and the HTTP
// status (0 for file://) is below 400.

#include <cstdint>
#include <string>
#include <vector>

namespace rcsim::platform {

struct HttpOutcome {
    bool ok = false;
    long status = 0;        ///< HTTP status of the last response; 0 when none or file://
    std::string error;      ///< empty when ok
    bool timedOut = false;  ///< the connect or total time-out ran out before the transfer completed
};

template <class Body>
struct HttpResult : HttpOutcome {
    Body body;  ///< what arrived, also for a failed status
};

using HttpTextResult = HttpResult<std::string>;
using HttpBytesResult = HttpResult<std::vector<std::uint8_t>>;

}  // namespace rcsim::platform

#pragma once
// Analytics' stand-in: each event becomes one log line
// "analytics: <name> k1=v1 k2=v2", parameters in the order given.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

class Analytics {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;

    void event(std::string_view name, const Params& params = {}) const;
};

}  // namespace rcsim::platform

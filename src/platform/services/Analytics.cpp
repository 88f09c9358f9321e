/*
 * Builds one info line per event, appending each key and value as it stands, without quoting or
 * escaping.
 */
#include "platform/services/Analytics.h"

#include "platform/io/Log.h"

namespace rcsim::platform {

void Analytics::event(std::string_view name, const Params& params) const {
    std::string line = "analytics: " + std::string(name);
    for (const auto& [key, value] : params) line += " " + key + "=" + value;
    Log::info(line);
}

}  // namespace rcsim::platform

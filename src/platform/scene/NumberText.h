#pragma once
// Locale-independent number → text for the scene module's log lines.

#include <charconv>
#include <string>

namespace rcsim::platform::detail {

inline std::string numberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace rcsim::platform::detail

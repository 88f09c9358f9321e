/*
 * Finds a pad axis by its exact, case-sensitive name; the position in the table becomes the enum
 * value, so "RightX" at 2 gives PadAxis::RightX.
 */
#include "platform/input/PadAxis.h"

#include <array>

namespace rcsim::platform {

std::optional<PadAxis> parsePadAxis(std::string_view name) {
    // In the order of the enum.
    static constexpr std::array<std::string_view, kPadAxisCount> kNames = {
        "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
    };
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<PadAxis>(i);
    return std::nullopt;
}

}  // namespace rcsim::platform

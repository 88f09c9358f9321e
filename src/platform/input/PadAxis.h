#pragma once
// Axes of a game controller as SDL's controller mappings name them, the same on every mapped pad.

#include <optional>
#include <string_view>

namespace rcsim::platform {

enum class PadAxis {
    LeftX,         ///< -1 left .. 1 right
    LeftY,         ///< -1 pushed away (up) .. 1 pulled towards the user (down)
    RightX,        ///< -1 left .. 1 right
    RightY,        ///< -1 up .. 1 down
    LeftTrigger,   ///< 0 released .. 1 fully pressed
    RightTrigger,  ///< 0 .. 1
    Count          ///< number of axes, not an axis
};

inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

/// "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"; nullopt for anything else.
std::optional<PadAxis> parsePadAxis(std::string_view name);

}  // namespace rcsim::platform

/*
 * Translates motion-axis codes to PadAxis once, at registration, and afterwards answers reads from
 * the current state of Input. The map holds only which axis a name stands for, not a reading, so
 * there is nothing here to update each frame. Reads by name and by PadAxis both end in the same
 * connection check.
 */
#include "platform/input/GamePadPlugin.h"

#include "platform/input/Input.h"
#include "platform/io/Log.h"

namespace rcsim::platform {

std::optional<PadAxis> GamePadPlugin::padAxisOf(int motionAxis) {
    switch (motionAxis) {
        case AXIS_X:
            return PadAxis::LeftX;
        case AXIS_Y:
            return PadAxis::LeftY;
        case AXIS_Z:
            return PadAxis::RightX;
        case AXIS_RZ:
            return PadAxis::RightY;
        case AXIS_LTRIGGER:
            return PadAxis::LeftTrigger;
        case AXIS_RTRIGGER:
            return PadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

bool GamePadPlugin::registerAxis(std::string_view name, int motionAxis) {
    const std::optional<PadAxis> axis = padAxisOf(motionAxis);
    // A refused call returns before the map is touched, so an earlier registration of the same
    // name stays in force.
    if (name.empty() || !axis) {
        Log::warning("GamePadPlugin: axis \"" + std::string(name) + "\" on motion axis " + std::to_string(motionAxis) +
                     " not registered");
        return false;
    }
    axes_.insert_or_assign(std::string(name), *axis);
    return true;
}

float GamePadPlugin::getAxis(std::string_view name) const {
    const std::optional<PadAxis> axis = registered(name);
    return axis ? getAxis(*axis) : 0.0f;
}

std::optional<PadAxis> GamePadPlugin::registered(std::string_view name) const {
    const auto found = axes_.find(name);
    if (found == axes_.end()) return std::nullopt;
    return found->second;
}

float GamePadPlugin::getAxis(PadAxis axis) const {
    // Input::padAxis takes in bare joysticks as well; when only those are connected, this check
    // keeps the result at 0.
    return isConnected() ? input_.padAxis(axis) : 0.0f;
}

bool GamePadPlugin::isConnected() const {
    return input_.mappedPadConnected();
}

}  // namespace rcsim::platform

#pragma once
// The game-pad plug-in the input hub reads a pad of its one family through:
// game controllers that SDL's controller mappings know (a bare joystick is
// the user-calibrated generic pad, read through "X1".."X20" instead). The hub
// registers named axes at run time by motion-axis code, reads them by name
// and asks whether such a pad is connected.
//
// Motion-axis codes (a standard pad's layout) and the axes they read:
//   0 X: left stick, -1 left .. 1 right     1 Y: left stick, -1 up .. 1 down
//   11 Z: right stick, -1 left .. 1 right   14 RZ: right stick, -1 up .. 1 down
//   17 left trigger, 0 .. 1                 18 right trigger, 0 .. 1

#include "platform/input/PadAxis.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {

class Input;

class GamePadPlugin {
public:
    static constexpr int AXIS_X = 0;
    static constexpr int AXIS_Y = 1;
    static constexpr int AXIS_Z = 11;
    static constexpr int AXIS_RZ = 14;
    static constexpr int AXIS_LTRIGGER = 17;
    static constexpr int AXIS_RTRIGGER = 18;

    /// Reads input, which must outlive the plug-in.
    explicit GamePadPlugin(const Input& input) : input_(input) {}

    /// Names the motion axis; a name registered again reads its new axis. False (with a log line) for an
    /// empty name or a code the plug-in does not know.
    bool registerAxis(std::string_view name, int motionAxis);
    /// The registered axis over every pad of the family, -1..1 (triggers 0..1); 0 for a name not registered.
    /// One look-up per call: per-step code keeps the pad axis of registered() and reads that.
    float getAxis(std::string_view name) const;
    /// The pad axis a registered name reads; nullopt for a name not registered.
    std::optional<PadAxis> registered(std::string_view name) const;
    /// The pad axis over every pad of the family; 0 while none is connected.
    float getAxis(PadAxis axis) const;
    /// True while a pad of the family is connected.
    bool isConnected() const;

    /// The pad axis a motion-axis code reads; nullopt for a code the plug-in does not know.
    static std::optional<PadAxis> padAxisOf(int motionAxis);

private:
    const Input& input_;
    std::map<std::string, PadAxis, std::less<>> axes_;
};

}  // namespace rcsim::platform

#pragma once
// The named axes (the engine's input manager): entries of AxisSettings grouped by name, stepped once per
// frame by the input module. Look a name up once (find) and read by id each frame or step; ids stay valid
// as long as the table.

#include "platform/input/AxisSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Input;

/// An axis of one table; the default one names no axis and reads 0.
struct AxisId {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t index = kNone;
    bool valid() const { return index != kNone; }
};

class AxisTable {
public:
    AxisTable() = default;
    /// Entries with a bad setting are left out with a log line.
    explicit AxisTable(std::vector<AxisSettings> entries);

    /// The axis of that name; an invalid id when there is none.
    AxisId find(std::string_view name) const;
    /// Names, once each.
    std::size_t axisCount() const { return axes_.size(); }

    /// Steps every entry by dt (s) from the buttons and pad axes of input.
    void update(float dt, const Input& input);

    /// Smoothed value, -1..1 for button entries; 0 for an invalid id.
    float value(AxisId id) const;
    /// Value without smoothing (button entries -1, 0 or 1).
    float rawValue(AxisId id) const;
    bool buttonHeld(AxisId id) const;
    bool buttonDown(AxisId id) const;  ///< pressed this frame
    bool buttonUp(AxisId id) const;    ///< released this frame

private:
    struct Entry {
        AxisSettings settings;
        float value = 0.0f;
        float raw = 0.0f;
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Axis {
        std::vector<std::uint32_t> entries;
    };

    static bool accept(const AxisSettings& settings);
    void updateButtons(Entry& entry, float dt, const Input& input) const;
    void updateReading(Entry& entry, const Input& input) const;
    const Axis* axis(AxisId id) const;
    /// The entry value of largest magnitude (the first on ties).
    template <class Read>
    float largest(AxisId id, Read read) const;
    template <class Test>
    bool any(AxisId id, Test test) const;

    std::vector<Entry> entries_;
    std::vector<Axis> axes_;
    std::map<std::string, std::uint32_t, std::less<>> ids_;
};

}  // namespace rcsim::platform

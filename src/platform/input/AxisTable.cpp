/*
 * Turns button and stick states into named axis values. The constructor drops unusable entries and
 * groups the rest by name, so that an AxisId is an index into the groups. update() then refreshes
 * each entry from Input, and the queries only combine those stored results. Values therefore
 * change with update() alone, and button-driven ones depend on its dt and on their previous value.
 */
#include "platform/input/AxisTable.h"

#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"

#include <cmath>
#include <utility>

namespace rcsim::platform {

namespace {

// Checks the code against the range of its kind. An unassigned button is valid, so entries may
// leave buttons out, while key code 0 is refused.
bool validButton(const InputButton& button) {
    switch (button.kind) {
        case InputButton::Kind::None:
            return true;
        case InputButton::Kind::Key:
            return button.code > 0 && button.code < kKeyCodeCount;
        case InputButton::Kind::Mouse:
            return button.code >= 0 && button.code < Input::kMouseButtonCount;
        case InputButton::Kind::Pad:
            return button.code >= 0 && button.code < kPadButtonCount;
    }
    return false;
}

// isfinite() is needed for infinity, which would pass the comparison alone.
bool nonNegative(float value) {
    return std::isfinite(value) && value >= 0.0f;
}

/// Why the entry cannot be used, or null.
const char* problem(const AxisSettings& settings) {
    if (settings.name.empty()) return "no name";
    if (!validButton(settings.negative) || !validButton(settings.positive) || !validButton(settings.altNegative) ||
        !validButton(settings.altPositive))
        return "a button out of range";
    if (!nonNegative(settings.sensitivity) || !nonNegative(settings.gravity)) return "a negative or non-finite speed";
    // A dead zone of 1 would make withDeadZone() divide by zero.
    if (!nonNegative(settings.deadZone) || settings.deadZone >= 1.0f) return "a dead zone outside [0, 1)";
    const int padAxis = static_cast<int>(settings.padAxis);
    // The axis index is checked only for the kind that reads it; other kinds may carry any value
    // there.
    if (settings.kind == AxisSettings::Kind::PadAxis && (padAxis < 0 || padAxis >= kPadAxisCount))
        return "a pad axis out of range";
    if (settings.kind == AxisSettings::Kind::JoystickAxis &&
        (settings.joystickAxis < 0 || settings.joystickAxis >= Input::kJoystickAxisCount))
        return "a joystick axis out of range";
    return nullptr;
}

/// 0 inside the dead zone; outside it the rest of the travel is stretched to reach ±1.
float withDeadZone(float reading, float deadZone) {
    const float magnitude = std::fabs(reading);
    if (magnitude < deadZone) return 0.0f;
    // Subtracting the dead zone makes the output start at 0 at its edge instead of jumping. With a
    // zone of 0.2, a reading of 0.6 gives 0.4 / 0.8 = 0.5, and -1 stays -1.
    return mathf::sign(reading) * (magnitude - deadZone) / (1.0f - deadZone);
}

}  // namespace

AxisTable::AxisTable(std::vector<AxisSettings> entries) {
    for (AxisSettings& settings : entries) {
        if (const char* why = problem(settings)) {
            Log::warning("Input: axis entry \"" + settings.name + "\" left out: " + why);
            continue;
        }
        // The candidate index is the current number of axes, which is where emplace_back() puts a
        // new one. For a name already known, the existing index comes back and the entry joins
        // that axis.
        auto [it, added] = ids_.try_emplace(settings.name, static_cast<std::uint32_t>(axes_.size()));
        if (added) axes_.emplace_back();
        axes_[it->second].entries.push_back(static_cast<std::uint32_t>(entries_.size()));
        // Moved last, because the name is still needed for the lookup above.
        entries_.push_back(Entry{std::move(settings)});
    }
}

AxisId AxisTable::find(std::string_view name) const {
    const auto it = ids_.find(name);
    if (it == ids_.end()) return {};
    return {it->second};
}

void AxisTable::update(float dt, const Input& input) {
    for (Entry& entry : entries_) {
        const AxisSettings& settings = entry.settings;
        // The positive buttons are read for every kind, so a stick entry can also serve as a
        // button.
        entry.held = input.isHeld(settings.positive) || input.isHeld(settings.altPositive);
        entry.down = input.wentDown(settings.positive) || input.wentDown(settings.altPositive);
        entry.up = input.wentUp(settings.positive) || input.wentUp(settings.altPositive);
        if (settings.kind == AxisSettings::Kind::Buttons)
            updateButtons(entry, dt, input);
        else
            updateReading(entry, input);
    }
}

// Moves the value towards the target set by the held buttons, by at most speed times dt per
// update.
void AxisTable::updateButtons(Entry& entry, float dt, const Input& input) const {
    const AxisSettings& settings = entry.settings;
    float target = 0.0f;
    if (entry.held) target += 1.0f;
    // Holding both directions cancels to 0, and the value then falls back at the gravity rate.
    if (input.isHeld(settings.negative) || input.isHeld(settings.altNegative)) target -= 1.0f;
    if (settings.invert) target = -target;
    // The raw value is the target itself, without smoothing but with the inversion applied.
    entry.raw = target;
    if (target == 0.0f) {
        entry.value = mathf::moveTowards(entry.value, 0.0f, settings.gravity * dt);
        return;
    }
    // With a value of 0.5, target -1, sensitivity 3 and dt 0.02, snapping gives -0.06 in this same
    // update; without it the value would only fall to 0.44.
    if (settings.snap && entry.value != 0.0f && mathf::sign(entry.value) != target) entry.value = 0.0f;
    entry.value = mathf::moveTowards(entry.value, target, settings.sensitivity * dt);
}

// Takes the reading as it is, with no smoothing over time, so value and raw value are equal.
void AxisTable::updateReading(Entry& entry, const Input& input) const {
    const AxisSettings& settings = entry.settings;
    const float reading = settings.kind == AxisSettings::Kind::PadAxis ? input.padAxis(settings.padAxis)
                                                                       : input.joystickAxis(settings.joystickAxis);
    // Sensitivity is applied after the dead zone and not clamped: full deflection at sensitivity 3
    // gives 3.
    float value = withDeadZone(reading, settings.deadZone) * settings.sensitivity;
    if (settings.invert) value = -value;
    entry.raw = value;
    entry.value = value;
}

// Null for an index beyond the table; the queries then answer 0 or false.
const AxisTable::Axis* AxisTable::axis(AxisId id) const {
    if (id.index >= axes_.size()) return nullptr;
    return &axes_[id.index];
}

// Compares magnitudes but returns the signed value, so -0.8 wins over 0.5. On a tie the entry
// listed first is kept.
template <class Read>
float AxisTable::largest(AxisId id, Read read) const {
    const Axis* found = axis(id);
    if (found == nullptr) return 0.0f;
    float best = 0.0f;
    for (std::uint32_t index : found->entries) {
        const float value = read(entries_[index]);
        if (std::fabs(value) > std::fabs(best)) best = value;
    }
    return best;
}

template <class Test>
bool AxisTable::any(AxisId id, Test test) const {
    const Axis* found = axis(id);
    if (found == nullptr) return false;
    for (std::uint32_t index : found->entries)
        if (test(entries_[index])) return true;
    return false;
}

float AxisTable::value(AxisId id) const {
    return largest(id, [](const Entry& entry) { return entry.value; });
}

// The largest raw value is picked separately, so it may come from another entry than value() does.
float AxisTable::rawValue(AxisId id) const {
    return largest(id, [](const Entry& entry) { return entry.raw; });
}

bool AxisTable::buttonHeld(AxisId id) const {
    return any(id, [](const Entry& entry) { return entry.held; });
}

// True when any entry of the axis saw a press at the last update().
bool AxisTable::buttonDown(AxisId id) const {
    return any(id, [](const Entry& entry) { return entry.down; });
}

bool AxisTable::buttonUp(AxisId id) const {
    return any(id, [](const Entry& entry) { return entry.up; });
}

}  // namespace rcsim::platform

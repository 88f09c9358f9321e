/*
 * Turns key codes into names and back through one table indexed by the enum's value, so its order
 * must match the enum exactly. The compile-time check catches a table that is too short, because
 * missing entries would be empty, but not two names that were swapped.
 */
#include "platform/input/KeyCode.h"

#include <array>

namespace rcsim::platform {

namespace {

// In the order of the enum, grouped like it.
// clang-format off
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "CapsLock",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "BackQuote", "Comma",
    "Period", "Slash",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter",
    "Print", "Pause",
};
// clang-format on
static_assert(!kNames.back().empty(), "a key code has no name");

}  // namespace

std::string_view keyCodeName(KeyCode key) {
    const int index = static_cast<int>(key);
    // Count and values cast from outside the enum read as "None" instead of indexing past the
    // table.
    if (index < 0 || index >= kKeyCodeCount) return kNames[0];
    return kNames[static_cast<std::size_t>(index)];
}

std::optional<KeyCode> parseKeyCode(std::string_view name) {
    // Starts at 1 so that "None" gives nullopt like an unknown name; "A" matches at 1, the value
    // of KeyCode::A.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace rcsim::platform

#pragma once
// Keyboard keys by their engine names. Letters and digits follow the key's label in the user's layout;
// the names (keyCodeName) are the ones input scripts and axis tables use.

#include <optional>
#include <string_view>

namespace rcsim::platform {

// Grouped by rows of the keyboard, as the names in KeyCode.cpp.
// clang-format off
enum class KeyCode {
    None,
    // Letters.
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // Digits of the main block.
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    // Function keys.
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // Editing and navigation.
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    // Modifiers.
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
    // Punctuation.
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash,
    // Keypad.
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Print, Pause,
    Count  ///< number of codes, not a key
};
// clang-format on

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

/// "Space", "A", "Alpha1", "UpArrow" ...; "None" for KeyCode::None and anything out of range.
std::string_view keyCodeName(KeyCode key);
/// The code of a name as keyCodeName writes it (case-sensitive); nullopt for "None" and anything else.
std::optional<KeyCode> parseKeyCode(std::string_view name);

}  // namespace rcsim::platform

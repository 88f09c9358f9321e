/*
 * Translates one SDL key symbol into our key code in two steps. keyCodeFromSdl first asks runs(),
 * which turns blocks of neighbouring codes (letters, digits, F keys, keypad 1 to 9) into ours by
 * arithmetic, and then scans kSingles, a table for keys outside those blocks. KeyCode::None means
 * "not found here" throughout: inside the search it passes the key on to the next step, and at the
 * end it is the answer for an unmapped key. Nothing is stored between calls.
 */
#include "platform/input/SdlKeyMap.h"

#include <SDL.h>

#include <utility>

namespace rcsim::platform {

namespace {

/// Runs of codes that are contiguous in both SDL and our enum.
KeyCode inRun(std::int32_t key, std::int32_t first, std::int32_t last, KeyCode firstCode) {
    // Both ends belong to the run. The check comes before the subtraction, so the offset below
    // lies between 0 and last - first and the result can't leave the run.
    if (key < first || key > last) return KeyCode::None;
    // For SDLK_c, which is 99, in the run from SDLK_a, which is 97, the offset is 2 and the result
    // is the code two places after KeyCode::A.
    return static_cast<KeyCode>(static_cast<int>(firstCode) + (key - first));
}

KeyCode runs(std::int32_t key) {
    // The arithmetic in inRun relies on equal distances between the ends. A code inserted into one
    // of these three runs in our enum stops the build here; two codes swapped inside a run keep
    // the distance, so the order needs care by hand.
    static_assert(SDLK_z - SDLK_a == static_cast<int>(KeyCode::Z) - static_cast<int>(KeyCode::A));
    static_assert(SDLK_F12 - SDLK_F1 == static_cast<int>(KeyCode::F12) - static_cast<int>(KeyCode::F1));
    static_assert(SDLK_KP_9 - SDLK_KP_1 == static_cast<int>(KeyCode::Keypad9) - static_cast<int>(KeyCode::Keypad1));
    if (KeyCode code = inRun(key, SDLK_a, SDLK_z, KeyCode::A); code != KeyCode::None) return code;
    if (KeyCode code = inRun(key, SDLK_0, SDLK_9, KeyCode::Alpha0); code != KeyCode::None) return code;
    if (KeyCode code = inRun(key, SDLK_F1, SDLK_F12, KeyCode::F1); code != KeyCode::None) return code;
    // Keypad 0 is not part of this run because SDL numbers it after keypad 9, not before keypad 1;
    // kSingles has it.
    return inRun(key, SDLK_KP_1, SDLK_KP_9, KeyCode::Keypad1);
}

// A key added here must lie outside the runs above, since runs() answers first and the entry would
// not be reached.
constexpr std::pair<SDL_Keycode, KeyCode> kSingles[] = {{SDLK_SPACE, KeyCode::Space},
                                                        {SDLK_RETURN, KeyCode::Return},
                                                        {SDLK_ESCAPE, KeyCode::Escape},
                                                        {SDLK_BACKSPACE, KeyCode::Backspace},
                                                        {SDLK_TAB, KeyCode::Tab},
                                                        {SDLK_DELETE, KeyCode::Delete},
                                                        {SDLK_INSERT, KeyCode::Insert},
                                                        {SDLK_HOME, KeyCode::Home},
                                                        {SDLK_END, KeyCode::End},
                                                        {SDLK_PAGEUP, KeyCode::PageUp},
                                                        {SDLK_PAGEDOWN, KeyCode::PageDown},
                                                        {SDLK_UP, KeyCode::UpArrow},
                                                        {SDLK_DOWN, KeyCode::DownArrow},
                                                        {SDLK_LEFT, KeyCode::LeftArrow},
                                                        {SDLK_RIGHT, KeyCode::RightArrow},
                                                        {SDLK_LSHIFT, KeyCode::LeftShift},
                                                        {SDLK_RSHIFT, KeyCode::RightShift},
                                                        {SDLK_LCTRL, KeyCode::LeftControl},
                                                        {SDLK_RCTRL, KeyCode::RightControl},
                                                        {SDLK_LALT, KeyCode::LeftAlt},
                                                        {SDLK_RALT, KeyCode::RightAlt},
                                                        {SDLK_CAPSLOCK, KeyCode::CapsLock},
                                                        {SDLK_MINUS, KeyCode::Minus},
                                                        {SDLK_EQUALS, KeyCode::Equals},
                                                        {SDLK_LEFTBRACKET, KeyCode::LeftBracket},
                                                        {SDLK_RIGHTBRACKET, KeyCode::RightBracket},
                                                        {SDLK_BACKSLASH, KeyCode::Backslash},
                                                        {SDLK_SEMICOLON, KeyCode::Semicolon},
                                                        {SDLK_QUOTE, KeyCode::Quote},
                                                        {SDLK_BACKQUOTE, KeyCode::BackQuote},
                                                        {SDLK_COMMA, KeyCode::Comma},
                                                        {SDLK_PERIOD, KeyCode::Period},
                                                        {SDLK_SLASH, KeyCode::Slash},
                                                        {SDLK_KP_0, KeyCode::Keypad0},
                                                        {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
                                                        {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
                                                        {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
                                                        {SDLK_KP_MINUS, KeyCode::KeypadMinus},
                                                        {SDLK_KP_PLUS, KeyCode::KeypadPlus},
                                                        {SDLK_KP_ENTER, KeyCode::KeypadEnter},
                                                        {SDLK_PRINTSCREEN, KeyCode::Print},
                                                        {SDLK_PAUSE, KeyCode::Pause}};

}  // namespace

KeyCode keyCodeFromSdl(std::int32_t sdlKeycode) {
    if (KeyCode code = runs(sdlKeycode); code != KeyCode::None) return code;
    for (const auto& [sdl, code] : kSingles)
        if (sdl == sdlKeycode) return code;
    // A key that types é on the user's layout has SDL code 233, which is in no run and not in the
    // table, so it ends here.
    return KeyCode::None;
}

}  // namespace rcsim::platform

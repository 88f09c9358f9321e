/*
 * Checks the key code tables both ways: each code's name is unique and parses back to its code,
 * and SDL keycodes translate to the expected codes, with None for a key that has no counterpart.
 */
#include "platform/input/KeyCode.h"

#include "platform/input/SdlKeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::KeyCode;

TEST(KeyCode, EveryCodeHasADistinctNameThatParsesBack) {
    std::set<std::string> names;
    // The bound is kKeyCodeCount, so a code added below it is covered without a change here; value
    // 0 is left out.
    for (int i = 1; i < pf::kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        const std::string_view name = pf::keyCodeName(key);
        EXPECT_EQ(pf::parseKeyCode(name), key) << name;
        // emplace reports false when the name is already in the set, which is how two codes
        // sharing a name fail.
        EXPECT_TRUE(names.emplace(name).second) << name;
    }
    // A value past the real codes still gets a name, while a wrongly cased name gives no code at
    // all.
    EXPECT_EQ(pf::keyCodeName(KeyCode::Count), "None");
    EXPECT_EQ(pf::parseKeyCode("space"), std::nullopt);
}

TEST(KeyCode, SdlKeysMapToOurCodes) {
    struct Row {
        SDL_Keycode sdl;
        KeyCode expected;
    };
    const std::vector<Row> rows = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_KP_0, KeyCode::Keypad0},
        {SDLK_KP_1, KeyCode::Keypad1},
        {SDLK_KP_9, KeyCode::Keypad9},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_MENU, KeyCode::None},  // no code of ours
    };
    for (const Row& row : rows) EXPECT_EQ(pf::keyCodeFromSdl(row.sdl), row.expected) << SDL_GetKeyName(row.sdl);
}

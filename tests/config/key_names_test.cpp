// Key names of the settings file against the game's key codes.
#include "config/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key_codes.h"

namespace k = platform::key;

namespace {

TEST(KeyNames, NamesAndCodes) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"Z", k::Z},
        {"z", k::Z},
        {"Left", k::Left},
        {"LEFT", k::Left},
        {"Keypad 4", k::Numpad4},
        {"keypad 4", k::Numpad4},
        {"4", k::Digit4},
        {"Right Ctrl", k::RightControl},
        {"Keypad Enter", k::NumpadEnter},
        {"Space", k::Space},
        {"Comma", k::Comma},
        {",", k::Comma},
        {".", k::Period},
        {"\\", k::Backslash},
        {"F12", k::F12},
        // Not keys: near misses, and SDL names of keys the game does not number.
        {"", 0},
        {"Keypad4", 0},
        {"Left Arrow", 0},
        {"ZZ", 0},
        {" Z", 0},
        {"Menu", 0},
        {"Keypad #", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keyCodeOfName(c.name), c.code) << '"' << c.name << '"';
}

// Every code that has a name reads back from it, and no two codes share one.
TEST(KeyNames, EveryNameReadsBackToItsCode) {
    std::set<std::string> seen;
    for (int code = 1; code < 256; ++code) {
        const char* name = nameOfKeyCode(code);
        if (!name) continue;
        EXPECT_EQ(keyCodeOfName(name), code) << name;
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    }
    EXPECT_EQ(nameOfKeyCode(0), nullptr);
    EXPECT_EQ(nameOfKeyCode(k::Comma), std::string("Comma"));
}

}  // namespace

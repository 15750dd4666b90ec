// The browser page mirrors three of the game's tables by hand in JavaScript: the key codes
// (by KeyboardEvent.code), the event kinds and the pad controls. Each must say what the
// game's own says, or a key, a pad button or an event means something else in the browser.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/key_codes.h"
#include "platform/platform.h"

namespace {

std::string pageScript() {
    std::ifstream in(DAUBRIX_SOURCE_DIR "/platform/web/web_backend.js");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The `name: number` pairs of the object literal `const NAME = { ... };` in the script.
std::map<std::string, int> objectLiteral(const std::string& script, const std::string& name) {
    std::map<std::string, int> out;
    const std::string opening = "const " + name + " = {";
    const size_t begin = script.find(opening);
    if (begin == std::string::npos) return out;
    const size_t end = script.find("};", begin);
    const std::string body = script.substr(begin + opening.size(), end - begin - opening.size());
    static const std::regex pair(R"((\w+)\s*:\s*(\d+))");
    for (std::sregex_iterator it(body.begin(), body.end(), pair), last; it != last; ++it) {
        EXPECT_TRUE(out.emplace((*it)[1], std::stoi((*it)[2])).second)
            << name << "." << (*it)[1] << " twice";
    }
    return out;
}

// The names the page gives the game's enumerators. No default: a new enumerator is a
// compiler warning here until the page's table and this one know it.
const char* eventKindName(platform::EventKind kind) {
    using K = platform::EventKind;
    switch (kind) {
        case K::Close: return "Close";
        case K::FocusLost: return "FocusLost";
        case K::FocusGained: return "FocusGained";
        case K::KeyDown: return "KeyDown";
        case K::KeyUp: return "KeyUp";
        case K::PadAdded: return "PadAdded";
        case K::PadRemoved: return "PadRemoved";
        case K::PadButtonDown: return "PadButtonDown";
        case K::PadButtonUp: return "PadButtonUp";
        case K::PadAxis: return "PadAxis";
        case K::Expose: return "Expose";
        case K::TuneEnded: return "TuneEnded";
        case K::Resized: return "Resized";
    }
    return nullptr;
}

const char* padControlName(platform::PadControl control) {
    switch (control) {
        case platform::PadA: return "A";
        case platform::PadB: return "B";
        case platform::PadX: return "X";
        case platform::PadY: return "Y";
        case platform::PadBack: return "Back";
        case platform::PadStart: return "Start";
        case platform::PadUp: return "Up";
        case platform::PadDown: return "Down";
        case platform::PadLeft: return "Left";
        case platform::PadRight: return "Right";
        case platform::PadControlCount: break;
    }
    return nullptr;
}

TEST(WebTables, ThePagesKeyCodesAreTheGamesKeyList) {
    const std::map<std::string, int> page = objectLiteral(pageScript(), "keyCodes");
    ASSERT_FALSE(page.empty()) << "no keyCodes table in web_backend.js";
    std::map<std::string, int> list;
#define DAUBRIX_BROWSER_KEY(name, code, sdl, browser, settings, script) list[#browser] = code;
    DAUBRIX_KEYS(DAUBRIX_BROWSER_KEY)
#undef DAUBRIX_BROWSER_KEY
    for (const auto& [code, key] : list) {
        auto it = page.find(code);
        if (it == page.end()) {
            ADD_FAILURE() << "the page has no key " << code << " (game key " << key << ")";
            continue;
        }
        EXPECT_EQ(it->second, key) << code;
    }
    for (const auto& [code, key] : page)
        EXPECT_TRUE(list.count(code))
            << "the page's " << code << ": " << key << " is not in the key list";
}

TEST(WebTables, ThePagesEventKindsAreTheGames) {
    const std::map<std::string, int> page = objectLiteral(pageScript(), "Kind");
    ASSERT_FALSE(page.empty()) << "no Kind table in web_backend.js";
    int kinds = 0;
    for (int k = 0; eventKindName(static_cast<platform::EventKind>(k)); ++k, ++kinds) {
        const std::string name = eventKindName(static_cast<platform::EventKind>(k));
        // The page's canvas follows the browser window; it has no window the player resizes.
        if (name == "Resized") continue;
        auto it = page.find(name);
        if (it == page.end()) {
            ADD_FAILURE() << "the page has no event kind " << name;
            continue;
        }
        EXPECT_EQ(it->second, k) << name;
    }
    for (const auto& [name, value] : page)
        EXPECT_TRUE(value < kinds && name == eventKindName(static_cast<platform::EventKind>(value)))
            << "the page's Kind." << name << " = " << value;
}

TEST(WebTables, ThePagesPadControlsAndAxisAreTheGames) {
    const std::string script = pageScript();
    const std::map<std::string, int> page = objectLiteral(script, "Pad");
    EXPECT_EQ(page.size(), size_t(platform::PadControlCount));
    for (int c = 0; c < platform::PadControlCount; ++c) {
        const char* name = padControlName(static_cast<platform::PadControl>(c));
        ASSERT_NE(name, nullptr) << c;
        auto it = page.find(name);
        ASSERT_NE(it, page.end()) << "the page has no pad control " << name;
        EXPECT_EQ(it->second, c) << name;
    }
    std::smatch axis;
    ASSERT_TRUE(std::regex_search(script, axis, std::regex(R"(const AxisMax = (\d+);)")));
    EXPECT_EQ(std::stoi(axis[1]), platform::PadAxisMax);
}

}  // namespace

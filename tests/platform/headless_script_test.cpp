// The input script is how every scenario speaks to the game; a misread line silently
// changes what a scenario tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/key_codes.h"

using namespace platform;

namespace {

// Feeds short scripts to InputScript and compares the flat event list it makes, in which commands
// such as tap and type are already spread into plain key events. The helper below expects the text
// to be accepted, reports the parser's message if it is not, and returns the events by value
// because the parser dies with the call. Its result mostly goes to expectEvents, which compares
// frame, action and key in order. Scripts that must be refused use InputScript directly, since the
// helper would count the refusal as a failure.
std::vector<ScriptEvent> parse(const std::string& text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(s.parse(text, error)) << error;
    return s.events();
}

// The part of a ScriptEvent that key, focus and close lines need; key is 0 where the event has
// none. The joystick numbers are not here, so they need checks of their own.
struct Plain {
    uint32_t frame;
    ScriptAction action;
    int key;
};

void expectEvents(const std::vector<ScriptEvent>& got, const std::vector<Plain>& want) {
    // Guards the indexing below. A mismatch leaves this helper only, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].frame, want[i].frame);
        EXPECT_EQ(got[i].action, want[i].action);
        EXPECT_EQ(got[i].key, want[i].key);
    }
}

}  // namespace

// A single digit names the digit key, while longer numbers are key codes: "0" is Digit0 but "00"
// is code 0, and "28" is Return. Codes end at 255, so "256" gives -1, the answer for anything
// unknown. Names are matched by exact case, so "a" is refused where "A" is a key.
TEST(ScriptKeys, NamesAndNumbers) {
    // clang-format off
    const std::pair<const char*, int> cases[] = {
        {"ESCAPE", key::Escape},   {"RETURN", key::Return},       {"SPACE", key::Space},
        {"BACK", key::Backspace},  {"UP", key::Up},               {"DOWN", key::Down},
        {"LEFT", key::Left},       {"RIGHT", key::Right},         {"NUMPADENTER", key::NumpadEnter},
        {"NUMPAD0", key::Numpad0}, {"NUMPAD4", key::Numpad4},     {"NUMPAD6", key::Numpad6},
        {"NUMPAD9", key::Numpad9}, {"DECIMAL", key::Decimal},     {"SUBTRACT", key::Subtract},
        {"MINUS", key::Minus},     {"PERIOD", key::Period},       {"A", key::A},
        {"L", key::L},             {"M", key::M},                 {"P", key::P},
        {"Q", key::Q},             {"Z", key::Z},                 {"0", key::Digit0},
        {"1", key::Digit1},        {"9", key::Digit9},            {"28", key::Return},
        {"200", key::Up},          {"255", 255},                  {"00", 0},
        {"256", -1},               {"a", -1},                     {"ESC", -1},
        {"", -1},                  {"-1", -1},                    {"1000", -1},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(scriptKeyCode(c.first), c.second) << "\"" << c.first << "\"";
}

TEST(ScriptParse, EveryEventKind) {
    std::vector<ScriptEvent> e = parse(
        "# a comment line\n"
        "\n"
        "3 key LEFT down   # trailing comment\n"
        "4 key LEFT up\n"
        "5 key P repeat\n"
        "6 focus lost\n"
        "7 focus gained\n"
        "8 close\n");
    // Eight lines give six events: the comment line and the blank one leave nothing behind, and a
    // trailing comment does not disturb its line.
    expectEvents(e, {{3, ScriptAction::KeyDown, key::Left},
                     {4, ScriptAction::KeyUp, key::Left},
                     {5, ScriptAction::KeyRepeat, key::P},
                     {6, ScriptAction::FocusLost, 0},
                     {7, ScriptAction::FocusGained, 0},
                     {8, ScriptAction::Close, 0}});
}

TEST(ScriptParse, TapIsDownThenUpAtTheNextFrame) {
    // One line gives two events, the release one frame after the press: 10, then 11.
    expectEvents(parse("10 tap RETURN\n"), {{10, ScriptAction::KeyDown, key::Return},
                                            {11, ScriptAction::KeyUp, key::Return}});
    // The highest frame that still has a next one.
    expectEvents(parse("4294967294 tap A\n"), {{4294967294u, ScriptAction::KeyDown, key::A},
                                               {4294967295u, ScriptAction::KeyUp, key::A}});
}

TEST(ScriptParse, TypeSpreadsEachCharacterIntoDownAndUpInOneFrame) {
    // Eight characters make sixteen events, all in frame 20, so their order in the list is the
    // only thing that keeps them apart. Small and capital letters give the same key, with no shift
    // event, and a name in braces counts as one character.
    expectEvents(parse("20 type aZ9-.{SPACE}{BACK}{RETURN}\n"),
                 {{20, ScriptAction::KeyDown, key::A},
                  {20, ScriptAction::KeyUp, key::A},
                  {20, ScriptAction::KeyDown, key::Z},
                  {20, ScriptAction::KeyUp, key::Z},
                  {20, ScriptAction::KeyDown, key::Digit9},
                  {20, ScriptAction::KeyUp, key::Digit9},
                  {20, ScriptAction::KeyDown, key::Minus},
                  {20, ScriptAction::KeyUp, key::Minus},
                  {20, ScriptAction::KeyDown, key::Period},
                  {20, ScriptAction::KeyUp, key::Period},
                  {20, ScriptAction::KeyDown, key::Space},
                  {20, ScriptAction::KeyUp, key::Space},
                  {20, ScriptAction::KeyDown, key::Backspace},
                  {20, ScriptAction::KeyUp, key::Backspace},
                  {20, ScriptAction::KeyDown, key::Return},
                  {20, ScriptAction::KeyUp, key::Return}});
}

TEST(ScriptParse, JoystickCarriesItsNumbers) {
    std::vector<ScriptEvent> e = parse("2 joy 0 65535 3\n");
    // expectEvents does not look at x, y and buttons, so they are compared here one by one; the
    // size check comes first because e[0] needs an element.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].action, ScriptAction::Joystick);
    EXPECT_EQ(e[0].x, 0u);
    EXPECT_EQ(e[0].y, 65535u);
    EXPECT_EQ(e[0].buttons, 3u);
}

// A tap's release lands at the next frame, after events written later for that frame
// would otherwise come first: delivery goes by frame, then by the order of the lines.
TEST(ScriptParse, OrderIsByFrameThenByLine) {
    // The tap on the second line gives A down at 5 and A up at 6. That release comes before C,
    // also at 6, because the tap's line stands earlier, while B, written first, comes last with
    // frame 9. Sorting by frame must therefore keep the line order among equals.
    expectEvents(parse("9 key B down\n5 tap A\n6 key C down\n5 key D down\n"),
                 {{5, ScriptAction::KeyDown, key::A},
                  {5, ScriptAction::KeyDown, key::D},
                  {6, ScriptAction::KeyUp, key::A},
                  {6, ScriptAction::KeyDown, key::C},
                  {9, ScriptAction::KeyDown, key::B}});
}

TEST(ScriptParse, BadLinesAreRefusedWithTheirLineNumber) {
    const std::pair<const char*, int> cases[] = {
        {"key A down\n", 1},       {"x key A down\n", 1},  {"5\n", 1},
        {"5 key A\n", 1},          {"5 key A press\n", 1}, {"5 key WHAT down\n", 1},
        {"1 close\n5 tap\n", 2},   {"5 tap A B\n", 1},     {"5 type a{TAB}\n", 1},
        {"5 type a{SPACE\n", 1},   {"5 type a!\n", 1},     {"5 joy 1 2\n", 1},
        {"5 joy 1 2 x\n", 1},      {"5 focus away\n", 1},  {"5 close now\n", 1},
        {"#\n\n5 jump\n", 3},      {"-1 close\n", 1},      {"99999999999 close\n", 1},
        {"4294967295 tap A\n", 1},
    };
    for (const auto& c : cases) {
        // A fresh parser for each case, so an empty list at the end cannot be owed to an earlier
        // one.
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.first, error)) << c.first;
        EXPECT_NE(error.find("line " + std::to_string(c.second) + ":"), std::string::npos)
            << c.first << error;
        EXPECT_TRUE(s.events().empty());
    }
}

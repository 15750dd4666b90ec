// The settings as the file gives them: every setting read, every bad value reported with
// its line and replaced by its default, and the file a first run writes.
#include "config/game_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace k = platform::key;
using platform::ScaleMode;

namespace {

// Takes the text the same way as a settings file's content, through ConfigFile and then
// readConfig, so a case covers line parsing as well as the meaning of the values. The problems
// land in the caller's vector.
GameConfig read(const std::string& text, std::vector<ConfigProblem>& problems) {
    ConfigFile file;
    file.parse(text);
    return readConfig(file, problems);
}

// Compares field by field, so a setting added to GameConfig must be added here too, or a wrong
// value for it would pass unnoticed by the tests that rely on this.
bool sameConfig(const GameConfig& a, const GameConfig& b) {
    if (a.fullscreen != b.fullscreen || a.windowWidth != b.windowWidth ||
        a.windowHeight != b.windowHeight || a.scale != b.scale || a.musicVolume != b.musicVolume ||
        a.effectsVolume != b.effectsVolume || a.colourBlindPalette != b.colourBlindPalette ||
        a.showLogo != b.showLogo)
        return false;
    // Both ways of all four players are compared as KeyLists, where order and count matter: Keypad
    // 4, 4 is not the same as 4, Keypad 4.
    for (int i = 0; i < 4; ++i)
        if (a.keys[i].left != b.keys[i].left || a.keys[i].right != b.keys[i].right) return false;
    return true;
}

// One expected report. The line must match exactly, but the text is only searched for, so a case
// can quote the whole message or just the part it is about.
struct Problem {
    int line;
    const char* says;  // a part of the message
};

struct ReadCase {
    const char* what;
    std::string text;
    // Applied to a fresh GameConfig, so a case states only what differs from the defaults. With
    // both volumes given as 0 and 100, only the music changes, because 100 is already the default
    // for the effects.
    std::function<void(GameConfig&)> change;  // from the defaults to what is expected
    // Must list each report in the order of its line; one too many or too few fails the case.
    std::vector<Problem> problems;
};

// For cases that must end with nothing but defaults, mostly because the bad value falls back to
// its own default.
void none(GameConfig&) {}

// Two kinds of checks meet in this table. Some values are wrong on their own, such as a volume of
// 101 or an unknown key name. Others are wrong only beside another setting, as when two turns
// share a key. In both kinds the whole value goes back to its default: in "Keypad 6, Bar" the good
// first key is not kept alone, and the result is Keypad 6, 6.
TEST(GameConfig, ReadsEverySettingAndReportsBadValues) {
    const ReadCase cases[] = {
        {"an empty file is all defaults", "", none, {}},
        {"full screen off",
         "fullscreen = false\n",
         [](GameConfig& c) { c.fullscreen = false; },
         {}},
        {"switch words in any case",
         "fullscreen = No\n",
         [](GameConfig& c) { c.fullscreen = false; },
         {}},
        {"window size",
         "window_width = 800\nwindow_height = 600\n",
         [](GameConfig& c) {
             c.windowWidth = 800;
             c.windowHeight = 600;
         },
         {}},
        {"the smallest window",
         "window_width = 320\nwindow_height = 240\n",
         [](GameConfig& c) {
             // 320 and 240 are the lowest sizes taken. A width of 100, in a later case, is
             // reported and gives 1280, so a bad size from the file goes to the default and not to
             // the nearest allowed one.
             c.windowWidth = 320;
             c.windowHeight = 240;
         },
         {}},
        {"scale integer",
         "scale = integer\n",
         [](GameConfig& c) { c.scale = ScaleMode::Integer; },
         {}},
        {"scale nearest",
         "scale = Nearest\n",
         [](GameConfig& c) { c.scale = ScaleMode::Nearest; },
         {}},
        {"colour-blind palette on",
         "colour_blind_palette = yes\n",
         [](GameConfig& c) { c.colourBlindPalette = true; },
         {}},
        {"colour-blind palette no switch",
         "colour_blind_palette = deutan\n",
         none,
         {{1, "colour_blind_palette = deutan: not true or false; using false"}}},
        {"volumes at both ends",
         "music_volume = 0\neffects_volume = 100\n",
         [](GameConfig& c) { c.musicVolume = 0; },
         {}},
        {"a key", "player2_left = A\n", [](GameConfig& c) { c.keys[1].left = {k::A}; }, {}},
        {"keys in a list, names in any case",
         "player3_right = right ctrl,keypad 3 ,  Space\n",
         [](GameConfig& c) {
             // Blanks round the commas do not count, and the keys keep the order of the text:
             // "right ctrl,keypad 3 ,  Space" gives Right Ctrl, Numpad 3, Space.
             c.keys[2].right = {k::RightControl, k::Numpad3, k::Space};
         },
         {}},
        {"a key named twice counts once",
         "player1_left = Q, q\n",
         [](GameConfig& c) { c.keys[0].left = {k::Q}; },
         {}},
        {"the comma key alone",
         "player4_left = ,\n",
         [](GameConfig& c) { c.keys[3].left = {k::Comma}; },
         {}},
        {"the comma key by name in a list",
         "player4_right = Comma, .\n",
         [](GameConfig& c) {
             // Inside a list the comma separates names, so the key has to be written as Comma
             // there; a bare "," is understood as the key only when it is the whole value.
             c.keys[3].right = {k::Comma, k::Period};
         },
         {}},
        {"of a repeated setting the last counts",
         "music_volume = 10\nmusic_volume = 20\n",
         [](GameConfig& c) { c.musicVolume = 20; },
         {}},

        {"volume too loud",
         "# quiet\nmusic_volume = 101\n",
         none,
         {{2, "music_volume = 101: not a whole number from 0 to 100; using 100"}}},
        {"volume below zero", "effects_volume = -1\n", none, {{1, "effects_volume = -1"}}},
        {"volume in words", "effects_volume = loud\n", none, {{1, "not a whole number"}}},
        {"a value with a comment after it",
         "music_volume = 50 # half\n",
         none,
         {{1, "music_volume = 50 # half"}}},
        {"an empty value",
         "scale =\n",
         none,
         {{1, "scale = : not crisp, integer or nearest; using crisp"}}},
        {"window too narrow",
         "window_width = 100\nwindow_height = 600\n",
         [](GameConfig& c) { c.windowHeight = 600; },
         {{1, "window_width = 100: not a whole number from 320 to 16384; using 1280"}}},
        {"window absurdly tall", "window_height = 99999999999\n", none, {{1, "using 960"}}},
        {"a switch that is no switch",
         "fullscreen = maybe\n",
         none,
         {{1, "not true or false; using true"}}},
        {"an unknown scale", "scale = blurry\n", none, {{1, "not crisp, integer or nearest"}}},
        {"an unknown key",
         "player2_left = Foo\n",
         none,
         {{1, "\"Foo\" is not a key name; using Z"}}},
        {"one unknown key spoils the list",
         "player4_right = Keypad 6, Bar\n",
         none,
         {{1, "using Keypad 6, 6"}}},
        {"pause is no turn key",
         "player1_right = P\n",
         none,
         {{1, "P is kept for pause; using Right"}}},
        {"nor Escape",
         "player3_left = escape\n",
         none,
         {{1, "Escape is kept for leaving the match"}}},
        {"nor F12", "player3_left = N, F12\n", none, {{1, "F12 is kept for screenshots"}}},
        {"a list with a hole", "player2_right = X,\n", none, {{1, "a key name is missing"}}},
        {"no key at all", "player2_right =\n", none, {{1, "a key name is missing"}}},
        {"too many keys", "player2_right = A, B, C, D, E\n", none, {{1, "more than 4 keys"}}},
        {"a bad last value wins over a good first one",
         "music_volume = 10\nmusic_volume = x\n",
         none,
         {{2, "music_volume = x"}}},
        {"an unknown setting is reported and left",
         "a = 1\nmusic_volume = 5\n",
         [](GameConfig& c) { c.musicVolume = 5; },
         {{1, "unknown setting \"a\"; left as it is"}}},
        {"names are lower case",
         "Music_Volume = 5\n",
         none,
         {{1, "unknown setting \"Music_Volume\""}}},
        {"a line that is no setting",
         "volume 5\n",
         none,
         {{1, "\"volume 5\" is not a `name = value` line"}}},
        {"a key another player's default has: that player keeps it",
         "player1_left = Z\n",
         none,
         {{1, "player1_left = Z: Z already turns PLAYER 2 left (player2_left); using Left"}}},
        {"one shared key spoils the list",
         "player4_right = Keypad 6, X\n",
         none,
         {{1, "X already turns PLAYER 2 right (player2_right); using Keypad 6, 6"}}},
        {"the same key for both ways of one brush",
         "player3_right = N\n",
         none,
         {{1, "N already turns PLAYER 3 left (player3_left); using M"}}},
        {"of two settings with one key the later goes back",
         "player1_left = A\nplayer3_left = a\n",
         [](GameConfig& c) { c.keys[0].left = {k::A}; },
         {{2, "player3_left = A: A already turns PLAYER 1 left (player1_left); using N"}}},
        {"keys swapped between players are fine",
         "player1_left = Z\nplayer2_left = Left\n",
         [](GameConfig& c) {
             // Player 1's Z is refused when it stands alone, since player 2 has it by default.
             // Here player 2 has moved to Left, so shared keys must be looked for once every line
             // is read; a check made line by line would refuse the first one.
             c.keys[0].left = {k::Z};
             c.keys[1].left = {k::Left};
         },
         {}},
        {"a default coming back that is taken sends the earlier one back too",
         "player2_right = Left\nplayer1_left = Z\n",
         none,
         {{1, "player2_right = Left: Left already turns PLAYER 1 left (player1_left); using X"},
          {2, "player1_left = Z: Z already turns PLAYER 2 left (player2_left); using Left"}}},
        {"problems come in line order",
         "scale = x\nfoo = 1\nplayer1_left = P\n",
         none,
         {{1, "scale"}, {2, "foo"}, {3, "player1_left"}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ConfigProblem> problems;
        GameConfig got = read(c.text, problems);
        GameConfig expected;
        // The expected settings start from GameConfig's own defaults, so changing a default moves
        // most cases along with it, but the messages that quote one, such as "using 1280", have to
        // be edited by hand.
        c.change(expected);
        EXPECT_TRUE(sameConfig(got, expected));
        // A reader that asks for no problems gets the same settings, shared keys settled.
        ConfigFile file;
        file.parse(c.text);
        EXPECT_TRUE(sameConfig(readConfig(file), expected));
        ASSERT_EQ(problems.size(), c.problems.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].line, c.problems[i].line);
            EXPECT_NE(problems[i].text.find(c.problems[i].says), std::string::npos)
                << problems[i].text;
        }
    }
}

// The defaults are the keys the game always had.
TEST(GameConfig, DefaultKeysAreTheClassicOnes) {
    const GameConfig d;
    // Spelled out here instead of taken from the code under test, so a changed default shows up.
    // Player 4 has two keys for each turn, the keypad one first, and swapping them would fail
    // because lists compare in order.
    const KeyList expected[4][2] = {
        {{k::Left}, {k::Right}},
        {{k::Z}, {k::X}},
        {{k::N}, {k::M}},
        {{k::Numpad4, k::Digit4}, {k::Numpad6, k::Digit6}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.keys[i].left, expected[i][0]) << "player " << i + 1;
        EXPECT_EQ(d.keys[i].right, expected[i][1]) << "player " << i + 1;
    }
    EXPECT_TRUE(d.fullscreen);
    EXPECT_EQ(d.scale, ScaleMode::Crisp);
}

// A first run's file reads back as the defaults without a word, names every setting once
// with a comment before it, and changing any value in it is read.
TEST(GameConfig, TheFirstRunsFileIsCompleteAndReadsBack) {
    const std::string text = defaultConfigText();
    std::vector<ConfigProblem> problems;
    EXPECT_TRUE(sameConfig(read(text, problems), GameConfig()));
    EXPECT_TRUE(problems.empty());

    ConfigFile file;
    file.parse(text);
    const char* const names[] = {
        "fullscreen",           "window_width",  "window_height",  "scale",
        "colour_blind_palette", "music_volume",  "effects_volume", "show_logo",
        "player1_left",         "player1_right", "player2_left",   "player2_right",
        "player3_left",         "player3_right", "player4_left",   "player4_right"};
    std::vector<ConfigFile::Entry> entries = file.entries();
    // Stops the test on a wrong count, which keeps names[i] below within its array. An equal count
    // together with equal names at each place also proves that no setting is missing or written
    // twice.
    ASSERT_EQ(entries.size(), sizeof names / sizeof names[0]);
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_EQ(text.substr(0, 2), "# ");
    std::string value;
    ASSERT_TRUE(file.find("player4_left", value));
    // Keys are written by the names the reader accepts, in the order of the default list, which is
    // what lets the text read back unchanged.
    EXPECT_EQ(value, "Keypad 4, 4");

    // Both changes are made on the parsed first-run text and read again through toText(), the way
    // a hand-edited file would come in.
    file.set("player2_left", "Left Shift");
    file.set("effects_volume", "40");
    GameConfig changed = read(file.toText(), problems);
    EXPECT_EQ(changed.keys[1].left, KeyList{k::LeftShift});
    EXPECT_EQ(changed.effectsVolume, 40);
    EXPECT_TRUE(problems.empty());
}

// Sizes to be stored are brought to the nearest end of the accepted range, unlike bad sizes read
// from a file: 100 by 50 becomes 320 by 240, and 20000 by 30000 becomes 16384 by 16384. What is
// stored can then be read back without a report.
TEST(GameConfig, WindowSizeIsStoredWithinWhatTheFileAccepts) {
    const struct {
        int w, h;
        const char* width;
        const char* height;
    } cases[] = {
        {1000, 700, "1000", "700"}, {100, 50, "320", "240"}, {20000, 30000, "16384", "16384"}};
    for (const auto& c : cases) {
        ConfigFile file;
        // The width has a line and the height has none, so one text shows both outcomes: the width
        // changes in place, while the height is added at the end. The comment and the unknown
        // setting must come through untouched.
        file.parse("# mine\nwindow_width = 1280\nunknown = kept\n");
        storeWindowSize(file, c.w, c.h);
        EXPECT_EQ(file.toText(), std::string("# mine\nwindow_width = ") + c.width +
                                     "\nunknown = kept\nwindow_height = " + c.height + "\n");
    }
}

}  // namespace

// A turn's key list holds its keys in place: order and count make two lists differ, and a
// key past its room is left out rather than written past the list's end.
TEST(KeyList, KeepsOrderAndCountAndNeverGrowsPastItsRoom) {
    EXPECT_EQ((KeyList{k::A, k::B}), (KeyList{k::A, k::B}));
    EXPECT_NE((KeyList{k::A, k::B}), (KeyList{k::B, k::A}));
    EXPECT_NE((KeyList{k::A}), (KeyList{k::A, k::B}));
    // An empty list differs from one that holds the code 0, so the count takes part in the
    // comparison and not just the stored codes.
    EXPECT_NE(KeyList{}, (KeyList{0}));
    KeyList list;
    const int codes[] = {k::A, k::B, k::C, k::D, k::E, k::F};
    // Six keys are offered and four fit: A to D stay, E and F are dropped without any sign to the
    // caller.
    for (int code : codes) list.push_back(code);
    EXPECT_EQ(list, (KeyList{k::A, k::B, k::C, k::D}));
    // assign() replaces what the list held and keeps to the same room: of the five keys B to F,
    // the first four remain.
    list.assign(codes + 1, codes + 6);
    EXPECT_EQ(list, (KeyList{k::B, k::C, k::D, k::E}));
    // front() may be called on an empty list and then gives 0, so a caller needs no check of its
    // own before asking.
    EXPECT_EQ(KeyList{}.front(), 0);
}

// Of a repeated name only the last line counts and only its problem is told, in a file of a
// few lines and in one long past what the reader keeps on its stack.
TEST(GameConfig, TheLastOfARepeatedNameCountsInShortAndLongFiles) {
    // The text has three lines besides these, so the files are 6, 128, 129, 130 and 503 lines
    // long.
    for (int others : {3, 125, 126, 127, 500}) {
        std::string text = "music_volume = loud\n";
        for (int i = 0; i < others; ++i) text += "other_" + std::to_string(i) + " = 1\n";
        // Both names are repeated here, and the two cases differ: music_volume goes from a bad
        // value to a good one, which must leave no report, while other_0 is unknown both times and
        // must be reported once.
        text += "music_volume = 20\nother_0 = 2\n";
        std::vector<ConfigProblem> problems;
        const GameConfig c = read(text, problems);
        EXPECT_EQ(c.musicVolume, 20) << others;
        // Every other name once, told at its last line; nothing of the first music_volume.
        ASSERT_EQ(problems.size(), static_cast<size_t>(others)) << others;
        EXPECT_EQ(problems.back().line, others + 3) << others;
        EXPECT_NE(problems.back().text.find("\"other_0\""), std::string::npos) << others;
        for (const ConfigProblem& p : problems) EXPECT_GT(p.line, 1) << others << p.text;
    }
}

#include "config/game_config.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "config/key_names.h"

namespace {

using Reader = bool (*)(const std::string& value, GameConfig& config, std::string& why);
using Writer = std::string (*)(const GameConfig& config);

// Both functions are plain pointers, which the table's lambdas convert to because they capture
// nothing. A reader returns false and fills why when it rejects a value, and must then leave
// config untouched.
struct Setting {
    const char* name;
    const char* comment;  // written above it in a new file; null for none
    Reader read;
    Writer write;
};

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool readWhole(const std::string& value, int low, int high, int& out, std::string& why) {
    // The message is put together only for a value it turns down.
    auto refuse = [&] {
        why = "not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    };
    if (value.empty() || value.size() > 9) return refuse();
    for (char c : value)
        if (c < '0' || c > '9') return refuse();
    int n = std::atoi(value.c_str());
    if (n < low || n > high) return refuse();
    out = n;
    return true;
}

bool readSwitch(const std::string& value, bool& out, std::string& why) {
    const std::string v = lower(value);
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "false" || v == "no" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    why = "not true or false";
    return false;
}

}  // namespace

// The keys that do something else whatever the scene: they cannot also turn a brush.
const char* keyReservedFor(int code) {
    switch (code) {
        case platform::key::Escape: return "leaving the match";
        case platform::key::P: return "pause";
        case platform::key::F12: return "screenshots";
        default: return nullptr;
    }
}

namespace {

bool readKeys(const std::string& value, KeyList& out, std::string& why) {
    // The names between the commas, without blanks round them, each read where it stands.
    const std::string_view all(value);
    // The different keys named, kept up to one more than a list takes: past that, the names
    // are only checked.
    int codes[GameConfig::MaxKeysPerTurn + 1];
    size_t count = 0;
    for (size_t pos = 0;;) {
        const size_t comma = value == "," ? std::string::npos : all.find(',', pos);
        std::string_view name = all.substr(pos, comma == std::string::npos ? comma : comma - pos);
        const size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
        name = a == std::string::npos ? std::string_view() : name.substr(a, b - a + 1);
        if (name.empty()) {
            why = "a key name is missing (the comma key is written Comma)";
            return false;
        }
        int code = keyCodeOfName(name);
        if (code == 0) {
            why.assign(1, '"');
            why += name;
            why += "\" is not a key name";
            return false;
        }
        if (const char* use = keyReservedFor(code)) {
            why = std::string(nameOfKeyCode(code)) + " is kept for " + use;
            return false;
        }
        if (count < std::size(codes) && std::find(codes, codes + count, code) == codes + count)
            codes[count++] = code;
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (count > static_cast<size_t>(GameConfig::MaxKeysPerTurn)) {
        why = "more than " + std::to_string(GameConfig::MaxKeysPerTurn) + " keys";
        return false;
    }
    out.assign(codes, codes + count);
    return true;
}

const char* scaleName(platform::ScaleMode mode) {
    switch (mode) {
        case platform::ScaleMode::Integer: return "integer";
        case platform::ScaleMode::Nearest: return "nearest";
        default: return "crisp";
    }
}

// Player counts from 0, so player1_left is readTurn<0, true>. Template arguments rather than
// captured values keep each instance an ordinary function that fits the table's pointers.
template <int Player, bool Left>
bool readTurn(const std::string& v, GameConfig& c, std::string& why) {
    return readKeys(v, Left ? c.keys[Player].left : c.keys[Player].right, why);
}
template <int Player, bool Left>
std::string writeTurn(const GameConfig& c) {
    return keyListText(Left ? c.keys[Player].left : c.keys[Player].right);
}

const char* const KeysComment =
    "# The keys that turn each brush left and right, by the names SDL gives them (the\n"
    "# labels of a US keyboard: A, Z, 4, Keypad 4, Left, Right Ctrl, Space, ...). Several\n"
    "# keys are separated by commas (the comma key itself is written Comma). Escape, P and\n"
    "# F12 are kept for leaving, pause and screenshots. PLAYER 1 steers with the stick or\n"
    "# gamepad when neither or both of its keys are held. The options screen (O on the\n"
    "# title menu) sets them by pressing the key.";

const Setting Settings[] = {
    {"fullscreen",
     "# Full screen (true) or in a window (false). Alt+Enter switches while playing;\n"
     "# daubrix --fullscreen or --window chooses for one run without changing this.",
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readSwitch(v, c.fullscreen, why);
     },
     [](const GameConfig& c) { return std::string(c.fullscreen ? "true" : "false"); }},
    {"window_width",
     "# The window's size in pixels when not full screen (at least 320 by 240). The game\n"
     "# keeps the size you give the window by resizing it.",
     [](const std::string& v, GameConfig& c, std::string& why) {
         // The same limits that storeWindowSize clamps to, so a size the game writes is one it
         // will read back.
         return readWhole(v, GameConfig::MinWindowWidth, GameConfig::MaxWindowSide, c.windowWidth,
                          why);
     },
     [](const GameConfig& c) { return std::to_string(c.windowWidth); }},
    {"window_height", nullptr,
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readWhole(v, GameConfig::MinWindowHeight, GameConfig::MaxWindowSide, c.windowHeight,
                          why);
     },
     [](const GameConfig& c) { return std::to_string(c.windowHeight); }},
    {"scale",
     "# How the 640x480 picture fills a bigger screen or window:\n"
     "#   crisp    the largest whole number of screen pixels per pixel, then smoothly to\n"
     "#            fit: every pixel the same size, edges sharp (the default)\n"
     "#   integer  whole numbers only, with black bars round the picture\n"
     "#   nearest  sharp pixels stretched straight to fit (some a screen pixel wider)",
     [](const std::string& v, GameConfig& c, std::string& why) {
         const std::string s = lower(v);
         if (s == "crisp")
             c.scale = platform::ScaleMode::Crisp;
         else if (s == "integer")
             c.scale = platform::ScaleMode::Integer;
         else if (s == "nearest")
             c.scale = platform::ScaleMode::Nearest;
         else {
             why = "not crisp, integer or nearest";
             return false;
         }
         return true;
     },
     [](const GameConfig& c) { return std::string(scaleName(c.scale)); }},
    {"colour_blind_palette",
     "# Paint colours that stay apart for colour-blind players (deuteranopia, protanopia\n"
     "# and tritanopia): true or false.",
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readSwitch(v, c.colourBlindPalette, why);
     },
     [](const GameConfig& c) { return std::string(c.colourBlindPalette ? "true" : "false"); }},
    {"music_volume", "# Volumes from 0 (silent) to 100 (full).",
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readWhole(v, 0, 100, c.musicVolume, why);
     },
     [](const GameConfig& c) { return std::to_string(c.musicVolume); }},
    {"effects_volume", nullptr,
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readWhole(v, 0, 100, c.effectsVolume, why);
     },
     [](const GameConfig& c) { return std::to_string(c.effectsVolume); }},
    {"show_logo",
     "# The maker's logo before the title menu (true), or straight to the title (false).",
     [](const std::string& v, GameConfig& c, std::string& why) {
         return readSwitch(v, c.showLogo, why);
     },
     [](const GameConfig& c) { return std::string(c.showLogo ? "true" : "false"); }},
    {"player1_left", KeysComment, readTurn<0, true>, writeTurn<0, true>},
    {"player1_right", nullptr, readTurn<0, false>, writeTurn<0, false>},
    {"player2_left", nullptr, readTurn<1, true>, writeTurn<1, true>},
    {"player2_right", nullptr, readTurn<1, false>, writeTurn<1, false>},
    {"player3_left", nullptr, readTurn<2, true>, writeTurn<2, true>},
    {"player3_right", nullptr, readTurn<2, false>, writeTurn<2, false>},
    {"player4_left", nullptr, readTurn<3, true>, writeTurn<3, true>},
    {"player4_right", nullptr, readTurn<3, false>, writeTurn<3, false>},
};

const Setting* settingNamed(std::string_view name) {
    // The names' lengths known once: most names are told apart by theirs.
    static const struct Names {
        std::string_view of[std::size(Settings)];
        Names() {
            for (size_t i = 0; i < std::size(Settings); ++i) of[i] = Settings[i].name;
        }
    } names;
    for (size_t i = 0; i < std::size(Settings); ++i)
        if (name == names.of[i]) return &Settings[i];
    return nullptr;
}

// The eight turn-key lists, PLAYER 1's left first, as the table names them.
const int TurnLists = 8;
KeyList& turnList(GameConfig& c, int i) {
    return i % 2 == 0 ? c.keys[i / 2].left : c.keys[i / 2].right;
}
const KeyList& turnList(const GameConfig& c, int i) {
    return i % 2 == 0 ? c.keys[i / 2].left : c.keys[i / 2].right;
}
int turnListOf(std::string_view name) {
    // "player" N "_left" or "_right", N from 1 to 4, matched in place.
    if (name.size() < 12 || name.compare(0, 6, "player") != 0 || name[6] < '1' || name[6] > '4')
        return -1;
    const int player = name[6] - '1';
    if (name.substr(7) == "_left") return player * 2;
    if (name.substr(7) == "_right") return player * 2 + 1;
    return -1;
}
std::string turnListName(int i) {
    return "player" + std::to_string(i / 2 + 1) + (i % 2 == 0 ? "_left" : "_right");
}

// A key turns one brush one way only. Of two lists that share a key, the one set later in
// the file (a default counts as set first) goes back to its default; the defaults share no
// key, so this ends with every key in one list. `setOnLine` holds the line of each list
// read from the file, 0 for a default. The problems go to `found`, unless it is null.
void settleSharedKeys(GameConfig& config, int (&setOnLine)[TurnLists],
                      std::vector<ConfigProblem>* found) {
    static const GameConfig defaults;
    for (;;) {
        int loser = -1, winner = -1, shared = 0;
        for (int i = 0; i < TurnLists; ++i) {
            if (setOnLine[i] == 0 || (loser >= 0 && setOnLine[i] < setOnLine[loser])) continue;
            for (int j = 0; j < TurnLists; ++j) {
                if (j == i || setOnLine[j] > setOnLine[i]) continue;
                for (int code : turnList(config, i)) {
                    const KeyList& other = turnList(config, j);
                    if (std::find(other.begin(), other.end(), code) == other.end()) continue;
                    loser = i;
                    winner = j;
                    shared = code;
                }
            }
        }
        if (loser < 0) return;
        const KeyList& back = turnList(defaults, loser);
        if (found) {
            const std::string owner =
                "PLAYER " + std::to_string(winner / 2 + 1) + (winner % 2 == 0 ? " left" : " right");
            found->push_back({setOnLine[loser],
                              turnListName(loser) + " = " + keyListText(turnList(config, loser)) +
                                  ": " + nameOfKeyCode(shared) + " already turns " + owner + " (" +
                                  turnListName(winner) + "); using " + keyListText(back)});
        }
        turnList(config, loser) = back;
        setOnLine[loser] = 0;
    }
}

}  // namespace

std::string keyListText(const KeyList& codes) {
    std::string out;
    for (int code : codes) {
        const char* name = nameOfKeyCode(code);
        if (!name) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

namespace {

// The settings in the file, and its problems into `problems` unless it is null: their
// messages are put together only when someone asks for them.
GameConfig readSettings(const ConfigFile& file, std::vector<ConfigProblem>* problems) {
    GameConfig config;
    static const GameConfig defaults;
    std::vector<ConfigProblem> found;
    int turnSetOn[TurnLists] = {};
    const size_t lines = file.lineCount();
    if (problems) found.reserve(lines);
    // Of repeated names the last one counts, and only its problem is reported: the lines
    // that set a name no later line sets, found in one pass from the end through a table of
    // the names seen (open addressing, one block: a file of many names stays quick).
    size_t slots = 16;
    while (slots < 2 * lines) slots *= 2;
    // The table's slots (a line's index + 1; 0 for a free slot), then a mark for each line
    // that is the last of its name: on the stack for a file of a usual size (a new file has
    // about 60 lines), in one block for a longer one.
    uint32_t small[3 * 128];
    std::vector<uint32_t> large;
    uint32_t* seen = small;
    if (slots + lines <= std::size(small)) {
        std::fill(small, small + slots + lines, 0u);
    } else {
        large.assign(slots + lines, 0);
        seen = large.data();
    }
    uint32_t* last = seen + slots;
    const std::hash<std::string_view> hash;
    for (size_t i = lines; i-- > 0;) {
        const ConfigFile::LineView line = file.lineAt(i);
        if (line.kind != ConfigFile::Setting) continue;
        for (size_t slot = hash(line.name) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            if (seen[slot] == 0) {
                seen[slot] = static_cast<uint32_t>(i + 1);
                last[i] = 1;
                break;
            }
            if (file.lineAt(seen[slot] - 1).name == line.name) break;
        }
    }
    // In file order, so the problems come in the order of their lines.
    std::string value, why;  // kept across the lines, so their room is made once
    for (size_t i = 0; i < lines; ++i) {
        const ConfigFile::LineView line = file.lineAt(i);
        const int number = static_cast<int>(i) + 1;
        if (line.kind == ConfigFile::Odd) {
            if (!problems) continue;
            std::string text;
            text.reserve(line.value.size() + 48);
            text += '"';
            text += line.value;
            text += "\" is not a `name = value` line; left as it is";
            found.push_back({number, std::move(text)});
            continue;
        }
        if (line.kind != ConfigFile::Setting || !last[i]) continue;
        const Setting* setting = settingNamed(line.name);
        if (!setting) {
            if (!problems) continue;
            std::string text;
            text.reserve(line.name.size() + 40);
            text += "unknown setting \"";
            text += line.name;
            text += "\"; left as it is";
            found.push_back({number, std::move(text)});
            continue;
        }
        value.assign(line.value.data(), line.value.size());
        why.clear();
        if (!setting->read(value, config, why)) {
            if (!problems) continue;
            const std::string fallback = setting->write(defaults);
            std::string text;
            text.reserve(std::strlen(setting->name) + value.size() + why.size() + fallback.size() +
                         13);
            text += setting->name;
            text += " = ";
            text += value;
            text += ": ";
            text += why;
            text += "; using ";
            text += fallback;
            found.push_back({number, std::move(text)});
        } else if (int list = turnListOf(line.name); list >= 0) {
            turnSetOn[list] = number;
        }
    }
    // The shared keys' problems join at their lines, after those already there (as a
    // stable sort by line would put them).
    if (!problems) {
        settleSharedKeys(config, turnSetOn, nullptr);
        return config;
    }
    std::vector<ConfigProblem> shared;
    settleSharedKeys(config, turnSetOn, &shared);
    for (ConfigProblem& p : shared) {
        auto at = std::upper_bound(found.begin(), found.end(), p.line,
                                   [](int line, const ConfigProblem& q) { return line < q.line; });
        found.insert(at, std::move(p));
    }
    if (problems->empty())
        *problems = std::move(found);
    else
        problems->insert(problems->end(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
    return config;
}

}  // namespace

GameConfig readConfig(const ConfigFile& file, std::vector<ConfigProblem>& problems) {
    return readSettings(file, &problems);
}

GameConfig readConfig(const ConfigFile& file) { return readSettings(file, nullptr); }

std::string defaultConfigText() {
    const GameConfig defaults;
    std::string out =
        "# Daubrix settings: one `name = value` a line; lines starting with # are comments.\n"
        "# The game wrote this file with every setting at its default. It keeps lines it does\n"
        "# not know, and says on standard error when a value is not one it can use.\n";
    // Each value comes from the row's own writer applied to the defaults, so this text and the
    // defaults in GameConfig cannot drift apart.
    for (const Setting& s : Settings) {
        if (s.comment) out += std::string("\n") + s.comment + "\n";
        out += std::string(s.name) + " = " + s.write(defaults) + "\n";
    }
    return out;
}

void storeWindowSize(ConfigFile& file, int width, int height) {
    // Clamped first so that the reader will accept the values on the next run: 200 by 100 is
    // stored as 320 by 240.
    width = std::min(std::max(width, GameConfig::MinWindowWidth), GameConfig::MaxWindowSide);
    height = std::min(std::max(height, GameConfig::MinWindowHeight), GameConfig::MaxWindowSide);
    // set changes the last line of that name, which is also the one readConfig goes by.
    file.set("window_width", std::to_string(width));
    file.set("window_height", std::to_string(height));
}

void storeChangedSettings(ConfigFile& file, const GameConfig& now, const GameConfig& before) {
    for (const Setting& s : Settings) {
        const std::string value = s.write(now);
        if (value != s.write(before)) file.set(s.name, value);
    }
}

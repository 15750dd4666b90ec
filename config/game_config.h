#pragma once
// What the player sets in daubrix.conf: full screen or a window and the window's size, how
// the picture is scaled, the two volumes, and the keys that turn each brush. Read from the
// file's lines by one table of settings, which also writes the commented file of a first
// run; a bad value is reported and its default used, a missing one takes its default.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

// The game key codes that turn a brush one way, in the order the file names them: at most
// Capacity of them, kept in place (a settings read makes no allocation for them). Adding
// one past Capacity leaves the list as it was; the settings reader turns down a longer list.
class KeyList {
public:
    static constexpr size_t Capacity = 4;
    using value_type = int;
    using iterator = int*;
    using const_iterator = const int*;

    KeyList() = default;
    KeyList(std::initializer_list<int> codes) { assign(codes.begin(), codes.end()); }

    const int* begin() const { return codes_; }
    const int* end() const { return codes_ + size_; }
    int* begin() { return codes_; }
    int* end() { return codes_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int front() const { return size_ ? codes_[0] : 0; }  // 0 (no key) for an empty list
    int operator[](size_t i) const { return codes_[i]; }

    void clear() { size_ = 0; }
    void push_back(int code) {
        if (size_ < Capacity) codes_[size_++] = code;
    }
    // The first Capacity codes of [first, last).
    void assign(const int* first, const int* last) {
        size_ = 0;
        for (; first != last && size_ < Capacity; ++first) codes_[size_++] = *first;
    }

    friend bool operator==(const KeyList& a, const KeyList& b) {
        if (a.size_ != b.size_) return false;
        for (size_t i = 0; i < a.size_; ++i)
            if (a.codes_[i] != b.codes_[i]) return false;
        return true;
    }
    friend bool operator!=(const KeyList& a, const KeyList& b) { return !(a == b); }

private:
    int codes_[Capacity] = {};
    uint8_t size_ = 0;
};

// The keys that turn one brush; any one of them held counts.
struct TurnKeys {
    KeyList left, right;
};

struct GameConfig {
    static constexpr int MinWindowWidth = 320, MinWindowHeight = 240, MaxWindowSide = 16384;
    static constexpr int MaxKeysPerTurn = static_cast<int>(KeyList::Capacity);

    bool fullscreen = true;
    int windowWidth = 1280, windowHeight = 960;
    platform::ScaleMode scale = platform::ScaleMode::Crisp;
    int musicVolume = 100, effectsVolume = 100;  // 0 to 100
    bool colourBlindPalette = false;  // the paints in colours colour-blind players tell apart
    bool showLogo = true;             // false: the game opens on the title menu
    // PLAYER 1 to 4. PLAYER 1 steers by the stick when neither or both of its keys are held.
    TurnKeys keys[4] = {
        {{platform::key::Left}, {platform::key::Right}},
        {{platform::key::Z}, {platform::key::X}},
        {{platform::key::N}, {platform::key::M}},
        {{platform::key::Numpad4, platform::key::Digit4},
         {platform::key::Numpad6, platform::key::Digit6}},
    };
};

struct ConfigProblem {
    int line;  // 1-based line of the file
    std::string text;
};

// The settings in the file; problems lists every bad value (with the default taken
// instead), unknown setting and line that is not `name = value`, in file order.
GameConfig readConfig(const ConfigFile& file, std::vector<ConfigProblem>& problems);
// The same settings, for a reader that has no use for the problems: their messages are
// never put together.
GameConfig readConfig(const ConfigFile& file);

// The text of a new settings file: every setting at its default, each with a comment.
std::string defaultConfigText();

// The window size as the file writes it, clamped to the sizes the file accepts.
void storeWindowSize(ConfigFile& file, int width, int height);

// A list of keys as the file writes it: "Keypad 4, 4".
std::string keyListText(const KeyList& codes);

// What a key is kept for whatever the scene ("pause" for P), so that it cannot turn a
// brush; null for any other key.
const char* keyReservedFor(int code);

// Writes into the file, line for line, every setting whose value in `now` differs from the
// one in `before`; the other lines stay as they are.
void storeChangedSettings(ConfigFile& file, const GameConfig& now, const GameConfig& before);

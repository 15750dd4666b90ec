#pragma once
// What the player sets in daubrix.conf: full screen or a window and the window's size, how
// the picture is scaled, the two volumes, and the keys that turn each brush. Read from the
// file's lines by one table of settings, which also writes the commented file of a first
// run; a bad value is reported and its default used, a missing one takes its default.
#include <string>
#include <vector>

#include "config/config_file.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

// The keys that turn one brush; any one of them held counts.
struct TurnKeys {
    std::vector<int> left, right;  // game key codes
};

struct GameConfig {
    static constexpr int MinWindowWidth = 320, MinWindowHeight = 240, MaxWindowSide = 16384;
    static constexpr int MaxKeysPerTurn = 4;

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

// The text of a new settings file: every setting at its default, each with a comment.
std::string defaultConfigText();

// The window size as the file writes it, clamped to the sizes the file accepts.
void storeWindowSize(ConfigFile& file, int width, int height);

// A list of keys as the file writes it: "Keypad 4, 4".
std::string keyListText(const std::vector<int>& codes);

// What a key is kept for whatever the scene ("pause" for P), so that it cannot turn a
// brush; null for any other key.
const char* keyReservedFor(int code);

// Writes into the file, line for line, every setting whose value in `now` differs from the
// one in `before`; the other lines stay as they are.
void storeChangedSettings(ConfigFile& file, const GameConfig& now, const GameConfig& before);

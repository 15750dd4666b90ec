#pragma once
// The real game's command line: a few switches for this run; everything lasting is in the
// settings file.
#include <string>

struct CommandLine {
    bool help = false;
    bool version = false;
    int fullscreen = -1;  // -1: as the settings say; 0: --window; 1: --fullscreen
    bool noSound = false;
    bool noMusic = false;
    std::string replay;  // --replay FILE: watch that match instead of playing
    bool host = false;   // --host: host an online room
    std::string join;    // --join CODE: join that room, as "ABCD-EFGH"
    std::string watch;   // --watch CODE: watch that room's match (no seat)
    std::string hub;     // --hub ADDRESS: the hub of this run's rooms; empty: the default
};

// False for an option the game does not know (or a word that is not an option), a room code
// that is not one, or options that do not go together, with `error` saying which. Of
// --fullscreen and --window the last one counts.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

// The usage text, naming the settings file at `settingsPath` (when not empty).
std::string usageText(const std::string& settingsPath);

// "daubrix 1.0.0".
std::string versionText();

#pragma once
// The settings file on disk: daubrix.conf in the player's configuration folder. A first
// run writes it with every setting at its default; later runs read it, and the game writes
// back only what the player changed by playing (the window's size, the options screen),
// line for line.
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/game_config.h"

// $XDG_CONFIG_HOME/daubrix/daubrix.conf, else ~/.config/daubrix/daubrix.conf; empty
// without a home folder.
std::string settingsFilePath();

class SettingsStore {
public:
    // Files bigger than this are not settings files.
    static constexpr size_t MaxFileSize = 64 * 1024;

    explicit SettingsStore(std::string path) : path_(std::move(path)) {}

    // Reads the file, or writes the default one when there is none. Everything worth telling
    // the player (bad values, unreadable or unwritable file) is added to `messages`, each a
    // line that starts with the file's name.
    GameConfig load(std::vector<std::string>& messages);
    // Writes a new window size into the file when it differs from the one read; true when
    // nothing had to be written or the write worked. The size goes into the file as it is
    // on disk at that moment, so edits made while the game ran are kept (and said); a size
    // the player wrote into the file meanwhile wins over the window's. Messages, here and
    // from load, hold no raw control characters (they are written as escapes).
    bool saveWindowSize(int width, int height, std::vector<std::string>& messages);
    // Writes every setting that differs from the one read (the options screen's changes)
    // into the file, line for line; true when nothing had to be written or the write worked.
    bool save(const GameConfig& config, std::vector<std::string>& messages);

    const std::string& path() const { return path_; }
    // The settings as the file holds them now (the defaults when it could not be read).
    const GameConfig& stored() const { return loaded_; }

private:
    GameConfig read(std::vector<std::string>& messages);
    bool writeWindowSize(int width, int height, std::vector<std::string>& messages);

    std::string path_;
    std::string readText_;  // the file's bytes as last read or written
    ConfigFile file_;
    bool readable_ = false;  // the file's lines are known (read, or just written)
    GameConfig loaded_;
};

/*
 * Loads the settings from disk and later writes a changed window size back into the same lines.
 * load must come first: it fills file_ and sets readable_, without which saveWindowSize refuses to
 * write a new size. loaded_ holds the settings as last read or saved and is what a new size is
 * compared with.
 */
#include "config/settings_store.h"

#include "platform/file_store.h"
#include "platform/user_folders.h"

std::string settingsFilePath() {
    std::string dir = platform::configDirectory();
    return dir.empty() ? dir : dir + "/daubrix.conf";
}

GameConfig SettingsStore::load(std::vector<std::string>& messages) {
    // Cleared first, so a load that fails after an earlier success also stops later saves.
    readable_ = false;
    if (path_.empty()) {
        messages.push_back("no home folder: the settings are the defaults and are not saved");
        loaded_ = GameConfig();
        return loaded_;
    }
    std::string text, error;
    switch (platform::readSmallFile(path_, MaxFileSize, text, error)) {
        case platform::ReadStatus::Missing:
            text = defaultConfigText();
            // If the default file cannot be written, readable_ stays false and no later save is
            // tried.
            if (platform::replaceFile(path_, text, error))
                readable_ = true;
            else
                messages.push_back(path_ + ": cannot write the settings file: " + error);
            file_.parse(text);
            loaded_ = GameConfig();
            return loaded_;
        case platform::ReadStatus::Failed:
            messages.push_back(path_ + ": cannot read the settings file (" + error +
                               "); using the defaults");
            loaded_ = GameConfig();
            return loaded_;
        case platform::ReadStatus::Ok:
            break;
    }
    readable_ = true;
    file_.parse(text);
    std::vector<ConfigProblem> problems;
    loaded_ = readConfig(file_, problems);
    for (const ConfigProblem& p : problems)
        messages.push_back(path_ + ":" + std::to_string(p.line) + ": " + p.text);
    return loaded_;
}

bool SettingsStore::saveWindowSize(int width, int height, std::vector<std::string>& messages) {
    if (width == loaded_.windowWidth && height == loaded_.windowHeight) return true;
    // A file that could not be read is never written over.
    if (!readable_) return false;
    // Changes only the lines in memory. loaded_ keeps the old size until the write succeeds, so a
    // failed save is tried again on the next call.
    storeWindowSize(file_, width, height);
    std::string error;
    if (!platform::replaceFile(path_, file_.toText(), error)) {
        messages.push_back(path_ + ": cannot save the window size: " + error);
        return false;
    }
    // Reading the lines again puts the clamped size into loaded_. The problems are dropped because
    // load has already reported them.
    std::vector<ConfigProblem> ignored;
    loaded_ = readConfig(file_, ignored);
    return true;
}

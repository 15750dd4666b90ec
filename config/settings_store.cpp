/*
 * Keeps the settings as they were last read or written, both as text and as values, and uses them
 * to work out what a later save must change. Loading fills that state, and both kinds of save
 * depend on it, so load comes first. A save reads the file afresh, puts only the game's own
 * changes into those lines, and replaces the file. The kept state moves on only once the file on
 * disk and the values agree, so a failed write leaves the change still to be saved.
 */
#include "config/settings_store.h"

#include "base/printable_text.h"
#include "platform/file_store.h"
#include "platform/user_folders.h"

std::string settingsFilePath() {
    std::string dir = platform::configDirectory();
    // Without a folder the path stays empty, which read answers with the defaults and a message.
    return dir.empty() ? dir : dir + "/daubrix.conf";
}

GameConfig SettingsStore::load(std::vector<std::string>& messages) {
    // Messages the caller already had are left alone; only those added from here on are escaped.
    const size_t first = messages.size();
    GameConfig config = read(messages);
    // A file's bytes may hold anything: no raw control character reaches the terminal.
    for (size_t i = first; i < messages.size(); ++i) messages[i] = printableText(messages[i]);
    return config;
}

GameConfig SettingsStore::read(std::vector<std::string>& messages) {
    // Cleared first, so that each early return below leaves the store refusing to write until a
    // read or a first write succeeds.
    readable_ = false;
    readText_.clear();
    if (path_.empty()) {
        messages.push_back("no home folder: the settings are the defaults and are not saved");
        loaded_ = GameConfig();
        return loaded_;
    }
    std::string text, error;
    switch (platform::readSmallFile(path_, MaxFileSize, text, error)) {
        case platform::ReadStatus::Missing:
            text = defaultConfigText();
            if (platform::replaceFile(path_, text, error)) {
                readable_ = true;
                readText_ = text;
            } else
                messages.push_back(path_ + ": cannot write the settings file: " + error);
            // Parsed even when the write failed: save compares against these lines to tell whether
            // a setting changed.
            file_.parse(text);
            loaded_ = GameConfig();
            return loaded_;
        case platform::ReadStatus::Failed:
            messages.push_back(path_ + ": cannot read the settings file (" + error +
                               "); using the defaults");
            loaded_ = GameConfig();
            return loaded_;
        case platform::ReadStatus::Ok: break;
    }
    readable_ = true;
    readText_ = text;
    file_.parse(text);
    std::vector<ConfigProblem> problems;
    loaded_ = readConfig(file_, problems);
    for (const ConfigProblem& p : problems)
        messages.push_back(path_ + ":" + std::to_string(p.line) + ": " + p.text);
    return loaded_;
}

bool SettingsStore::saveWindowSize(int width, int height, std::vector<std::string>& messages) {
    const size_t first = messages.size();
    bool ok = writeWindowSize(width, height, messages);
    for (size_t i = first; i < messages.size(); ++i) messages[i] = printableText(messages[i]);
    return ok;
}

bool SettingsStore::writeWindowSize(int width, int height, std::vector<std::string>& messages) {
    // Tested before readable_, so an unchanged size counts as success even when there is no file
    // to write to.
    if (width == loaded_.windowWidth && height == loaded_.windowHeight) return true;
    // A file that could not be read is never written over.
    if (!readable_) return false;
    // What the game changed goes into the file as it is now: the player (or a sync tool) may
    // have edited it while the game ran, and those edits are theirs.
    std::string now, error;
    switch (platform::readSmallFile(path_, MaxFileSize, now, error)) {
        case platform::ReadStatus::Missing:
            messages.push_back(path_ +
                               ": the settings file was removed while the game ran; the "
                               "window size is not saved");
            return false;
        case platform::ReadStatus::Failed:
            messages.push_back(path_ + ": cannot read the settings file again (" + error +
                               "), so the window size is not saved over it");
            return false;
        case platform::ReadStatus::Ok: break;
    }
    ConfigFile current;
    current.parse(now);
    // Compared byte for byte, so an edit to a comment counts too, though only a changed size stops
    // the write.
    const bool edited = now != readText_;
    if (edited) {
        const GameConfig theirs = readConfig(current);
        // With 1280x960 loaded, 1600x900 now in the file and a window of 1000x700, the file keeps
        // 1600x900 and the result is still true.
        if (theirs.windowWidth != loaded_.windowWidth ||
            theirs.windowHeight != loaded_.windowHeight) {
            // The player set a size of their own meanwhile: theirs stands.
            messages.push_back(path_ +
                               ": the window size in the file was changed while the game "
                               "ran; the game keeps that one, not the window's");
            file_ = current;
            readText_ = now;
            // Later calls measure against the player's size, not the one read at the start.
            loaded_ = theirs;
            return true;
        }
    }
    storeWindowSize(current, width, height);
    const std::string text = current.toText();
    if (!platform::replaceFile(path_, text, error)) {
        messages.push_back(path_ + ": cannot save the window size: " + error);
        return false;
    }
    if (edited)
        messages.push_back(path_ +
                           ": the file was changed while the game ran; the game kept "
                           "those changes and wrote only the window size into it");
    file_ = current;
    readText_ = text;
    // Read back from the lines rather than copied from width and height, since storing clamps
    // them: a width of 200 is kept as 320.
    loaded_ = readConfig(file_);
    return true;
}

bool SettingsStore::save(const GameConfig& config, std::vector<std::string>& messages) {
    // A trial on a copy: if the text comes out the same, the disk is not touched.
    ConfigFile wanted = file_;
    storeChangedSettings(wanted, config, loaded_);
    if (wanted.toText() == file_.toText()) return true;
    // A file that could not be read is never written over.
    if (!readable_) return false;
    // As with the window size: the changes go into the file as it is on disk now, so what
    // the player edited in it meanwhile stays.
    std::string now, error;
    switch (platform::readSmallFile(path_, MaxFileSize, now, error)) {
        case platform::ReadStatus::Missing:
            messages.push_back(printableText(path_ +
                                             ": the settings file was removed while the game ran; "
                                             "the settings are not saved"));
            return false;
        case platform::ReadStatus::Failed:
            messages.push_back(printableText(path_ + ": cannot read the settings file again (" +
                                             error + "), so the settings are not saved over it"));
            return false;
        case platform::ReadStatus::Ok: break;
    }
    ConfigFile current;
    current.parse(now);
    // Only differences between config and loaded_ are written. If the music volume went from 100
    // to 60 in the game while the player set the effects volume to 30 in the file, both stay; a
    // setting changed in both places takes the game's value.
    storeChangedSettings(current, config, loaded_);
    const std::string text = current.toText();
    if (!platform::replaceFile(path_, text, error)) {
        messages.push_back(printableText(path_ + ": cannot save the settings: " + error));
        return false;
    }
    file_ = current;
    readText_ = text;
    // This also takes in the player's edits from disk, so stored() may differ from the config
    // passed in.
    loaded_ = readConfig(file_);
    return true;
}

// Where the player's pictures go: XDG_PICTURES_DIR from the environment or from
// user-dirs.dirs, as the user-directories rules read them.
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // Only the first call for a name saves the old value. The test below sets XDG_PICTURES_DIR
    // three times, and saving each time would restore one of its own values in place of the
    // original.
    void set(const char* name, const char* value) {
        if (saved_.find(name) == saved_.end()) {
            const char* old = getenv(name);
            saved_[name] =
                old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string());
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        for (const auto& s : saved_)
            if (s.second.first)
                setenv(s.first.c_str(), s.second.second.c_str(), 1);
            else
                unsetenv(s.first.c_str());
    }

private:
    // The bool says whether the variable was set at all, so one that was unset is removed again
    // and not left empty.
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

// The text and the home folder are passed in, so the reading rules are checked without a file or
// the environment. An empty result means that no valid line was found.
TEST(UserFolders, UserDirsLines) {
    const struct {
        const char* what;
        std::string text;
        std::string found;
    } cases[] = {
        {"relative to home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"absolute", "XDG_PICTURES_DIR=\"/data/pics\"\n", "/data/pics"},
        {"blanks round the sign", "  XDG_PICTURES_DIR = \"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"among others, after a comment",
         "# "
         "XDG_PICTURES_DIR=\"/no\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"$HOME/"
         "Images\"\n",
         "/home/p/Images"},
        {"the last valid line counts", "XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"relative\"\n",
         "/a"},
        {"a relative path is not valid", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"$HOME must stand alone", "XDG_PICTURES_DIR=\"$HOMEX/Pictures\"\n", ""},
        {"without quotes", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
        {"another name that begins alike", "XDG_PICTURES_DIRS=\"/x\"\n", ""},
        {"home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::userDirFromText(c.text, "XDG_PICTURES_DIR", "/home/p"), c.found)
            << c.what;
}

TEST(UserFolders, PicturesFolderFromTheEnvironmentElseUserDirs) {
    TempFolder config;
    // The folder is written with a slash at its end, and the results below are expected without
    // it.
    writeFile(config.file("user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Pictures/\"\n");
    ScopedEnv env;
    // The lines in the file are relative to $HOME, so a fixed home makes the expected paths the
    // same on every machine.
    env.set("HOME", "/home/p");
    env.set("XDG_CONFIG_HOME", config.path().c_str());

    env.set("XDG_PICTURES_DIR", "/shots");
    EXPECT_EQ(platform::picturesDirectory(), "/shots");
    // A relative value counts as unset: the answer comes from the file, exactly as when the
    // variable is removed below.
    env.set("XDG_PICTURES_DIR", "relative");  // ignored like any relative XDG path
    EXPECT_EQ(platform::picturesDirectory(), "/home/p/Pictures");
    env.set("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(platform::picturesDirectory(), "/home/p/Pictures");

    // A pictures folder that is home itself gives no folder here, although userDirFromText above
    // does return /home/p for a plain $HOME. The file is rewritten between calls, so its contents
    // must be read anew each time.
    writeFile(config.file("user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/\"\n");  // switched off
    EXPECT_EQ(platform::picturesDirectory(), "");
    // With no line for pictures the answer is empty too; no default folder is made up.
    writeFile(config.file("user-dirs.dirs"), "");
    EXPECT_EQ(platform::picturesDirectory(), "");
}

}  // namespace

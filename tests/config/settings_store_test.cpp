// The settings file on disk: written on a first run, read later, the window size written
// back line for line, and never a half-written or clobbered file.
#include "config/settings_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(SettingsStore, AFirstRunWritesTheDefaults) {
    TempFolder home;
    const std::string path = home.file("config/daubrix/daubrix.conf");
    std::vector<std::string> messages;
    // Loading is what creates the file, along with the folders missing above it; the store itself
    // is a temporary that is gone after this line.
    GameConfig config = SettingsStore(path).load(messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(readFile(path), defaultConfigText());
    EXPECT_TRUE(config.fullscreen);
    // The exact listing also shows that writing left no temporary file beside the settings.
    EXPECT_EQ(namesIn(home.file("config/daubrix")), std::vector<std::string>{"daubrix.conf"});
    struct stat st;
    ASSERT_EQ(stat(home.file("config").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // a base folder the game makes is the player's alone
}

TEST(SettingsStore, BadValuesAreToldWithTheFileAndLine) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    writeFile(path, "music_volume = 30\neffects_volume = 300\n");
    std::vector<std::string> messages;
    GameConfig config = SettingsStore(path).load(messages);
    EXPECT_EQ(config.musicVolume, 30);
    EXPECT_EQ(config.effectsVolume, 100);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              path + ":2: effects_volume = 300: not a whole number from 0 to 100; using 100");
    EXPECT_EQ(readFile(path),
              "music_volume = 30\neffects_volume = 300\n");  // read, never rewritten
}

// Only the two size lines change: the player's comments, unknown settings, odd lines and
// even bad values stay as they were.
TEST(SettingsStore, TheWindowSizeIsWrittenBackLineForLine) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    // Has a width but no height, Windows line ends, and three lines that loading complains about.
    const std::string before =
        "# my settings\r\nwindow_width = 800\r\nfrom_a_newer_game = yes\r\nnot a setting\r\nscale "
        "= blurry\r\n";
    writeFile(path, before);
    std::vector<std::string> messages;
    SettingsStore store(path);
    store.load(messages);
    // Loading has reported the odd lines; they are dropped so that the check after saving sees
    // only what saving adds.
    messages.clear();

    // 800 comes from the file and 960 is the default for the missing height. Since this equals
    // what was loaded, the file keeps even its line ends.
    EXPECT_TRUE(store.saveWindowSize(800, 960, messages));  // what was read: nothing to write
    EXPECT_EQ(readFile(path), before);

    EXPECT_TRUE(store.saveWindowSize(1024, 700, messages));
    EXPECT_TRUE(messages.empty());
    // A real write puts plain newlines on every line, including those whose text is unchanged. The
    // height had no line to replace, so it goes last.
    EXPECT_EQ(readFile(path),
              "# my settings\nwindow_width = 1024\nfrom_a_newer_game = yes\nnot a setting\nscale = "
              "blurry\n"
              "window_height = 700\n");
    EXPECT_EQ(namesIn(home.path()),
              std::vector<std::string>{"daubrix.conf"});  // no temporary file left

    // A new store has to take the size from disk, not from anything the first one remembers.
    GameConfig again = SettingsStore(path).load(messages);
    EXPECT_EQ(again.windowWidth, 1024);
    EXPECT_EQ(again.windowHeight, 700);
}

// The player edits the file while the game runs: the window size goes into the file as it is
// then, every edit kept; a size the player wrote meanwhile wins over the window's.
TEST(SettingsStore, EditsMadeWhileTheGameRunsAreKept) {
    const std::string before =
        "# mine\nmusic_volume = 80\nwindow_width = 800\nwindow_height = 600\n";
    const struct {
        const char* what;
        std::string edited;  // the file when the game ends; empty: as it was read
        std::string after;
        bool said;
    } cases[] = {
        {"no edit", "", "# mine\nmusic_volume = 80\nwindow_width = 1024\nwindow_height = 700\n",
         false},
        {"other settings edited",
         "# mine\nmusic_volume = 20\nwindow_width = 800\nwindow_height = 600\nplayer1_left = A\n",
         "# mine\nmusic_volume = 20\nwindow_width = 1024\nwindow_height = 700\nplayer1_left = A\n",
         true},
        {"the size itself edited", "window_width = 900\nwindow_height = 600\n",
         "window_width = 900\nwindow_height = 600\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home;
        const std::string path = home.file("daubrix.conf");
        writeFile(path, before);
        std::vector<std::string> messages;
        SettingsStore store(path);
        store.load(messages);
        ASSERT_TRUE(messages.empty());
        if (!c.edited.empty()) writeFile(path, c.edited);
        EXPECT_TRUE(store.saveWindowSize(1024, 700, messages));
        EXPECT_EQ(readFile(path), c.after);
        EXPECT_EQ(messages.size(), c.said ? 1u : 0u);
        for (const std::string& m : messages) EXPECT_EQ(m.rfind(path + ": ", 0), 0u) << m;
        EXPECT_EQ(namesIn(home.path()), std::vector<std::string>{"daubrix.conf"});
    }
    // Removed while the game ran: not written again.
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    writeFile(path, before);
    std::vector<std::string> messages;
    SettingsStore store(path);
    store.load(messages);
    unlink(path.c_str());
    EXPECT_FALSE(store.saveWindowSize(1024, 700, messages));
    EXPECT_FALSE(exists(path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("removed"), std::string::npos) << messages[0];
}

// Whatever bytes the file holds, what the game says has no raw control character in it, and
// a write-back leaves every line reading as it did.
TEST(SettingsStore, OddBytesAreToldPrintablyAndKeptAsTheyRead) {
    const struct {
        const char* what;
        std::string text;
        std::string says;  // one message holds this
    } cases[] = {
        {"CRCRLF", "music_volume = loud\r\r\nwindow_width = 800\r\r\n",
         ":1: music_volume = loud: not a whole number from 0 to 100; using 100"},
        {"a CR inside a line", "music_volume = 5\r0\n",
         ":1: music_volume = 5\\r0: not a whole number"},
        {"two byte-order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "fullscreen = maybe\n",
         ":1: fullscreen = maybe:"},
        {"a byte-order mark inside", "fullscreen = false\n\xEF\xBB\xBFscale = crisp\n",
         ":2: \"\\uFEFFscale = crisp\" is not a `name = value` line"},
        {"a NUL", std::string("music_volume = 2\0 0\n", 20),
         ":1: music_volume = 2\\0 0: not a whole number"},
        {"an escape sequence", "\x1B[2Jscale = crisp\n", ":1: \"\\x1B[2Jscale = crisp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home;
        const std::string path = home.file("daubrix.conf");
        writeFile(path, c.text);
        std::vector<std::string> messages;
        SettingsStore store(path);
        GameConfig first = store.load(messages);
        const std::vector<std::string> told = messages;
        bool found = false;
        for (const std::string& m : messages) {
            found = found || m.find(c.says) != std::string::npos;
            for (char ch : m) EXPECT_FALSE((unsigned char)ch < 0x20 || ch == 0x7F) << m;
            EXPECT_EQ(m.find("\xEF\xBB\xBF"), std::string::npos) << m;
        }
        EXPECT_TRUE(found) << (messages.empty() ? std::string() : messages[0]);
        ASSERT_TRUE(store.saveWindowSize(1000, 700, messages));
        // The next start reads every setting as this one did, the size apart.
        std::vector<std::string> again;
        GameConfig second = SettingsStore(path).load(again);
        EXPECT_EQ(second.windowWidth, 1000);
        EXPECT_EQ(second.musicVolume, first.musicVolume);
        EXPECT_EQ(second.fullscreen, first.fullscreen);
        EXPECT_EQ(second.scale, first.scale);
        EXPECT_EQ(again, told) << "the same problems are told";
    }
}

// The file as a link into the player's dotfiles folder stays a link; the target changes.
TEST(SettingsStore, ALinkedFileIsWrittenThrough) {
    TempFolder home;
    ASSERT_EQ(mkdir(home.file("dotfiles").c_str(), 0700), 0);
    writeFile(home.file("dotfiles/daubrix.conf"), "fullscreen = false\n");
    // The relative target is resolved from the folder that holds the link, not from the working
    // directory.
    ASSERT_EQ(symlink("dotfiles/daubrix.conf", home.file("daubrix.conf").c_str()), 0);
    std::vector<std::string> messages;
    SettingsStore store(home.file("daubrix.conf"));
    EXPECT_FALSE(store.load(messages).fullscreen);
    EXPECT_TRUE(store.saveWindowSize(700, 500, messages));
    struct stat st;
    // Looks at the link itself; stat would follow it and describe the target, hiding a link that
    // had been replaced by a plain file.
    ASSERT_EQ(lstat(home.file("daubrix.conf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(home.file("dotfiles/daubrix.conf")),
              "fullscreen = false\nwindow_width = 700\nwindow_height = 500\n");
}

// What the options screen changes goes into the lines that hold it; the rest of the file,
// the player's comments and lines the game does not know among them, stays as it was.
TEST(SettingsStore, ChangedSettingsAreWrittenLineForLine) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    const std::string before =
        "# mine\nplayer1_left = Left\nmusic_volume = 100 \nfrom_a_newer_game = yes\nfullscreen = true\n";
    writeFile(path, before);
    std::vector<std::string> messages;
    SettingsStore store(path);
    GameConfig config = store.load(messages);
    messages.clear();

    EXPECT_TRUE(store.save(config, messages));  // nothing changed: nothing written
    EXPECT_EQ(readFile(path), before);

    config.keys[0].left = {platform::key::Q};
    config.keys[0].right = {platform::key::W};
    config.musicVolume = 60;
    config.colourBlindPalette = true;
    EXPECT_TRUE(store.save(config, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(
        readFile(path),
        "# mine\nplayer1_left = Q\nmusic_volume = 60\nfrom_a_newer_game = yes\nfullscreen = true\n"
        "colour_blind_palette = true\nplayer1_right = W\n");
    EXPECT_EQ(store.stored().musicVolume, 60);

    // Back to what the file had at first: the lines say so again, none is added.
    config.musicVolume = 100;
    EXPECT_TRUE(store.save(config, messages));
    EXPECT_NE(readFile(path).find("\nmusic_volume = 100\n"), std::string::npos);

    std::vector<std::string> told;
    GameConfig again = SettingsStore(path).load(told);
    EXPECT_EQ(again.keys[0].left, KeyList{platform::key::Q});
    EXPECT_EQ(again.keys[0].right, KeyList{platform::key::W});
    EXPECT_TRUE(again.colourBlindPalette);
    EXPECT_TRUE(again.showLogo);
    ASSERT_EQ(told.size(), 1u);  // only the line the game does not know
    EXPECT_NE(told[0].find("from_a_newer_game"), std::string::npos) << told[0];
}

// The player edits the file while the game runs; a change on the options screen then goes
// into the file as it is on disk, and the edit stays.
TEST(SettingsStore, ChangesGoIntoTheFileAsItIsNow) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    writeFile(path, "music_volume = 100\n");
    std::vector<std::string> messages;
    SettingsStore store(path);
    GameConfig config = store.load(messages);
    writeFile(path, "music_volume = 100\n# added meanwhile\nscale = nearest\n");
    config.keys[0].left = {platform::key::Q};
    EXPECT_TRUE(store.save(config, messages));
    EXPECT_EQ(readFile(path),
              "music_volume = 100\n# added meanwhile\nscale = nearest\nplayer1_left = Q\n");
    // The window size is written as before, and finds nothing changed behind its back.
    messages.clear();
    EXPECT_TRUE(store.saveWindowSize(800, 600, messages));
    EXPECT_TRUE(messages.empty()) << messages[0];
}

TEST(SettingsStore, AFailedSaveIsToldAndAnUnreadFileIsNeverWritten) {
    TempFolder home;
    // Unreadable: a folder where the file should be.
    {
        std::vector<std::string> messages;
        SettingsStore store(home.path());
        GameConfig config = store.load(messages);
        config.musicVolume = 10;
        messages.clear();
        EXPECT_FALSE(store.save(config, messages));
    }
    // Read, then its folder replaced by a file: the save fails and says why.
    ASSERT_EQ(mkdir(home.file("gone").c_str(), 0700), 0);
    const std::string path = home.file("gone/daubrix.conf");
    writeFile(path, "music_volume = 50\n");
    std::vector<std::string> messages;
    SettingsStore store(path);
    GameConfig config = store.load(messages);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(rmdir(home.file("gone").c_str()), 0);
    writeFile(home.file("gone"), "x");
    config.musicVolume = 20;
    EXPECT_FALSE(store.save(config, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(
                  path +
                  ": the settings file was removed while the game ran; the settings are not saved"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(readFile(home.file("gone")), "x");
}

// A failed load gives usable defaults with exactly one message, and afterwards the same store
// refuses to save the window size.
TEST(SettingsStore, AFileThatCannotBeHadLeavesTheDefaultsAndIsNeverWritten) {
    TempFolder home;
    // Stands where the second case needs a folder, so creating the path below it fails. Its
    // content is checked at the end to show that it was left alone.
    writeFile(home.file("a-file"), "x");
    const struct {
        const char* what;
        std::string path;
        std::string says;
    } cases[] = {
        {"a folder where the file should be", home.path(),
         "cannot read the settings file (a folder, not a file)"},
        {"a file where a folder should be", home.file("a-file/daubrix/daubrix.conf"),
         "cannot write the settings file: " + home.file("a-file/daubrix") + ": Not a directory"},
        {"no home folder at all", "", "no home folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> messages;
        SettingsStore store(c.path);
        GameConfig config = store.load(messages);
        EXPECT_TRUE(config.fullscreen);
        // Must hold before messages[0] is read, as an empty list has no first element.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
        messages.clear();
        EXPECT_FALSE(store.saveWindowSize(700, 500, messages));
    }
    EXPECT_EQ(readFile(home.file("a-file")), "x");
}

TEST(SettingsStore, ThePathFollowsXdgConfigHome) {
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    const char* oldHome = getenv("HOME");
    // Copied before the loop changes the environment, since setenv may invalidate the strings
    // getenv returned. From then on the old pointers are only tested for null.
    const std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";
    const struct {
        const char* config;  // null: unset
        const char* home;
        std::string path;
    } cases[] = {
        {"/x/conf", "/home/p", "/x/conf/daubrix/daubrix.conf"},
        {nullptr, "/home/p", "/home/p/.config/daubrix/daubrix.conf"},
        {"relative/conf", "/home/p",
         "/home/p/.config/daubrix/daubrix.conf"},  // relative is ignored
        {"", "/home/p", "/home/p/.config/daubrix/daubrix.conf"},
    };
    for (const auto& c : cases) {
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(settingsFilePath(), c.path) << (c.config ? c.config : "(unset)");
    }
    // The pointer decides, not the copy: an empty copy could mean either unset or set to nothing,
    // and each is put back as it was. Later tests in this process then see the original
    // environment.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace

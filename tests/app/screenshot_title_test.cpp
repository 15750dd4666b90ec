// What the player is told without a picture or a sound: F12 saves the frame on screen and
// the title says where; the title says when the game is paused. And what the loop takes
// from the settings and keeps of a resized window.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/screenshot.h"
#include "app/window_title.h"
#include "audio/sound_bank.h"
#include "gfx/display.h"
#include "platform/key_codes.h"
#include "platform/png_writer.h"
#include "tests/app/loop_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

namespace k = platform::key;

namespace {

// Checks the text in the window title bar, the pictures F12 writes, and two paths through the main
// loop: waiting while paused, and window settings. The first tests drive WindowTitle and
// saveScreenshot directly with hand-picked times and dates; later ones play keys into a whole
// TestGame, or into a LoopRun where the waits themselves matter. Screenshots go wherever the
// environment points, so the tests that take one through the game first construct a
// ScopedPictures, and only then the game. Expected titles are built from this separator.
const std::string Dash = " \xE2\x80\x94 ";

// XDG_PICTURES_DIR pointed at a fresh folder for one test.
class ScopedPictures {
public:
    // The old value is copied into a string before setenv, because the pointer from getenv may not
    // outlive a change to the environment.
    ScopedPictures() {
        const char* old = getenv("XDG_PICTURES_DIR");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_PICTURES_DIR", folder.path().c_str(), 1);
    }
    // The destructor's body runs before its members are destroyed, so the variable stops naming
    // the temporary folder before that folder object goes.
    ~ScopedPictures() {
        if (had_)
            setenv("XDG_PICTURES_DIR", old_.c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
    }
    // The game adds its own subfolder below the pictures folder; nothing here creates it, and one
    // test puts a plain file at this path instead.
    std::string shots() const { return folder.file("Daubrix"); }
    TempFolder folder;

private:
    // Keeps a variable that was unset apart from one set to an empty string, since old_ is empty
    // in both cases.
    bool had_ = false;
    std::string old_;
};

// Encodes the headless platform's last presented frame with its current palette. The width is
// passed as the pitch too, as the rows lie packed. The result can be compared byte for byte with a
// saved file.
std::string bytesOfShown(const platform::HeadlessPlatform& p) {
    const platform::HeadlessFrame& f = p.presentedFrame();
    return platform::encodePng(f.pixels.data(), f.width, f.height, f.width, p.palette());
}

// A notice lasts 3000 ms and hides the pause text meanwhile. Given at 1000, it still has 1 ms left
// at 3999 and is gone at 4000. An untilChange of -1 means no change is due, while 0 means the
// notice has run out but no refresh has dropped it yet.
TEST(WindowTitle, PausedAndNotices) {
    const struct {
        const char* what;
        bool paused;
        bool notice;  // a notice "saved" given at time 1000
        uint32_t now;
        std::string title;
        int untilChange;
    } cases[] = {
        {"plain", false, false, 5000, "Daubrix", -1},
        {"paused", true, false, 5000, "Daubrix" + Dash + "paused", -1},
        {"a notice at once", false, true, 1000, "Daubrix" + Dash + "saved", 3000},
        {"a notice over the pause", true, true, 3999, "Daubrix" + Dash + "saved", 1},
        {"the notice gone", true, true, 4000, "Daubrix" + Dash + "paused", 0},
    };
    for (const auto& c : cases) {
        WindowTitle title;
        if (c.notice) title.notice("saved", 1000);
        EXPECT_EQ(title.text(c.paused, c.now), c.title) << c.what;
        EXPECT_EQ(title.untilChange(c.now), c.untilChange) << c.what;
    }
    // Across the millisecond counter's wrap.
    WindowTitle title;
    // Unsigned subtraction carries the age over the wrap: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ms, which leaves 2488 of the 3000.
    title.notice("saved", 0xFFFFFF00u);
    EXPECT_EQ(title.text(false, 0x100u), "Daubrix" + Dash + "saved");
    EXPECT_EQ(title.untilChange(0x100u), 3000 - 0x200);
}

// Seven refreshes give four titles. The first is not passed on because the plain title is already
// in place, and the one at 3000 finds the notice 2900 ms old, so still showing. At 3100 it is
// exactly 3000 ms old and gives way to the pause.
TEST(WindowTitle, TheWindowHearsOnlyOfChanges) {
    platform::HeadlessPlatform p;
    WindowTitle title;
    title.refresh(p.window(), false, 0);
    title.refresh(p.window(), true, 40);
    title.refresh(p.window(), true, 80);
    title.notice("saved", 100);
    title.refresh(p.window(), true, 100);
    title.refresh(p.window(), true, 3000);
    title.refresh(p.window(), true, 3100);
    title.refresh(p.window(), false, 3140);
    EXPECT_EQ(p.titles(),
              (std::vector<std::string>{"Daubrix" + Dash + "paused", "Daubrix" + Dash + "saved",
                                        "Daubrix" + Dash + "paused", "Daubrix"}));
    EXPECT_EQ(title.untilChange(3140), -1);
}

TEST(Screenshot, NamedByDateAndTimeNeverOverwritten) {
    // std::tm counts years from 1900 and months from zero, so month 0 must come out as 01 in the
    // name.
    std::tm when = {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    EXPECT_EQ(screenshotFileName(when, 1), "daubrix-2026-01-05_09-07-03.png");
    EXPECT_EQ(screenshotFileName(when, 2), "daubrix-2026-01-05_09-07-03-2.png");

    TempFolder dir;
    platform::Surface frame(4, 3);
    frame.fill(nullptr, 1);
    platform::Colour palette[256] = {};
    palette[1] = {10, 20, 30};
    // Neither level of this path exists yet, so the first save succeeds only if it creates both.
    // The second save has the same second in its name and must move on to the -2 suffix.
    const std::string folder = dir.file("Pictures/Daubrix");
    ScreenshotResult first = saveScreenshot(frame, palette, folder, when);
    ScreenshotResult second = saveScreenshot(frame, palette, folder, when);
    ASSERT_TRUE(first.saved) << first.error;
    ASSERT_TRUE(second.saved) << second.error;
    EXPECT_EQ(first.path, folder + "/daubrix-2026-01-05_09-07-03.png");
    EXPECT_EQ(second.path, folder + "/daubrix-2026-01-05_09-07-03-2.png");
    EXPECT_EQ(readFile(first.path),
              platform::encodePng(frame.pixels(), 4, 3, frame.pitch(), palette));

    // A plain file used as a parent folder makes the save fail even when the tests run as root,
    // which a folder without write permission would not.
    writeFile(dir.file("a-file"), "x");
    ScreenshotResult failed = saveScreenshot(frame, palette, dir.file("a-file/Daubrix"), when);
    EXPECT_FALSE(failed.saved);
    EXPECT_NE(failed.error.find("Not a directory"), std::string::npos) << failed.error;
    EXPECT_FALSE(saveScreenshot(frame, palette, "", when).saved);
}

TEST(Screenshot, WithoutAPicturesFolderTheDataFolderTakesThem) {
    // Only the restoring half of the fixture is wanted here: the variable is unset straight away,
    // and the destructor still puts the caller's value back.
    ScopedPictures pictures;
    unsetenv("XDG_PICTURES_DIR");
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = config ? config : "";
    setenv("XDG_CONFIG_HOME", pictures.folder.path().c_str(), 1);  // no user-dirs.dirs in it
    TestGame game;
    // An EXPECT, not an ASSERT, so that a failure still reaches the lines below that restore
    // XDG_CONFIG_HOME.
    EXPECT_EQ(screenshotFolder(), game.dataDir());
    if (config)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// F12 in the game: the frame on screen, into the pictures folder; the title names the
// file for three seconds. The keyboard's auto-repeat takes no second picture.
TEST(Screenshot, F12SavesTheFrameOnScreen) {
    ScopedPictures pictures;
    TestGame game;
    game.frames(100);
    // Taken before the key goes down, because the frame run after it may present a new picture;
    // the file must match what was on screen at the press.
    const std::string shown = bytesOfShown(game.platform());
    game.press(k::F12);
    game.platform().keyRepeat(k::F12);
    game.frame();
    game.release(k::F12);
    std::vector<std::string> files = namesIn(pictures.shots());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(pictures.shots() + "/" + files[0]), shown);
    EXPECT_EQ(game.platform().title(), "Daubrix" + Dash + "screenshot saved: " + files[0]);
    game.frames(73);  // 2960 ms after the press
    EXPECT_NE(game.platform().title(), "Daubrix");
    // Frames are 40 ms apart: one frame and then 73 made 2960 ms, and this one reaches 3000, when
    // the notice ends.
    game.frames(1);
    EXPECT_EQ(game.platform().title(), "Daubrix");
}

TEST(Screenshot, AFailedScreenshotSaysSo) {
    ScopedPictures pictures;
    // With a file in its place the folder cannot be made, so the save fails inside the running
    // game.
    writeFile(pictures.shots(), "a file where the folder would be");
    TestGame game;
    game.frames(5);
    game.press(k::F12);
    game.frame();
    EXPECT_EQ(game.platform().title(), "Daubrix" + Dash + "screenshot not saved");
}

TEST(PausedTitle, PAndTheForegroundShowInTheTitle) {
    TestGame game;
    game.frames(3);
    game.tap(k::P);
    EXPECT_EQ(game.platform().title(), "Daubrix" + Dash + "paused");
    game.tap(k::P);
    game.frame();
    EXPECT_EQ(game.platform().title(), "Daubrix");
    game.platform().focus(false);
    game.frame();
    EXPECT_EQ(game.platform().title(), "Daubrix" + Dash + "paused");
    game.platform().focus(true);
    game.frame();
    EXPECT_EQ(game.platform().title(), "Daubrix");
    // Two pauses and two resumes, each reported once; the frames between them add nothing.
    EXPECT_EQ(game.platform().titles().size(), 4u);
}

// Paused, the loop waits for ever, except while a notice is in the title: then it wakes
// when the notice is due to go, puts "paused" back, and waits for ever again.
TEST(PausedTitle, AScreenshotWhilePausedLeavesThePausedTitleAfterIt) {
    ScopedPictures pictures;
    LoopRun r;
    bool posted = false;
    std::vector<int> waitsAfter;
    r.onFrame = [&](unsigned frame) {
        if (frame == 5) {
            r.platform.keyDown(k::P);
            r.platform.keyUp(k::P);
            r.platform.keyDown(k::F12);
            r.platform.keyUp(k::F12);
            posted = true;
        }
    };
    r.onWait = [&](int timeout) {
        // Only waits after the keys were posted count, as the loop also waits between ordinary
        // frames.
        if (posted) waitsAfter.push_back(timeout);
    };
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(waitsAfter.size(), 2u);
    EXPECT_EQ(waitsAfter[0], 3000);
    EXPECT_EQ(waitsAfter[1], -1);
    ASSERT_EQ(r.platform.titles().size(), 3u);
    EXPECT_EQ(r.platform.titles()[0], "Daubrix" + Dash + "paused");
    // Only the start is compared, since the rest of the name comes from the real clock.
    EXPECT_EQ(r.platform.titles()[1].find("Daubrix" + Dash + "screenshot saved: daubrix-"), 0u);
    EXPECT_EQ(r.platform.titles()[2], "Daubrix" + Dash + "paused");
    EXPECT_EQ(r.frames, 5u);
}

TEST(WindowSettings, TheLoopHandsTheSettingsOnAndKeepsAResizedWindow) {
    LoopRun r;
    r.runOptions.config.fullscreen = false;
    r.runOptions.config.windowWidth = 800;
    r.runOptions.config.windowHeight = 600;
    r.runOptions.config.scale = platform::ScaleMode::Integer;
    r.runOptions.config.effectsVolume = 30;
    r.runOptions.config.musicVolume = 40;
    r.onFrame = [&](unsigned frame) {
        if (frame == 3) r.platform.resize(1000, 700);
        if (frame == 5) r.platform.close();
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_FALSE(r.platform.fullScreen());
    EXPECT_EQ(r.platform.windowWidth(), 800);
    EXPECT_EQ(r.platform.windowHeight(), 600);
    EXPECT_EQ(r.platform.scaleMode(), platform::ScaleMode::Integer);
    EXPECT_EQ(r.platform.effectsVolume(), 30);
    EXPECT_EQ(r.platform.musicVolume(), 40);
    // The platform still reports the 800 by 600 it was handed at the start, while the new size
    // goes into the app's settings.
    EXPECT_EQ(r.app->config().windowWidth, 1000);
    EXPECT_EQ(r.app->config().windowHeight, 700);
}

}  // namespace

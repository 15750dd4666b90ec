// The options screen with a settings file behind it: what the player sets is in force at
// once (volumes, screen, scaling) and in the file, line for line; a file that cannot be
// written is said on the screen; the keys set are the match's.
#include "menus/options_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "config/settings_store.h"
#include "gfx/display.h"
#include "menus/match_settings.h"
#include "menus/menu_phase.h"
#include "menus/title_scene.h"
#include "platform/key_codes.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform::key;

OptionsScene& options(TestGame& game) { return *game.app().sceneAs<OptionsScene>(); }

// A game whose options screen writes into `store`, opened on the screen.
void openWithStore(TestGame& game, SettingsStore& store) {
    std::vector<std::string> messages;
    game.app().config() = store.load(messages);
    game.app().setSettingsStore(&store);
    openScene(game, SceneOptionsStart);
}

void down(TestGame& game, int n) {
    for (int i = 0; i < n; ++i) chord(game, {Down});
}

TEST(OptionsScene, ChangesAreInForceAndWrittenLineForLine) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    writeFile(path, "# my keys\nplayer1_left = Left\nscale = crisp\n");
    SettingsStore store(path);
    TestGame game;
    openWithStore(game, store);

    chord(game, {Return});
    chord(game, {Q});
    chord(game, {Down});
    chord(game, {Return});
    chord(game, {W});
    EXPECT_EQ(readFile(path), "# my keys\nplayer1_left = Q\nscale = crisp\nplayer1_right = W\n");
    EXPECT_EQ(game.app().config().keys[0].left, KeyList{Q});

    down(game, 8);  // MUSIC VOLUME
    ASSERT_EQ(options(game).cursor(), OptionsMusic);
    chord(game, {Left});
    chord(game, {Left});
    EXPECT_EQ(game.platform().musicVolume(), 80);
    chord(game, {Down});
    chord(game, {Left});
    EXPECT_EQ(game.platform().effectsVolume(), 90);
    chord(game, {Down});
    chord(game, {Return});  // SCREEN: a window
    EXPECT_FALSE(game.platform().fullScreen());
    chord(game, {Down});
    chord(game, {Right});  // SCALE: integer
    EXPECT_EQ(game.platform().scaleMode(), platform::ScaleMode::Integer);
    chord(game, {Down});
    chord(game, {Return});  // COLOUR BLIND: on, the palette at once
    EXPECT_TRUE(game.app().display().colourBlindPalette());
    chord(game, {Down});
    chord(game, {Return});  // LOGO AT START: skip
    EXPECT_EQ(
        readFile(path),
        "# my keys\nplayer1_left = Q\nscale = integer\nplayer1_right = W\nmusic_volume = 80\n"
        "effects_volume = 90\nfullscreen = false\ncolour_blind_palette = true\nshow_logo = false\n");

    // The next run reads it all back.
    std::vector<std::string> messages;
    GameConfig again = SettingsStore(path).load(messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(again.keys[0].right, KeyList{W});
    EXPECT_EQ(again.musicVolume, 80);
    EXPECT_FALSE(again.fullscreen);
    EXPECT_TRUE(again.colourBlindPalette);
    EXPECT_FALSE(again.showLogo);
}

// A run's --window or --fullscreen is this run's only: a change to another row does not
// write it into the file.
TEST(OptionsScene, TheCommandLinesScreenIsNotWritten) {
    TempFolder home;
    const std::string path = home.file("daubrix.conf");
    writeFile(path, "fullscreen = true\n");
    SettingsStore store(path);
    TestGame game;
    openWithStore(game, store);
    game.app().config().fullscreen = false;  // as --window leaves it
    down(game, 13);                          // COLOUR BLIND
    chord(game, {Return});
    EXPECT_EQ(readFile(path), "fullscreen = true\ncolour_blind_palette = true\n");
}

TEST(OptionsScene, AFileThatCannotBeWrittenIsSaidOnTheScreen) {
    TempFolder home;
    writeFile(home.file("a-file"), "x");
    SettingsStore store(home.file("a-file/daubrix.conf"));
    TestGame game;
    openWithStore(game, store);
    down(game, 13);
    chord(game, {Return});
    EXPECT_TRUE(game.app().config().colourBlindPalette);  // in force for this run all the same
    EXPECT_EQ(options(game).message(), "THE SETTINGS FILE COULD NOT BE WRITTEN");
}

// While a key row waits, P is a key like any other (refused there) and pauses nothing;
// after the wait, and after the screen, it pauses again.
TEST(OptionsScene, PIsRefusedNotAPauseWhileAKeyIsAwaited) {
    TestGame game;
    openScene(game, SceneOptionsStart);
    chord(game, {Return});
    ASSERT_TRUE(options(game).listening());
    chord(game, {P});
    EXPECT_EQ(game.app().loop().paused, 0);
    EXPECT_EQ(options(game).message(), "P IS KEPT FOR PAUSE - PRESS ANOTHER");
    chord(game, {Escape});
    EXPECT_FALSE(options(game).listening());
    EXPECT_EQ(game.app().hotkeysEnabled(), 1);
    EXPECT_EQ(game.app().sceneId(), SceneOptions);  // the Escape ended the wait, not the screen
    // Leaving while a key is awaited cannot happen, but a scene torn down mid-wait (the
    // window closed) gives the hot keys back too.
    chord(game, {Return});
    EXPECT_EQ(game.app().hotkeysEnabled(), 0);
    game.app().destroyScenes();
    EXPECT_EQ(game.app().hotkeysEnabled(), 1);
}

// Every refused key leaves every player's keys as they were; a refused key's row still
// waits.
TEST(OptionsScene, RefusedKeysChangeNothing) {
    const struct {
        int row;
        int key;
        const char* says;
        bool stillWaiting;
    } cases[] = {
        {0, Z, "Z TURNS PLAYER 2 LEFT - PRESS ANOTHER", true},
        {0, Right, "RIGHT TURNS PLAYER 1 RIGHT - PRESS ANOTHER", true},
        {7, Digit4, "4 TURNS PLAYER 4 LEFT - PRESS ANOTHER", true},
        {3, F12, "F12 IS KEPT FOR SCREENSHOTS - PRESS ANOTHER", true},
        {2, Escape, "ESCAPE IS KEPT FOR LEAVING THE MATCH - NOT CHANGED", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TestGame game;
        openScene(game, SceneOptionsStart);
        down(game, c.row);
        chord(game, {Return});
        chord(game, {c.key});
        EXPECT_EQ(options(game).message(), c.says);
        EXPECT_EQ(options(game).listening(), c.stillWaiting);
        const GameConfig defaults;
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(game.app().config().keys[j].left, defaults.keys[j].left) << j;
            EXPECT_EQ(game.app().config().keys[j].right, defaults.keys[j].right) << j;
        }
    }
}

TEST(OptionsScene, TheTitlesOptionsKeyKeepsItsMenu) {
    TestGame game;
    openScene(game, SceneTitleStart);
    chord(game, {Down});  // RANKING MODE
    chord(game, {O});
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->phase(), MenuFadingOut);
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleRankingMode);
    EXPECT_TRUE(game.runUntilScene(SceneOptions, 25));
    EXPECT_EQ(game.app().settings().isBattleMode(), 1);  // no mode was chosen
    openScene(game, SceneOptionsStart);
    chord(game, {Escape});
    EXPECT_TRUE(game.runUntilScene(SceneTitle, 25));
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleBattleMode);
}

TEST(OptionsScene, WithoutTheLogoTheGameOpensOnTheTitle) {
    for (bool logo : {true, false}) {
        platform::HeadlessPlatform platform;
        GameApp app(platform);
        RunOptions run;
        run.seeded = true;
        run.config.showLogo = logo;
        ASSERT_TRUE(startUp(app, run));
        EXPECT_EQ(app.sceneId(), logo ? SceneLogoStart : SceneTitleStart);
        shutDown(app, nullptr);
    }
}

}  // namespace

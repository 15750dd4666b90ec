#include "menus/title_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "menus/match_settings.h"
#include "tests/menus/menu_fixture.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"

namespace {

using namespace platform::key;

struct CursorCase {
    const char* what;
    int battleMode;  // the mode chosen last, which sets the opening item
    std::vector<std::vector<int>> chords;
    int cursor;
    std::vector<int> sounds;
    int phase;
};

TEST(TitleScene, CursorRules) {
    const CursorCase cases[] = {
        {"opens on BATTLE MODE after a battle", 1, {}, TitleBattleMode, {}, MenuActive},
        {"opens on RANKING MODE after a ranking visit", 0, {}, TitleRankingMode, {}, MenuActive},
        {"up from BATTLE MODE wraps to EXIT", 1, {{Up}}, TitleExit, {180}, MenuActive},
        {"down from EXIT wraps to BATTLE MODE",
         1,
         {{Up}, {Down}},
         TitleBattleMode,
         {180, 180},
         MenuActive},
        {"down twice", 1, {{Down}, {Down}}, TitleExit, {180, 180}, MenuActive},
        {"up and down together: only up", 0, {{Up, Down}}, TitleBattleMode, {180}, MenuActive},
        {"cursor then confirm in one frame",
         1,
         {{Down, Return}},
         TitleRankingMode,
         {180, 176},
         MenuFadingOut},
        {"confirm wins over escape", 1, {{Return, Escape}}, TitleBattleMode, {176}, MenuFadingOut},
        {"escape selects EXIT", 1, {{Escape}}, TitleExit, {176}, MenuFadingOut},
        {"space confirms", 0, {{Space}}, TitleRankingMode, {176}, MenuFadingOut},
        {"keypad enter confirms", 1, {{NumpadEnter}}, TitleBattleMode, {176}, MenuFadingOut},
        {"keys after the choice do nothing",
         1,
         {{Return}, {Down}, {Escape}},
         TitleBattleMode,
         {176},
         MenuFadingOut},
        {"other keys do nothing", 1, {{Left}, {Right}, {A}, {P}}, TitleBattleMode, {}, MenuActive},
    };
    for (const CursorCase& c : cases) {
        TestGame game;
        game.app().settings().setBattleMode(c.battleMode);
        openScene(game, SceneTitleStart);
        ASSERT_EQ(game.app().sceneAs<TitleScene>()->phase(), MenuActive) << c.what;
        for (const auto& keys : c.chords) chord(game, keys);
        EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), c.cursor) << c.what;
        EXPECT_EQ(game.app().sceneAs<TitleScene>()->phase(), c.phase) << c.what;
        EXPECT_EQ(game.sounds(), c.sounds) << c.what;
    }
}

TEST(TitleScene, KeysDuringTheOpeningWipeAreIgnored) {
    TestGame game;
    game.app().setSceneId(SceneTitleStart);
    game.frame();
    for (int i = 0; i < 20; ++i) hit(game, {i % 2 ? Return : Down});
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->phase(), MenuFadingIn);
    hit(game, {Escape});  // the 21st step ends the wipe
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->phase(), MenuActive);
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleBattleMode);
    EXPECT_TRUE(game.sounds().empty());
}

struct LeaveCase {
    const char* what;
    int startMode;
    std::vector<std::vector<int>> chords;
    int sceneId;
    int battleMode;
};

TEST(TitleScene, EachItemLeavesAfterTheClosingWipe) {
    const LeaveCase cases[] = {
        {"BATTLE MODE sets battle mode", 0, {{Up}, {Return}}, SceneSetupStart, 1},
        {"RANKING MODE sets ranking mode", 1, {{Down}, {Return}}, SceneRankingStart, 0},
        {"EXIT", 1, {{Up}, {Space}}, SceneQuit, 1},
        {"escape quits and keeps the mode", 0, {{Escape}}, SceneQuit, 0},
    };
    for (const LeaveCase& c : cases) {
        TestGame game;
        game.app().settings().setBattleMode(c.startMode);
        openScene(game, SceneTitleStart);
        for (const auto& keys : c.chords) chord(game, keys);
        // The chord's two frames were the first two of the closing wipe.
        game.frames(18);
        EXPECT_EQ(game.app().sceneId(), SceneTitle) << c.what;
        EXPECT_EQ(game.app().sceneAs<TitleScene>()->phaseCounter(), 20u) << c.what;
        game.frame();
        EXPECT_EQ(game.app().sceneId(), c.sceneId) << c.what;
        EXPECT_EQ(game.app().settings().isBattleMode(), c.battleMode) << c.what;
        if (c.sceneId == SceneQuit) {
            EXPECT_TRUE(quitPosted(game.app())) << c.what;
        }
    }
}

TEST(TitleScene, TheStickMovesAndItsButtonsConfirm) {
    platform::HeadlessOptions options;
    options.pads = 1;
    TestGame game(1, options);
    openScene(game, SceneTitleStart);
    auto stick = [&](uint32_t x, uint32_t y, uint32_t buttons) {
        game.platform().setJoystick(x, y, buttons);
        game.frame();
    };
    stick(32768, 0, 0);  // up: EXIT
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleExit);
    stick(32768, 0, 0);  // still up: not entered again
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleExit);
    stick(65535, 65535, 0);  // a diagonal is not down
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleExit);
    stick(32768, 65535, 0);  // down: BATTLE MODE
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleBattleMode);
    stick(32768, 32768, 2);  // button 2
    EXPECT_EQ(game.app().sceneAs<TitleScene>()->phase(), MenuFadingOut);
    EXPECT_EQ(game.sounds(), (std::vector<int>{180, 180, 176}));
}

// The characters, in stand-in colours, rise 2 pixels a frame once the menu is ready.
class TitleCharacters : public ::testing::Test {
protected:
    void SetUp() override {
        const int sizes[4][2] = {{186, 445}, {204, 462}, {212, 244}, {212, 243}};
        for (int i = 0; i < 4; ++i) addStandIn(fx, 166 + i, sizes[i][0], sizes[i][1], {colour(i)});
        // Everything else in colours of its own.
        addStandIn(fx, 200, 640, 238, {3});
        addStandIn(fx, 199, 374, 174, {10});
        addStandIn(fx, 204, 374, 174, {11});
        addStandIn(fx, 226, 189, 17, {12});
        for (int id : {229, 230, 137}) addStandIn(fx, id, 200, 30, {13});
        addStandIn(fx, 135, 16, 16, {14, 14});
        addStandIn(fx, 136, 16, 16, {15, 15});
        addStandIn(fx, 106, 11, 18, std::vector<uint8_t>(38, 16));  // the options line's glyphs
    }
    static uint8_t colour(int i) { return static_cast<uint8_t>(60 + i); }
    // The topmost row of character i in column x (-1 if none).
    int top(TestGame& game, int i, int x) {
        for (int y = 0; y < 480; ++y)
            if (pixelAt(game, x, y) == colour(i)) return y;
        return -1;
    }
    FixtureResources fx;
};

TEST_F(TitleCharacters, BelowTheScreenDuringTheOpeningWipe) {
    TestGame game;
    openScene(game, SceneTitleStart);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(game, i, 150 + 80 * i), -1) << i;
}

TEST_F(TitleCharacters, StopAtTheirPlacesAfter240Frames) {
    TestGame game;
    openScene(game, SceneTitleStart);
    // Columns where each figure is not covered by a figure drawn after it.
    const int columns[4] = {20, 602, 500, 100};
    const int tops[4] = {25, 8, 229, 229};
    game.frames(239);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(game, i, columns[i]), tops[i] + 2) << i;
    game.frame();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(game, i, columns[i]), tops[i]) << i;
    game.frames(30);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(game, i, columns[i]), tops[i]) << i;
}

TEST_F(TitleCharacters, TheClosingWipeDoesNotMoveThem) {
    TestGame game;
    openScene(game, SceneTitleStart);
    game.frames(49);
    chord(game, {Return});  // the 50th active frame: blue at 488 - 100
    EXPECT_EQ(top(game, 1, 602), 388);
    game.frames(15);
    EXPECT_EQ(top(game, 1, 602), 388);
}

// Back to front: characters, the shadow 4 pixels right of and below the lettering, the
// lettering, the credit line. The lettering spans 123..496 x 5..178, its shadow 127..500 x
// 9..182, the credit line 226..414 x 182..198; the risen blue figure 433..636 from y 8.
TEST_F(TitleCharacters, LetteringAndCreditLineOverTheCharacters) {
    TestGame game;
    openScene(game, SceneTitleStart);
    game.frames(240);
    const struct {
        int x, y;
        uint8_t colour;
    } points[] = {
        {300, 100, 10},        // lettering over its shadow
        {125, 7, 10},          // lettering alone, top left
        {498, 180, 11},        // shadow alone, bottom right
        {300, 182, 12},        // credit line over the shadow's last row
        {450, 50, 10},         // lettering over the blue figure
        {499, 50, 11},         // shadow over it too
        {501, 50, colour(1)},  // the figure beside them
    };
    for (const auto& p : points) EXPECT_EQ(pixelAt(game, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(TitleScene, ArrowsFlankTheSelectedItemOnceTheWipeIsOver) {
    FixtureResources fx;
    addStandIn(fx, 200, 640, 238, {3});
    addStandIn(fx, 135, 20, 20, {70, 71});
    addStandIn(fx, 136, 20, 20, {72, 73});
    for (int id : {229, 230, 137}) addStandIn(fx, id, 200, 30, {80});
    TestGame game;
    // Items 200 wide centred on x 320: left arrow centred at 220 - 12, right at 420 + 11.
    auto leftArrowAt = [&](int y) {
        return pixelAt(game, 208, y + 2) == 70 || pixelAt(game, 208, y + 2) == 71;
    };
    auto rightArrowAt = [&](int y) {
        return pixelAt(game, 431, y + 2) == 72 || pixelAt(game, 431, y + 2) == 73;
    };
    game.app().setSceneId(SceneTitleStart);
    game.frame();
    game.frames(21);
    EXPECT_FALSE(leftArrowAt(330));
    EXPECT_FALSE(rightArrowAt(330));
    game.frame();
    EXPECT_TRUE(leftArrowAt(330));
    EXPECT_TRUE(rightArrowAt(330));
    chord(game, {Down});
    EXPECT_FALSE(leftArrowAt(330));
    EXPECT_TRUE(leftArrowAt(368));
    EXPECT_TRUE(rightArrowAt(368));
}

}  // namespace

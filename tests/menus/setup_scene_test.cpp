#include "menus/setup_scene.h"

#include <gtest/gtest.h>

#include <cstring>

#include "menus/match_settings.h"
#include "tests/menus/menu_fixture.h"
#include "menus/menu_phase.h"
#include "menus/title_scene.h"
#include "platform/key_codes.h"

namespace {

using namespace platform::key;

// Use it only while the setup scene is the one running; after a scene id is set, a frame has to
// pass before the scene exists.
SetupScene& setup(TestGame& game) { return *game.app().sceneAs<SetupScene>(); }

struct CursorCase {
    const char* what;
    // Each inner list is pressed as one chord, and the chords follow one another.
    std::vector<std::vector<int>> chords;
    int cursor;
    // The complete list in order: 180 for each cursor step, 176 for each confirm or escape.
    // Escape's jump to BACK adds no 180 of its own.
    std::vector<int> sounds;
    int phase;
};

TEST(SetupScene, CursorRules) {
    // One press of Up, not six. From START, six of these chords climb to WIN MATCH and the seventh
    // wraps to BACK.
    const std::vector<int> up6 = {Up};
    // The rows next to START tell the keys apart: up leads to PLAYER 4 and down to BACK. Likewise,
    // confirm with escape on PLAYER 4 must leave the scene active, since escape would have moved
    // to BACK and begun closing.
    const CursorCase cases[] = {
        {"opens on START", {}, RowStart, {}, MenuActive},
        {"down from START to BACK", {{Down}}, RowBack, {180}, MenuActive},
        {"down from BACK wraps to WIN MATCH",
         {{Down}, {Down}},
         RowWinMatch,
         {180, 180},
         MenuActive},
        {"up from WIN MATCH wraps to BACK",
         {up6, up6, up6, up6, up6, up6, up6},
         RowBack,
         {180, 180, 180, 180, 180, 180, 180},
         MenuActive},
        {"up and down together: only up", {{Up, Down}}, RowPlayer4, {180}, MenuActive},
        {"cursor then confirm: acts on the new row",
         {{Down, Return}},
         RowBack,
         {180, 176},
         MenuFadingOut},
        {"confirm wins over escape", {{Up}, {Return, Escape}}, RowPlayer4, {180, 176}, MenuActive},
        {"escape from any row goes to BACK",
         {{Down}, {Down}, {Escape}},
         RowBack,
         {180, 180, 176},
         MenuFadingOut},
        {"keys after the choice do nothing",
         {{Return}, {Down}, {Return}, {Escape}},
         RowStart,
         {176},
         MenuFadingOut},
    };
    for (const CursorCase& c : cases) {
        TestGame game;
        openScene(game, SceneSetupStart);
        ASSERT_EQ(setup(game).phase(), MenuActive) << c.what;
        for (const auto& keys : c.chords) chord(game, keys);
        EXPECT_EQ(setup(game).cursor(), c.cursor) << c.what;
        EXPECT_EQ(setup(game).phase(), c.phase) << c.what;
        EXPECT_EQ(game.sounds(), c.sounds) << c.what;
    }
}

// Confirm on a row changes its value and nothing else; the screen stays.
TEST(SetupScene, ConfirmCyclesTheSelectedRow) {
    struct Case {
        int row;
        int presses;
        // Values expected after the presses. A new game has 2 wins, single battle, one human and
        // three computers, so the fields a case doesn't touch must still show these.
        int wins, single;
        int kinds[4];
    };
    // Wins go 2, 3, 1, 2 and a player goes HUMAN, COMPUTER, DISABLED, HUMAN. PLAYER 3 starts as
    // COMPUTER, so two presses make it HUMAN, and three presses bring PLAYER 4 back to COMPUTER.
    const Case cases[] = {
        {RowWinMatch, 1, 3, 1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {RowWinMatch, 2, 1, 1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {RowWinMatch, 3, 2, 1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {RowBattleType, 1, 2, 0, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {RowBattleType, 2, 2, 1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {RowPlayer1, 1, 2, 1, {COMPUTER, COMPUTER, COMPUTER, COMPUTER}},
        {RowPlayer1 + 1, 1, 2, 1, {HUMAN, DISABLED, COMPUTER, COMPUTER}},
        {RowPlayer1 + 2, 2, 2, 1, {HUMAN, COMPUTER, HUMAN, COMPUTER}},
        {RowPlayer4, 3, 2, 1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
    };
    for (const Case& c : cases) {
        TestGame game;
        openScene(game, SceneSetupStart);
        // The scene opens on START, so it takes RowStart - row steps up to reach the row.
        for (int i = c.row; i < RowStart; ++i) chord(game, {Up});
        // Alternates Return and Space, so that both confirm keys are covered by the cases with
        // more than one press.
        for (int i = 0; i < c.presses; ++i) chord(game, {i % 2 ? Space : Return});
        const MatchSettings& s = game.app().settings();
        EXPECT_EQ(s.winsNeeded(), c.wins) << "row " << c.row << " x" << c.presses;
        EXPECT_EQ(s.isSingleBattle(), c.single) << "row " << c.row << " x" << c.presses;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(s.playerKind(j), c.kinds[j]) << "row " << c.row << " x" << c.presses;
        EXPECT_EQ(setup(game).cursor(), c.row);
        EXPECT_EQ(setup(game).phase(), MenuActive);
        // Round brackets make this a count and a value; braces would make a list of two numbers.
        // WIN MATCH pressed twice expects six 180s and then two 176s.
        std::vector<int> sounds(RowStart - c.row, 180);
        sounds.insert(sounds.end(), c.presses, 176);
        EXPECT_EQ(game.sounds(), sounds) << "row " << c.row;
    }
}

// Selects `row` from START and confirms it `presses` times.
void confirmRow(TestGame& game, int row, int presses) {
    // The cursor must be on START and the row above it. For START itself neither loop would move,
    // and Return would act on START.
    for (int i = row; i < RowStart; ++i) chord(game, {Up});
    for (int i = 0; i < presses; ++i) chord(game, {Return});
    // The same number of steps back down leaves the cursor on START, so calls can follow one
    // another.
    for (int i = row; i < RowStart; ++i) chord(game, {Down});
}

// A single player who takes part is enough, even a computer. One press turns PLAYER 1 from HUMAN
// into COMPUTER but the other three from COMPUTER into DISABLED, so {1, 1, 1, 1} leaves one
// computer.
TEST(SetupScene, StartLeavesForTheMatchWhenAnyoneTakesPart) {
    struct Case {
        const char* what;
        int presses[4];  // confirms on PLAYER 1 to 4
    };
    const Case cases[] = {
        {"defaults", {0, 0, 0, 0}},
        {"one computer, three disabled", {1, 1, 1, 1}},
        {"one human, three disabled", {0, 1, 1, 1}},
        {"four humans", {0, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        TestGame game;
        openScene(game, SceneSetupStart);
        for (int j = 0; j < 4; ++j) confirmRow(game, RowPlayer1 + j, c.presses[j]);
        // Return below only means START if every confirmRow came back to it.
        ASSERT_EQ(setup(game).cursor(), RowStart) << c.what;
        chord(game, {Return});
        // The chord's two frames were the first two of the closing wipe.
        game.frames(18);
        EXPECT_EQ(game.app().sceneId(), SceneSetup) << c.what;
        game.frame();
        EXPECT_EQ(game.app().sceneId(), SceneMatchStart) << c.what;
    }
}

TEST(SetupScene, StartWithEveryoneDisabledOpensAFreshSetupScreen) {
    TestGame game;
    openScene(game, SceneSetupStart);
    confirmRow(game, RowWinMatch, 1);
    confirmRow(game, RowBattleType, 1);
    // PLAYER 1 starts as HUMAN and needs two presses to reach DISABLED; the others start as
    // COMPUTER and need one.
    confirmRow(game, RowPlayer1, 2);
    for (int j = 1; j < 4; ++j) confirmRow(game, RowPlayer1 + j, 1);
    chord(game, {Return});
    // As many frames as a normal departure takes. The id then asks for the setup screen again, and
    // the frame after that builds it.
    game.frames(19);
    EXPECT_EQ(game.app().sceneId(), SceneSetupStart);
    game.frame();
    EXPECT_EQ(game.app().sceneId(), SceneSetup);
    EXPECT_EQ(setup(game).phase(), MenuFadingIn);
    // The frame that builds the scene doesn't count as a step of its opening wipe.
    EXPECT_EQ(setup(game).phaseCounter(), 0u);
    EXPECT_EQ(setup(game).cursor(), RowStart);
    // Only the scene is new. The settings keep what was chosen: 2 wins became 3, and single battle
    // became team.
    const MatchSettings& s = game.app().settings();
    EXPECT_EQ(s.winsNeeded(), 3);
    EXPECT_EQ(s.isSingleBattle(), 0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(s.playerKind(j), DISABLED);
}

TEST(SetupScene, BackAndEscapeReturnToTheTitleKeepingTheChoices) {
    for (int key : {int(Escape), int(Return)}) {
        TestGame game;
        openScene(game, SceneSetupStart);
        confirmRow(game, RowPlayer1 + 3, 1);
        // Escape jumps to BACK by itself, whereas Return acts on the selected row and so has to be
        // taken there first.
        if (key == Return) chord(game, {Down});
        chord(game, {key});
        EXPECT_EQ(setup(game).cursor(), RowBack);
        game.frames(19);
        EXPECT_EQ(game.app().sceneId(), SceneTitleStart) << key;
        // The id is already the title's, but the title scene exists only after this frame, so its
        // cursor can't be read earlier.
        game.frame();
        EXPECT_EQ(game.app().sceneAs<TitleScene>()->cursor(), TitleBattleMode);
        // A second visit in the same run shows the first one's choices.
        openScene(game, SceneSetupStart);
        EXPECT_EQ(game.app().settings().playerKind(3), DISABLED);
        EXPECT_EQ(setup(game).cursor(), RowStart);
    }
}

TEST(SetupScene, KeysDuringEitherWipeDoNothing) {
    TestGame game;
    game.app().setSceneId(SceneSetupStart);
    game.frame();
    // The frame before built the scene, so these are the first 20 steps of the opening wipe.
    for (int i = 0; i < 20; ++i) hit(game, {i % 2 ? Return : Up});
    EXPECT_EQ(setup(game).phase(), MenuFadingIn);
    hit(game, {Up});  // the last wiping step
    EXPECT_EQ(setup(game).cursor(), RowStart);
    EXPECT_EQ(game.app().settings().winsNeeded(), 2);
    chord(game, {Down});
    hit(game, {Return});  // BACK: closing
    // With the Return before them these make 20 frames, one short of the change of scene, so
    // setup() can still be used below.
    for (int i = 0; i < 19; ++i) hit(game, {i % 2 ? Return : Up});
    EXPECT_EQ(setup(game).cursor(), RowBack);
    // Just the Down and the Return pressed between the wipes were heard.
    EXPECT_EQ(game.sounds(), (std::vector<int>{180, 176}));
}

// The screen in stand-in colours: each picture's colour names the sprite and frame.
class SetupPicture : public ::testing::Test {
protected:
    // Runs ahead of the test body, so the art is there before any TestGame is created. Each colour
    // in a list is one frame of the strip, which lets a probe such as 90 + j name player j's
    // portrait.
    void SetUp() override {
        addStandIn(fx, 200, 640, 238, {3});
        addStandIn(fx, 211, 120, 120, {90, 91, 92, 93});
        addStandIn(fx, 210, 30, 20, {100, 101, 102, 103});
        addStandIn(fx, 213, 30, 20, {110, 111, 112, 113});
        addStandIn(fx, 212, 100, 100, {120});
        addStandIn(fx, 216, 60, 60, {121});
        std::vector<uint8_t> digits;
        for (int f = 0; f < 12; ++f) digits.push_back(static_cast<uint8_t>(130 + f));
        addStandIn(fx, 143, 22, 34, digits);
        addStandIn(fx, 140, 150, 30, {122});
        addStandIn(fx, 232, 193, 30, {123});
        addStandIn(fx, 231, 80, 30, {150, 151});
        addStandIn(fx, 145, 38, 30, {124, 125, 126, 127});
        addStandIn(fx, 141, 140, 30, {140, 141, 142, 143});
        addStandIn(fx, 144, 120, 30, {160, 161, 162});
        addStandIn(fx, 139, 82, 28, {170});
        addStandIn(fx, 203, 72, 28, {171});
        addStandIn(fx, 135, 16, 16, {172, 173});
        addStandIn(fx, 136, 16, 16, {174, 175});
        addStandIn(fx, 260, 34, 24, {176});
    }
    FixtureResources fx;
};

TEST_F(SetupPicture, PortraitsKeysCrossesAndTheTeamGap) {
    struct Case {
        int single;
        int kinds[4];
    };
    const Case cases[] = {
        {1, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {0, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {1, {DISABLED, HUMAN, DISABLED, COMPUTER}},
        {0, {COMPUTER, DISABLED, HUMAN, DISABLED}},
    };
    for (const Case& c : cases) {
        TestGame game;
        MatchSettings& s = game.app().settings();
        if (!c.single) s.toggleBattleType();
        // Ends because cycling passes through all three kinds.
        for (int j = 0; j < 4; ++j)
            while (s.playerKind(j) != c.kinds[j]) s.cyclePlayerKind(j);
        openScene(game, SceneSetupStart);
        for (int j = 0; j < 4; ++j) {
            // Team battle moves the two middle portraits 20 outwards. They then cover 167 to 286
            // and 353 to 472, which widens the gap between them from 26 to 66 pixels and makes
            // room for the 60 wide VS mark.
            int x = 41 + 146 * j + (c.single ? 0 : j == 1 ? -20 : j == 2 ? 20 : 0);
            EXPECT_EQ(pixelAt(game, x + 1, 73), 90 + j)
                << "portrait " << j << " single " << c.single;
            EXPECT_NE(pixelAt(game, x - 1, 73), 90 + j)
                << "portrait " << j << " single " << c.single;
            // The two keys in the bottom corners, 2 pixels in (a 30 by 20 stand-in: two
            // caps of 15), the top-right corner clear.
            const int keys = c.kinds[j] == HUMAN ? 100 + j : 110 + j;
            // The portrait ends at y 132, so keys 20 high and 2 pixels in cover 111 to 130. The
            // left one covers x + 2 to x + 16. The probes keep clear of the cross, which would
            // hide the keys of a disabled player where the two overlap.
            EXPECT_EQ(pixelAt(game, x + 3, 112), keys) << "left key " << j;
            EXPECT_EQ(pixelAt(game, x + 16, 130), keys) << "left key " << j;
            EXPECT_NE(pixelAt(game, x + 17, 130), keys) << "left key " << j;
            EXPECT_NE(pixelAt(game, x + 3, 110), keys) << "left key " << j;
            // The right key starts at 120 - 15 - 2 = 103 and ends at 117, so 102 and 118 must show
            // something else.
            EXPECT_EQ(pixelAt(game, x + 111, 111), keys) << "right key " << j;
            EXPECT_EQ(pixelAt(game, x + 103, 130), keys) << "right key " << j;
            EXPECT_EQ(pixelAt(game, x + 117, 130), keys) << "right key " << j;
            EXPECT_NE(pixelAt(game, x + 118, 130), keys) << "right key " << j;
            EXPECT_NE(pixelAt(game, x + 102, 130), keys) << "right key " << j;
            EXPECT_EQ(pixelAt(game, x + 117, 16), 90 + j)
                << "nothing over the top-right corner " << j;
            const int middle = c.kinds[j] == DISABLED ? 120 : 90 + j;
            EXPECT_EQ(pixelAt(game, x + 60, 73), middle) << "cross " << j;
        }
        EXPECT_EQ(pixelAt(game, 320, 73) == 121, c.single == 0) << "VS mark, single " << c.single;
    }
}

// A player who has a pad gets the pad mark in the portrait's top-right corner, above the
// right key; with no pad the screen is as it always was. Pads go to players in the order
// they are plugged in, so pulling out the first leaves the second's mark where it was.
TEST_F(SetupPicture, APadMarkForEveryPlayerWithAPad) {
    platform::HeadlessOptions options;
    options.pads = 2;
    TestGame game(1, options);
    openScene(game, SceneSetupStart);
    // Also checks, at every call, that no mark spreads to the left of its place or into the
    // top-left corner.
    auto marks = [&] {
        std::vector<bool> shown;
        for (int j = 0; j < 4; ++j) {
            const int x = 41 + 146 * j;
            // 34 by 24, 3 pixels in from the top-right corner.
            shown.push_back(pixelAt(game, x + 83 + 17, 13 + 3 + 12) == 176);
            EXPECT_NE(pixelAt(game, x + 82, 13 + 3 + 12), 176) << "as wide as the mark, " << j;
            EXPECT_NE(pixelAt(game, x + 20, 13 + 3 + 12), 176)
                << "nothing in the top-left corner, " << j;
        }
        return shown;
    };
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false, false}));
    game.platform().unplugPad(1);
    // The back buffer shows a pad change only once another frame has been drawn.
    game.frame();
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
    // Pad 3 goes to PLAYER 1, the first without one. PLAYER 2 still has the second pad, so pad 4
    // goes to PLAYER 3.
    game.platform().plugPad(3);
    game.platform().plugPad(4);
    game.frame();
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false}));

    // No pad: pixel for pixel the screen without the mark.
    TestGame plain(1);
    openScene(plain, SceneSetupStart);
    TestGame unplugged(1, options);
    unplugged.platform().unplugPad(1);
    unplugged.platform().unplugPad(2);
    openScene(unplugged, SceneSetupStart);
    // Both games have run the same frames since they were created, so scrolling and animation
    // match and any difference comes from the pads.
    const Surface* a = plain.backBuffer();
    const Surface* b = unplugged.backBuffer();
    // Goes row by row because each surface has its own pitch; only the 640 visible pixels are
    // compared.
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(0, std::memcmp(a->pixels() + y * a->pitch(), b->pixels() + y * b->pitch(), 640))
            << "row " << y;
}

TEST_F(SetupPicture, ValuesShowTheSettings) {
    TestGame game;
    MatchSettings& s = game.app().settings();
    // Set before the scene opens: wins go from 2 to 3, the battle becomes TEAM, PLAYER 2 DISABLED
    // after one step and PLAYER 3 HUMAN after two.
    s.cycleWinsNeeded();
    s.toggleBattleType();
    s.cyclePlayerKind(1);
    s.cyclePlayerKind(2);
    s.cyclePlayerKind(2);
    openScene(game, SceneSetupStart);
    EXPECT_EQ(pixelAt(game, 203, 147), 130 + 3);  // wins digit at (202, 146)
    EXPECT_EQ(pixelAt(game, 252, 147), 122);      // WIN MATCH after it, 28 apart
    EXPECT_EQ(pixelAt(game, 376, 189), 151);      // TEAM after BATTLE TYPE
    const int kinds[4] = {HUMAN, DISABLED, HUMAN, COMPUTER};
    for (int j = 0; j < 4; ++j) {
        // Player rows are 42 apart: 230, 272, 314 and 356.
        const int y = 230 + 42 * j;
        EXPECT_EQ(pixelAt(game, 122, y - 3), 124 + j) << j;  // brush icon
        EXPECT_EQ(pixelAt(game, 180, y + 1), 140 + j) << j;  // PLAYER j + 1
        // The kind's own number picks the frame of the value strip, so the order of the kinds has
        // to match the order of the art.
        EXPECT_EQ(pixelAt(game, 348, y + 1), 160 + kinds[j]) << j;
        EXPECT_NE(pixelAt(game, 346, y + 1), 160 + kinds[j]) << j;
    }
    EXPECT_EQ(pixelAt(game, 280, 403), 170);  // START
    EXPECT_EQ(pixelAt(game, 285, 441), 171);  // BACK
}

TEST_F(SetupPicture, ArrowsFlankTheValueOfTheSelectedRow) {
    struct Case {
        int row;
        int left, right, centreY;  // value sprite's x, x + width, centre y
    };
    const Case cases[] = {
        {RowStart, 279, 279 + 82, 402 + 14},        {RowBack, 284, 284 + 72, 440 + 14},
        {RowWinMatch, 202, 202 + 22, 146 + 17},     {RowBattleType, 376, 376 + 80, 188 + 15},
        {RowPlayer1 + 2, 347, 347 + 120, 314 + 15},
    };
    for (const Case& c : cases) {
        TestGame game;
        openScene(game, SceneSetupStart);
        game.frame();  // the first step with arrows
        if (c.row == RowBack) chord(game, {Down});
        // Presses nothing for START, and must press nothing for BACK, which relies on RowBack
        // being numbered after RowStart.
        for (int i = c.row; i < RowStart; ++i) chord(game, {Up});
        // The arrows are centred 12 pixels outside the value's outer columns; for START, 279 to
        // 360, that is 267 and 372.
        const uint8_t l = pixelAt(game, c.left - 12, c.centreY + 1);
        const uint8_t r = pixelAt(game, c.right + 11, c.centreY + 1);
        EXPECT_TRUE(l == 172 || l == 173) << "row " << c.row;
        EXPECT_TRUE(r == 174 || r == 175) << "row " << c.row;
        // 16 wide, centred: 8 either side of the centre.
        EXPECT_NE(pixelAt(game, c.left - 12 + 8, c.centreY + 1), l) << "row " << c.row;
        // On START the left arrow covers 259 to 274, so the probes at 275 and 258 must both miss
        // it.
        EXPECT_NE(pixelAt(game, c.left - 12 - 9, c.centreY + 1), l) << "row " << c.row;
    }
}

}  // namespace

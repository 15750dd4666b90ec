// The window loses the foreground, or is closed, wherever the player is: the game pauses
// and picks up exactly where it was, or ends cleanly with the ranking table saved.
#include <gtest/gtest.h>

#include <memory>

#include "input/input.h"
#include "tests/faults/fault_fixture.h"

namespace {

using faults::Place;

class EveryPlace : public ::testing::TestWithParam<std::string> {
  protected:
    Place place() const { return faults::placeNamed(GetParam()); }
};

// The game is brought to the place from a fixed seed, loses the foreground there for a
// while when `pause` is set, and runs on: what it shows from the place on, frame by frame.
std::vector<std::string> runFrom(const Place& p, bool pause) {
    std::vector<std::string> seen;
    TestGame game(11);
    drive::Player player(game);
    if (!p.reach(player, game)) {
        ADD_FAILURE() << player.failure();
        return seen;
    }
    seen.push_back(faults::snapshot(game));
    if (pause) {
        const std::string before = seen.back();
        game.sounds();
        game.platform().focus(false);
        for (int i = 0; i < 50; ++i) game.frame();
        EXPECT_EQ(game.app().paused, 1);
        EXPECT_FALSE(isKeyboardAcquired());
        EXPECT_EQ(faults::snapshot(game), before)
            << "frames ran while the window was in the background";
        EXPECT_TRUE(game.sounds().empty());
        // Keys pressed meanwhile belong to another window.
        game.press(drive::key::Escape);
        game.release(drive::key::Escape);
        game.frame();
        game.platform().focus(true);
    }
    for (int i = 0; i < 120; ++i) {
        game.frame();
        seen.push_back(faults::snapshot(game));
    }
    EXPECT_EQ(game.app().paused, 0);
    EXPECT_TRUE(isKeyboardAcquired());
    return seen;
}

// Once it has the foreground back, the game runs frame for frame as one that never paused.
TEST_P(EveryPlace, LosingFocusPausesAndResumesWhereItWas) {
    Place p = place();
    ASSERT_TRUE(p.reach);
    std::vector<std::string> steady = runFrom(p, false);
    std::vector<std::string> paused = runFrom(p, true);
    ASSERT_EQ(paused.size(), steady.size());
    for (size_t i = 0; i < steady.size(); ++i)
        ASSERT_EQ(paused[i], steady[i]) << "frame " << i << " from the place";
}

// Closing the window ends the game at once, without a message; no frame runs after it and
// the ranking table as it stood reaches the file.
TEST_P(EveryPlace, ClosingTheWindowEndsCleanlyAndKeepsTheTable) {
    Place p = place();
    ASSERT_TRUE(p.reach);
    TempFolder kept;
    std::vector<faults::Row> atClose;
    {
        TestGame game(11);
        // The save at exit lands where the test can still read it after the game is gone.
        platform::setRegistryDirectory(kept.path());
        drive::Player player(game);
        ASSERT_TRUE(p.reach(player, game)) << player.failure();
        atClose = faults::rowsOf(*game.app().highScores);
        const uint32_t frames = game.app().frameCount;

        game.platform().close();
        for (int i = 0; i < 20; ++i) game.frame();
        EXPECT_EQ(game.app().frameCount, frames);
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_TRUE(game.platform().windowHidden());
        EXPECT_TRUE(game.platform().cursorShown());
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_EQ(faults::tableAtNextStart(kept.path()), atClose);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryPlace, ::testing::ValuesIn(faults::placeNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// A name confirmed in a ranking round is in the file after the window is closed on the
// ranking screen that follows; one still being typed when the window closes is not.
TEST(RankingEntry, AConfirmedNameSurvivesAClose) {
    TempFolder kept;
    {
        TestGame game(5);
        platform::setRegistryDirectory(kept.path());
        drive::Player player(game);
        ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
        std::mt19937 rng(1);
        ASSERT_TRUE(player.typeName(" ADA 2 ", rng)) << player.failure();
        ASSERT_TRUE(player.untilScene(SceneRanking, 10)) << player.failure();
        game.platform().close();
        game.frame();
    }
    std::vector<faults::Row> rows = faults::tableAtNextStart(kept.path());
    ASSERT_EQ(rows.size(), 10u);
    bool found = false;
    for (const faults::Row& r : rows) found = found || r.name == "ADA 2";
    EXPECT_TRUE(found);
    EXPECT_EQ(rows.front(), (faults::Row{"KOVRIN", 500}));
}

TEST(RankingEntry, ANameStillBeingTypedIsNotRecorded) {
    TempFolder kept;
    std::vector<faults::Row> before;
    {
        TestGame game(5);
        platform::setRegistryDirectory(kept.path());
        drive::Player player(game);
        ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
        before = faults::rowsOf(*game.app().highScores);
        for (int code : {drive::key::B, drive::key::O}) {
            game.press(code);
            game.release(code);
        }
        game.frame();
        game.platform().close();
        game.frame();
    }
    EXPECT_EQ(faults::tableAtNextStart(kept.path()), before);
}

}  // namespace

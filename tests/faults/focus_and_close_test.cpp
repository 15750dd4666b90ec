// The window loses the foreground, or is closed, wherever the player is: the game pauses
// and picks up exactly where it was, or ends cleanly with the ranking table saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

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
        EXPECT_EQ(game.app().loop().paused, 1);
        EXPECT_FALSE(game.app().input().isKeyboardAcquired());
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
    EXPECT_EQ(game.app().loop().paused, 0);
    EXPECT_TRUE(game.app().input().isKeyboardAcquired());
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
// the ranking table as it stood reaches the file, with a name still being typed in it.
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
        atClose = faults::rowsOf(game.app().highScores());
        if (game.app().sceneId() == SceneMatch &&
            game.app().sceneAs<MatchScene>()->phase() == PhaseNameEntry) {
            const unsigned score =
                static_cast<unsigned>(game.app().sceneAs<MatchScene>()->painter(0).coverage());
            atClose = withEntry(
                atClose, {game.app().sceneAs<MatchScene>()->nameEntry().text().text(), score});
        }
        const uint32_t frames = game.app().loop().frameCount;

        game.platform().close();
        for (int i = 0; i < 20; ++i) game.frame();
        EXPECT_EQ(game.app().loop().frameCount, frames);
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_TRUE(game.platform().windowHidden());
        EXPECT_TRUE(game.platform().cursorShown());
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_EQ(faults::tableAtNextStart(kept.path()), atClose);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryPlace, ::testing::ValuesIn(faults::placeNames()),
                         [](const ::testing::TestParamInfo<std::string>& each) {
                             return each.param;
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

// Typing is cut short (the window closed, the session ended): the score is recorded with the
// name as far as it was typed, a blank one as the default name, and is in the file.
TEST(RankingEntry, ANameBeingTypedIsRecordedAsItStands) {
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"BO", "BO"},
        {" JO ", "JO"},
        {" ", "KOVRIN"},
        {"", "KOVRIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        TempFolder kept;
        std::vector<faults::Row> expected;
        {
            TestGame game(5);
            platform::setRegistryDirectory(kept.path());
            drive::Player player(game);
            ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
            for (const char* t = c.typed; *t; ++t) {
                game.press(drive::keyFor(*t));
                game.release(drive::keyFor(*t));
            }
            game.frame();
            const unsigned score =
                static_cast<unsigned>(game.app().sceneAs<MatchScene>()->painter(0).coverage());
            expected = withEntry(faults::rowsOf(game.app().highScores()), {c.name, score});
            game.platform().close();
            game.frame();
            EXPECT_EQ(faults::rowsOf(game.app().highScores()), expected);
            EXPECT_TRUE(game.platform().messages().empty());
        }
        EXPECT_EQ(faults::tableAtNextStart(kept.path()), expected);
    }
}

// The new row is on disk as soon as the name is confirmed, long before the game ends: a
// crash, a lost display or a kill later on does not take it.
TEST(RankingEntry, AConfirmedNameIsInTheFileAtOnce) {
    TempFolder kept;
    TestGame game(5);
    platform::setRegistryDirectory(kept.path());
    drive::Player player(game);
    ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
    EXPECT_FALSE(exists(kept.file("registry.reg"))) << "nothing to save before the entry";
    std::mt19937 rng(4);
    ASSERT_TRUE(player.typeName("EVE", rng) && player.untilScene(SceneRanking, 10))
        << player.failure();
    const std::vector<faults::Row> rows = faults::rowsOf(game.app().highScores());
    EXPECT_EQ(faults::tableAtNextStart(kept.path()), rows);
    bool found = false;
    for (const faults::Row& r : rows) found = found || r.name == "EVE";
    EXPECT_TRUE(found);
    platform::setRegistryDirectory(kept.path());  // for the save at the end
}

// A save that fails is said, and the next one tries again.
TEST(RankingEntry, AFailedSaveIsSaidAndTheNextTriesAgain) {
    TempFolder kept;
    TestGame game(5);
    platform::setRegistryDirectory(kept.path());
    drive::Player player(game);
    ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
    EXPECT_EQ(game.app().rankingSaveFailure(), "");

    // The file may not grow past 100 bytes while the name is confirmed.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::mt19937 rng(4);
    const bool typed = player.typeName("EVE", rng) && player.untilScene(SceneRanking, 10);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(typed) << player.failure();
    EXPECT_EQ(game.app().rankingSaveFailure(), strerror(EFBIG));
    EXPECT_FALSE(exists(kept.file("registry.reg")));

    EXPECT_TRUE(game.app().saveRanking());
    EXPECT_EQ(game.app().rankingSaveFailure(), "");
    EXPECT_EQ(faults::tableAtNextStart(kept.path()), faults::rowsOf(game.app().highScores()));
    platform::setRegistryDirectory(kept.path());
}

}  // namespace

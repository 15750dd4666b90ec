// The ranking table's file as a player's machine may have it (the cases of
// tests/support/ranking_files.h: damaged, cut short, huge, in other forms, beside leftovers),
// unreadable, or no folder to write it in. The game always runs; it shows what the table's
// rules make of the file; and what it saves at exit is a whole table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "tests/faults/fault_fixture.h"
#include "tests/support/ranking_files.h"

namespace {

using faults::Row;

class DamagedFile : public ::testing::TestWithParam<RankingFileCase> {};

// The game starts on the damaged file, shows the table the rules make of it, takes a new
// name in a ranking round, and at exit writes a whole table that the next start reads.
TEST_P(DamagedFile, ShowsWhatTheRulesSayAndSavesAWholeTable) {
    const RankingFileCase& c = GetParam();
    TempFolder folder;
    const std::string data = folder.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    c.prepare(data);
    const std::string damaged = readFile(data + "/registry.reg");

    std::vector<Row> atExit;
    bool entered = false;
    {
        TestGame game(5);
        // The game loaded its own empty folder (the defaults); loading again from the
        // damaged file is the start-up load on that file.
        platform::setRegistryDirectory(data);
        game.app().highScores().load(GameString(RankingKeyPath));
        ASSERT_EQ(faults::rowsOf(game.app().highScores()), c.shown);

        drive::Player player(game);
        ASSERT_TRUE(player.toTitle() && player.menuChoose(TitleRankingMode, 3) &&
                    player.menuTap(drive::key::Return) && player.untilScene(SceneRanking, 100))
            << player.failure();
        // The ranking screen draws whatever names the file gave.
        ASSERT_TRUE(player.frames(30)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return) && player.untilScene(SceneMatch, 100))
            << player.failure();
        std::mt19937 rng(2);
        while (game.app().sceneId() == SceneMatch &&
               game.app().sceneAs<MatchScene>()->phase() != PhaseNameEntry &&
               player.framesRun() < 4000) {
            player.steerRandomly(rng);
            ASSERT_TRUE(player.frame()) << player.failure();
        }
        player.releaseSteering();
        if (game.app().sceneId() == SceneMatch &&
            game.app().sceneAs<MatchScene>()->phase() == PhaseNameEntry) {
            ASSERT_TRUE(player.typeName("NEW", rng) && player.untilScene(SceneRanking, 10))
                << player.failure();
            entered = true;
        }
        ASSERT_TRUE(player.frames(30)) << player.failure();
        atExit = faults::rowsOf(game.app().highScores());
        ASSERT_TRUE(player.menuTap(drive::key::Escape) && player.untilScene(SceneTitle, 100))
            << player.failure();
        ASSERT_TRUE(player.menuChoose(TitleExit, 3) && player.menuTap(drive::key::Return) &&
                    player.until([&] { return game.app().liveScenes() == 0; }, 100, "the quit"))
            << player.failure();
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_TRUE(entered) << "the round's score should enter the table shown";
    // Nothing shown at the start is lost but the row the new name pushed out.
    std::vector<Row> others = atExit;
    for (size_t i = 0; i < others.size(); ++i)
        if (others[i].name == "NEW") {
            others.erase(others.begin() + static_cast<long>(i));
            break;
        }
    std::vector<Row> kept(c.shown.begin(), c.shown.end() - (entered ? 1 : 0));
    EXPECT_EQ(others, kept);

    const std::string saved = readFile(data + "/registry.reg");
    const std::string aside = data + "/" + c.asideName;
    // Nothing of the player's file is lost: it was read as the table, or the new file holds
    // all of it (a bare header), or it is still there beside it.
    if (!c.asideWhenEntered) {
        EXPECT_TRUE(saved.compare(0, damaged.size(), damaged) == 0 || readFile(aside) == damaged);
    } else if (*c.asideWhenEntered) {
        EXPECT_EQ(readFile(aside), damaged);
    } else {
        EXPECT_FALSE(exists(aside));
    }
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "\"Rank%03d\"=\"", n);
        EXPECT_NE(saved.find(name), std::string::npos) << name << " not saved";
    }
    EXPECT_EQ(faults::tableAtNextStart(data), atExit);
    if (c.check) c.check(data);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(rankingFileCases()),
                         [](const ::testing::TestParamInfo<RankingFileCase>& param) {
                             return std::string(param.param.name);
                         });

// A registry file that exists but cannot be read (here a folder of that name) is never
// written over: its table may still be good. The game runs on the defaults.
TEST(UnreadableFile, IsLeftAsItWas) {
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("registry.reg").c_str(), 0700), 0);
    EXPECT_EQ(faults::tableAtNextStart(folder.path()), faults::defaultRows());
    struct stat st;
    ASSERT_EQ(::stat(folder.file("registry.reg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A regular file where the data folder (or one of its parents) should be: nothing can be
// saved. The game shows the defaults, plays, says why each save failed (the message box
// comes at exit), and leaves the file alone.
class BlockedFolder : public ::testing::TestWithParam<std::string> {};

TEST_P(BlockedFolder, NothingSavedTheFailureSaidGameRuns) {
    TempFolder root;
    const std::string blocker = root.file("daubrix");
    writeFile(blocker, "not a folder\n");
    const std::string dataDir = root.path() + GetParam();

    EXPECT_EQ(faults::tableAtNextStart(dataDir), faults::defaultRows());
    {
        TestGame game(5);
        platform::setRegistryDirectory(dataDir);
        drive::Player player(game);
        ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
        std::mt19937 rng(3);
        ASSERT_TRUE(player.typeName("LOST", rng) && player.untilScene(SceneRanking, 10))
            << player.failure();
        EXPECT_EQ(game.app().rankingSaveFailure(), std::strerror(ENOTDIR));
        ASSERT_TRUE(player.frames(40)) << player.failure();
        game.platform().close();
        game.frame();
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_EQ(readFile(blocker), "not a folder\n");
    // Nothing was made beside it either (no temporary file left behind).
    EXPECT_FALSE(exists(blocker + ".tmp"));
    EXPECT_FALSE(exists(root.file("registry.reg")));
    EXPECT_FALSE(exists(root.file("registry.reg.tmp")));
}

INSTANTIATE_TEST_SUITE_P(Paths, BlockedFolder, ::testing::Values("/daubrix", "/daubrix/inner"),
                         [](const ::testing::TestParamInfo<std::string>& each) {
                             return each.param == "/daubrix" ? std::string("TheFolderItself")
                                                             : std::string("AParentFolder");
                         });

}  // namespace

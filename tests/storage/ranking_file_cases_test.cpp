// The ranking file as a player may have it (the cases of tests/support/ranking_files.h),
// through the real daubrix-headless on a scratch data folder: the forms the stored file
// comes in are read, a file whose table cannot be read is kept aside before it is first
// written over, leftovers of killed saves block nothing, a link is written through. Each
// case is run twice: started and ended at once, and with a name entered in a ranking round.
// No case loses a byte of the player's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

struct GameRun {
    int exit = -1;
    std::string out, err;
};

GameRun runGame(const std::string& work, const std::string& dataDir, bool enterAName) {
    std::vector<std::string> args = {headlessBinary(), "--trace", "--seed", "4",
                                     "--data-dir",     dataDir};
    if (enterAName) {
        writeFile(work + "/round.txt", rankingRound(true) + "2400 close\n");
        args.insert(args.end(), {"--input", work + "/round.txt"});
    } else {
        args.insert(args.end(), {"--frames", "5"});
    }
    ChildProcess game;
    GameRun run;
    if (!game.start(args)) return run;
    run.exit = game.wait(60000);
    run.out = game.out();
    run.err = game.err();
    return run;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class PlayersFile : public ::testing::TestWithParam<RankingFileCase> {};

// What the folder holds after a run: the kept copy where one is due, the original where
// the run had nothing to write, no temporary file where it wrote (stale ones are cleaned by
// the next save), and on standard error the one line about the copy.
void expectFolder(const RankingFileCase& c, const std::string& data, const std::string& original,
                  const GameRun& run, std::optional<bool> aside, bool wrote) {
    const std::string note = "the game kept it as " + data + "/" + c.asideName;
    if (!aside) {
        // Not pinned: kept aside whole, or the new file starts with all of it.
        const std::string now = readFile(data + "/registry.reg");
        EXPECT_TRUE(readFile(data + "/" + c.asideName) == original ||
                    now.compare(0, original.size(), original) == 0)
            << "the player's file is lost";
        EXPECT_LE(count(run.err, "the game kept it"), 1u) << run.err;
    } else if (*aside) {
        EXPECT_EQ(readFile(data + "/" + c.asideName), original) << "the kept copy holds every byte";
        EXPECT_EQ(count(run.err, note), 1u) << run.err;
    } else {
        EXPECT_FALSE(exists(data + "/" + c.asideName));
        EXPECT_EQ(count(run.err, "the game kept it"), 0u) << run.err;
        if (!wrote) {
            EXPECT_EQ(readFile(data + "/registry.reg"), original)
                << "nothing to write, nothing written";
        }
    }
    EXPECT_EQ(run.err.find("could not be saved"), std::string::npos) << run.err;
    if (wrote) {
        for (const std::string& name : namesIn(data))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary file left: " << name;
    }
}

TEST_P(PlayersFile, StartedAndEndedAtOnce) {
    const RankingFileCase& c = GetParam();
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    c.prepare(data);
    const std::string original = readFile(data + "/registry.reg");

    GameRun run = runGame(work.path(), data, false);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(rowsAtExit(run.out), c.shown);
    expectFolder(c, data, original, run, c.asideWhenOpened, c.asideWhenOpened.value_or(true));
    EXPECT_EQ(tableIn(data), c.shown);
}

TEST_P(PlayersFile, ANameEntered) {
    const RankingFileCase& c = GetParam();
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    c.prepare(data);
    const std::string original = readFile(data + "/registry.reg");

    GameRun run = runGame(work.path(), data, true);
    ASSERT_EQ(run.exit, 0) << run.err;
    const std::vector<Row> entered = withEntry(c.shown, Kim);
    EXPECT_EQ(rowsAtExit(run.out), entered);
    expectFolder(c, data, original, run, c.asideWhenEntered, true);
    EXPECT_EQ(tableIn(data), entered) << "the file holds the table with the new row";
    EXPECT_EQ(readFile(data + "/registry.reg").rfind("Windows Registry Editor Version 5.00\n\n", 0),
              0u)
        << "written in the game's own form";
    if (c.check) c.check(data);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayersFile, ::testing::ValuesIn(rankingFileCases()),
                         [](const ::testing::TestParamInfo<RankingFileCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

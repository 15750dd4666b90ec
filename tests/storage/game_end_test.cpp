// daubrix-headless ended from outside while it runs: the signals that ask a program to end
// go through the normal shut-down (a name being typed is recorded, the table saved, the
// last trace line printed, exit code 0); a file-size signal does not kill it; a kill after
// a name was confirmed finds the row already on disk; a second game on the same data
// folder ends at once and touches nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

const int Timeout = 60000;

// Starts a game in the ranking round, seed 4, on the data folder `data`; with a frame
// limit far beyond the round, so only the test ends it.
bool startRound(ChildProcess& game, const WorkDir& work, const std::string& data, bool confirm) {
    writeFile(work.file("round.txt"), rankingRound(confirm));
    return game.start({headlessBinary(), "--trace", "--seed", "4", "--data-dir", data, "--input",
                       work.file("round.txt"), "--frames", "100000000"});
}

struct SignalCase {
    const char* name;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndSignal, EndsThroughTheShutDownWithTheTypedNameKept) {
    WorkDir work;
    const std::string data = work.file("data");
    ChildProcess game;
    ASSERT_TRUE(startRound(game, work, data, false));
    ASSERT_TRUE(game.waitForOutput("\"name\":\"KIM\"}}", Timeout)) << "never typing\n"
                                                                   << game.err();
    game.signal(GetParam().sig);
    EXPECT_EQ(game.wait(Timeout), 0) << game.err();
    const std::vector<Row> entered = withEntry(defaultRows(), Kim);
    EXPECT_EQ(rowsAtExit(game.out()), entered) << "the last line is printed after the shut-down";
    EXPECT_EQ(tableIn(data), entered);
    EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"Interrupt", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase>& each) {
                             return std::string(each.param.name);
                         });

TEST(GameEnd, AFileSizeSignalDoesNotKill) {
    WorkDir work;
    ChildProcess game;
    ASSERT_TRUE(startRound(game, work, work.file("data"), false));
    ASSERT_TRUE(game.waitForOutput("{\"frame\":100,", Timeout));
    game.signal(SIGXFSZ);
    ASSERT_TRUE(game.waitForOutput("{\"frame\":2000,", Timeout)) << "it stopped";
    EXPECT_TRUE(game.running());
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(Timeout), 0);
}

// The crash the table must survive: the row is on disk once the name is confirmed.
TEST(GameEnd, AKillAfterTheEntryFindsTheRowOnDisk) {
    WorkDir work;
    const std::string data = work.file("data");
    ChildProcess game;
    ASSERT_TRUE(startRound(game, work, data, true));
    ASSERT_TRUE(game.waitForOutput("{\"frame\":2330,\"scene\":16,", Timeout))
        << "no ranking screen after the entry";
    game.signal(SIGKILL);
    EXPECT_EQ(game.wait(Timeout), 128 + SIGKILL);
    EXPECT_EQ(tableIn(data), withEntry(defaultRows(), Kim));
}

// Two games on one data folder (two logins, two runtime folders): the second ends at once
// with result 0, prints nothing and writes nothing; the first plays on and saves.
TEST(GameEnd, OneDataFolderOneGame) {
    WorkDir work;
    const std::string data = work.file("data");
    ChildProcess first;
    ASSERT_TRUE(startRound(first, work, data, true));
    ASSERT_TRUE(first.waitForOutput("{\"frame\":2330,", Timeout));
    const std::string file = readFile(data + "/registry.reg");

    ChildProcess second;
    ASSERT_TRUE(second.start({headlessBinary(), "--trace", "--frames", "10", "--data-dir", data}));
    EXPECT_EQ(second.wait(Timeout), 0);
    EXPECT_EQ(second.out(), "");
    EXPECT_EQ(second.err(), "");
    EXPECT_EQ(readFile(data + "/registry.reg"), file);
    EXPECT_TRUE(first.running());

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(Timeout), 0);
    // Once it has ended, the folder is free.
    ChildProcess third;
    ASSERT_TRUE(third.start({headlessBinary(), "--trace", "--frames", "10", "--data-dir", data}));
    EXPECT_EQ(third.wait(Timeout), 0);
    EXPECT_EQ(rowsAtExit(third.out()), withEntry(defaultRows(), Kim));
}

}  // namespace

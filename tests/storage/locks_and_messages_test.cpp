// A data folder whose lock cannot be taken, ranking files that lead where no table can be
// saved, and a table another program writes while the game runs: through the real
// daubrix-headless. The game says what is wrong, with the real cause and file, and loses
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

struct Finished {
    int exit = -1;
    std::string out, err;
};

Finished runHeadless(std::vector<std::string> args) {
    args.insert(args.begin(), headlessBinary());
    ChildProcess game;
    Finished run;
    if (!game.start(args)) return run;
    run.exit = game.wait(60000);
    run.out = game.out();
    run.err = game.err();
    return run;
}

// A lock file that cannot be taken: said, and the game does not start on that folder.
TEST(DataFolderLock, ALockThatCannotBeTakenIsSaidAndTheGameDoesNotStart) {
    const struct {
        const char* what;
        std::function<void(const std::string& lock, const std::string& work)> make;
        const char* says;
    } cases[] = {
        {"a link to another file",
         [](const std::string& lock, const std::string& work) {
             writeFile(work + "/elsewhere", "");
             ASSERT_EQ(symlink((work + "/elsewhere").c_str(), lock.c_str()), 0);
         },
         "is a symbolic link"},
        {"a dangling link",
         [](const std::string& lock, const std::string&) {
             ASSERT_EQ(symlink("/nonexistent/lock", lock.c_str()), 0);
         },
         "is a symbolic link"},
        {"a folder",
         [](const std::string& lock, const std::string&) {
             ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
         },
         "Is a directory"},
        {"a pipe",
         [](const std::string& lock, const std::string&) {
             ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
         },
         "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir work;
        const std::string data = work.file("data");
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        writeFile(data + "/registry.reg", gameFile(defaultRows()));
        const std::string lock = data + "/registry.reg.lock";
        c.make(lock, work.path());
        Finished run = runHeadless({"--frames", "5", "--data-dir", data});
        EXPECT_EQ(run.exit, 1) << run.err;
        EXPECT_NE(run.err.find("daubrix-headless: cannot lock the data folder: " + lock),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the game does not start"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(data + "/registry.reg"), gameFile(defaultRows()));
    }
}

// A lock file the player may only read (a backup restored it so) still locks.
TEST(DataFolderLock, AReadOnlyLockFileStillLocks) {
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    const std::string lock = data + "/registry.reg.lock";
    writeFile(lock, "");
    ASSERT_EQ(chmod(lock.c_str(), 0400), 0);
    ChildProcess first;
    // With no frame limit the game waits, typing, until it is ended.
    writeFile(work.file("round.txt"), rankingRound(false));
    ASSERT_TRUE(first.start({headlessBinary(), "--trace", "--seed", "4", "--data-dir", data,
                             "--input", work.file("round.txt"), "--frames", "100000000"}));
    ASSERT_TRUE(first.waitForOutput("\"name\":\"KIM\"}}", 60000)) << first.err();
    Finished second = runHeadless({"--frames", "5", "--trace", "--data-dir", data});
    EXPECT_EQ(second.exit, 0) << second.err;
    EXPECT_EQ(second.out, "") << "the second copy ran";
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(60000), 0) << first.err();
    EXPECT_EQ(tableIn(data), withEntry(defaultRows(), Kim));
}

// What the player reads when a save cannot be made names what is really wrong.
TEST(SaveFailures, TheMessageNamesTheRealCauseAndFile) {
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", (data + "/registry.reg").c_str()), 0);
    writeFile(work.file("round.txt"), rankingRound(true) + "2400 close\n");
    Finished run = runHeadless(
        {"--trace", "--seed", "4", "--data-dir", data, "--input", work.file("round.txt")});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(
        run.err.find("The ranking table could not be saved: /dev/null is not a regular file, so no "
                     "table can be saved there (" +
                     data + "/registry.reg, which leads to /dev/null)"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Invalid argument"), std::string::npos) << run.err;
    struct stat st;
    ASSERT_EQ(lstat((data + "/registry.reg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
}

// Another program writes a table while the game runs: its new rows join the game's, the file
// as it was is kept, and the message says so (not that the file was damaged).
TEST(ChangedOnDisk, ATableWrittenWhileTheGameRunsIsMergedAndKept) {
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    writeFile(data + "/registry.reg", gameFile(defaultRows()));
    const std::vector<Row> theirs = withEntry(defaultRows(), {"ELSE", 640});
    writeFile(work.file("round.txt"), rankingRound(false));
    ChildProcess game;
    ASSERT_TRUE(game.start({headlessBinary(), "--trace", "--seed", "4", "--data-dir", data,
                            "--input", work.file("round.txt"), "--frames", "100000000"}));
    ASSERT_TRUE(game.waitForOutput("\"name\":\"KIM\"}}", 60000)) << game.err();
    writeFile(data + "/registry.reg", gameFile(theirs));
    game.signal(SIGTERM);
    ASSERT_EQ(game.wait(60000), 0) << game.err();
    EXPECT_EQ(tableIn(data), withEntry(theirs, Kim));
    EXPECT_EQ(readFile(data + "/registry.reg.bak"), gameFile(theirs));
    EXPECT_NE(game.err().find(data +
                              "/registry.reg was changed by another program since the game read "
                              "it; the game kept it as " +
                              data + "/registry.reg.bak and took its one new row into its own"),
              std::string::npos)
        << game.err();
    EXPECT_EQ(game.err().find("did not read as a whole"), std::string::npos) << game.err();
}

}  // namespace

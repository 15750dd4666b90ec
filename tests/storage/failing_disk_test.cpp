// Saves that cannot be made: a file-size limit, a full disk, a read-only folder. The old
// file stays whole, the game is not killed, each failed save is said on standard error,
// the save at exit tries again and, failing too, says it in the message box.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

const char* const Unshare = "/usr/bin/unshare";

// Runs the shell script in a mount namespace of its own (as root there), where it may
// mount a small file system; its arguments follow it. False when this machine allows none.
bool canMount(const std::string& dir) {
    if (access(Unshare, X_OK) != 0) return false;
    ChildProcess probe;
    if (!probe.start({Unshare, "-rm", "/bin/sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\"",
                      "sh", dir}))
        return false;
    return probe.wait(10000) == 0;
}

struct DiskCase {
    const char* name;
    const char* reason;     // what the system says, as the game passes it on
    long long sizeLimit;    // a file-size limit, or -1
    const char* onTheDisk;  // shell lines run in the namespace on the mounted data folder $1
                            // before the game starts; none: no namespace
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class FailingDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FailingDisk, TheOldFileStaysWholeAndTheFailureIsSaid) {
    const DiskCase& c = GetParam();
    WorkDir work;
    const std::string data = work.file("data"), after = work.file("after");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(after.c_str(), 0700), 0);
    const std::string original = gameFile(playedRows());
    writeFile(work.file("original.reg"), original);
    writeFile(work.file("round.txt"), rankingRound(true) + "2400 close\n");
    std::vector<std::string> game = {
        headlessBinary(), "--trace", "--seed",  "4",
        "--data-dir",     data,      "--input", work.file("round.txt")};
    ChildProcess run;
    ChildProcess::Options options;
    options.fileSizeLimit = c.sizeLimit;
    if (c.onTheDisk) {
        if (!canMount(data)) GTEST_SKIP() << "no mount namespace here for a small file system";
        // The folder is a small file system of its own; what the game left is copied out.
        std::string script =
            std::string(
                "set -e; mount -t tmpfs -o size=64k tmpfs \"$1\"; cp \"$2\" "
                "\"$1/registry.reg\"; ") +
            c.onTheDisk + "; shift 3; set +e; \"$@\"; code=$?; cp -a \"$D/.\" \"$A/\"; exit $code";
        std::vector<std::string> args = {Unshare,
                                         "-rm",
                                         "/usr/bin/env",
                                         "D=" + data,
                                         "A=" + after,
                                         "/bin/sh",
                                         "-c",
                                         script,
                                         "sh",
                                         data,
                                         work.file("original.reg"),
                                         after};
        args.insert(args.end(), game.begin(), game.end());
        ASSERT_TRUE(run.start(args, options));
    } else {
        writeFile(data + "/registry.reg", original);
        ASSERT_TRUE(run.start(game, options));
    }
    const int exit = run.wait(60000);
    const std::string folder = c.onTheDisk ? after : data;

    ASSERT_EQ(exit, 0) << "not killed, ended as the window closed\n" << run.err();
    EXPECT_EQ(rowsAtExit(run.out()), withEntry(playedRows(), Kim))
        << "the game kept the row itself";
    EXPECT_EQ(readFile(folder + "/registry.reg"), original);
    for (const std::string& name : namesIn(folder))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
    const std::string said =
        std::string("daubrix: The ranking table could not be saved: ") + c.reason;
    size_t first = run.err().find(said),
           second = first == std::string::npos ? first : run.err().find(said, first + 1);
    EXPECT_NE(first, std::string::npos) << run.err();
    EXPECT_NE(second, std::string::npos) << "the save at exit tries again\n" << run.err();
    EXPECT_NE(
        run.err().find(
            std::string("message box: Kovrin Message: The ranking table could not be saved: ") +
            c.reason + "\n"),
        std::string::npos)
        << run.err();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingDisk,
    ::testing::Values(DiskCase{"FileSizeLimit", strerror(EFBIG), 200, nullptr},
                      // No room for a byte more; the old file was there before.
                      DiskCase{"FullDisk", strerror(ENOSPC), -1,
                               "dd if=/dev/zero of=\"$1/filler\" bs=1k 2>/dev/null || true"},
                      DiskCase{"ReadOnlyFolder", strerror(EROFS), -1,
                               "mount -o remount,ro \"$1\""}),
    [](const ::testing::TestParamInfo<DiskCase>& each) { return std::string(each.param.name); });

}  // namespace

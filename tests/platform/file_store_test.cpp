// The player's small files: whole replacements or none, never through a stale temporary
// file, never over a file that is not ours to replace.
#include "platform/file_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using platform::ReadStatus;

namespace {

// Keeps the permission bits and the set-id and sticky bits, dropping the file type. A path that
// cannot be examined gives 0, which matches none of the modes expected below.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The first replace must also make both missing folders; the second finds a file already there and
// must keep its mode.
TEST(FileStore, ReplaceWritesTheWholeFileAndLeavesNothingBeside) {
    TempFolder dir;
    const std::string path = dir.file("sub/folder/settings.conf");
    std::string error;
    ASSERT_TRUE(platform::replaceFile(path, "one\n", error)) << error;
    EXPECT_EQ(readFile(path), "one\n");
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(modeOf(dir.file("sub")), 0700u);

    // 0600 differs from the 0644 a new file gets, so a replacement that lost the old mode would
    // show in the check below.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::replaceFile(path, "two\n", error)) << error;
    EXPECT_EQ(readFile(path), "two\n");
    EXPECT_EQ(modeOf(path), 0600u);  // the player's own permissions stay
    EXPECT_EQ(namesIn(dir.file("sub/folder")), std::vector<std::string>{"settings.conf"});
}

// What an earlier crash may have left where a temporary file would go, or a link pointing
// somewhere else, is never written through.
TEST(FileStore, ReplaceIgnoresLeftoversAndWritesThroughTheFilesOwnLink) {
    TempFolder dir;
    const std::string path = dir.file("settings.conf");
    writeFile(dir.file("victim"), "untouched");
    // Two likely temporary names are taken beforehand: one is a link, through which a careless
    // write would change the victim, the other a folder, which cannot be opened for writing.
    ASSERT_EQ(symlink("victim", dir.file(".settings.conf.tmp").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("settings.conf.tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    // The relative target is resolved from the link's own folder, so the save has to create
    // real/target.conf under the temporary folder.
    ASSERT_EQ(symlink("real/target.conf", path.c_str()), 0);  // a link to a file not yet there
    std::string error;
    ASSERT_TRUE(platform::replaceFile(path, "new\n", error)) << error;
    EXPECT_EQ(readFile(dir.file("real/target.conf")), "new\n");
    EXPECT_EQ(readFile(dir.file("victim")), "untouched");
    struct stat st;
    // lstat examines the link itself. stat would follow it and report a regular file, hiding
    // whether the link had been replaced.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FileStore, AFailedReplaceLeavesTheOldFile) {
    TempFolder dir;
    writeFile(dir.file("a-file"), "x");
    ASSERT_EQ(mkdir(dir.file("a-folder").c_str(), 0700), 0);
    const struct {
        const char* what;
        std::string path;
        const char* says;
    } cases[] = {
        {"its folder is a file", dir.file("a-file/settings.conf"), "a-file: not a folder"},
        {"the name is a folder", dir.file("a-folder"), "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::replaceFile(c.path, "new", error)) << c.what;
        // Only a fragment is searched for, since the message may also hold the temporary folder's
        // changing path.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(readFile(dir.file("a-file")), "x");
    EXPECT_TRUE(namesIn(dir.file("a-folder")).empty());
}

// A false result has two meanings, told apart by the flag: true when the name is taken, false when
// the file could not be made for another reason.
TEST(FileStore, ANewFileNeverReplacesAnOldOne) {
    TempFolder dir;
    std::string error;
    // Starts as true so that the first call has to clear it.
    bool existed = true;
    ASSERT_TRUE(platform::createNewFile(dir.file("shot.png"), "first", existed, error)) << error;
    EXPECT_FALSE(existed);
    EXPECT_FALSE(platform::createNewFile(dir.file("shot.png"), "second", existed, error));
    EXPECT_TRUE(existed);
    EXPECT_EQ(readFile(dir.file("shot.png")), "first");
    // The flag is still true from the call before, so this failure must reset it. Unlike
    // replaceFile, createNewFile does not make the missing folder.
    EXPECT_FALSE(platform::createNewFile(dir.file("none/shot.png"), "x", existed, error));
    EXPECT_FALSE(existed);
}

TEST(FileStore, ReadingSaysWhatItFound) {
    TempFolder dir;
    writeFile(dir.file("small"), "abc");
    // One byte over the limit of 100 passed to each read below.
    writeFile(dir.file("big"), std::string(101, 'x'));
    // Used as a folder in one path below. That lookup fails with ENOTDIR rather than ENOENT, and
    // must still count as Missing.
    writeFile(dir.file("a-file"), "x");
    const struct {
        const char* what;
        std::string path;
        ReadStatus status;
        const char* bytesOrError;
    } cases[] = {
        {"a small file", dir.file("small"), ReadStatus::Ok, "abc"},
        {"no file", dir.file("none"), ReadStatus::Missing, ""},
        {"no folder", dir.file("a-file/none"), ReadStatus::Missing, ""},
        {"too big", dir.file("big"), ReadStatus::Failed, "larger than 100 bytes"},
        {"a folder", dir.path(), ReadStatus::Failed, "a folder, not a file"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_EQ(platform::readSmallFile(c.path, 100, bytes, error), c.status) << c.what;
        // Only Failed is judged by its error text; Missing must leave the bytes empty.
        EXPECT_EQ(c.status == ReadStatus::Failed ? error : bytes, c.bytesOrError) << c.what;
    }
}

// A failed save says what is really wrong, and with which file: not the link's "Invalid
// argument" but what the link leads to.
TEST(FileStore, AFailedSaveIsExplainedByItsRealCause) {
    TempFolder folder;
    // Others need search permission here, or the child running as nobody could not reach the link
    // at all.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.file("locked").c_str(), 0555), 0);
    ASSERT_EQ(mkdir(folder.file("a-folder").c_str(), 0700), 0);
    const struct {
        const char* what;
        std::string leadsTo;  // registry.reg is a link to this
        std::string reason;   // the explanation, "" when only the user without root sees it
    } cases[] = {
        {"a link to /dev/null", "/dev/null",
         "/dev/null is not a regular file, so no table can be saved there"},
        {"a link to a folder", folder.file("a-folder"),
         folder.file("a-folder") + " is a folder, so no table can be saved there"},
        {"a link into a folder that cannot be written", folder.file("locked/table.reg"),
         std::string(strerror(EACCES)) + ": no new file can be made in the folder " +
             folder.file("locked")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("registry.reg");
        // Nothing is there in the first case, so the result is ignored. Later the previous case's
        // link must go, or symlink fails with EEXIST.
        unlink(path.c_str());
        ASSERT_EQ(symlink(c.leadsTo.c_str(), path.c_str()), 0);
        // The save and its explanation as the player sees them; root may write anywhere, so
        // that part runs as nobody.
        int pipeFds[2];
        // The child works on its own copy of memory, so its strings can come back only through a
        // pipe.
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            // The group goes first, because after setuid has given up root the process may no
            // longer change its group.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            std::string error, reason, where;
            // Cleared so that an old value is not taken for the save's. Nothing that may change
            // errno belongs between the next two calls.
            errno = 0;
            const bool saved = platform::replaceFile(path, "table\n", error);
            platform::explainSaveFailure(path, errno, reason, where);
            // An unexpected success sends "saved" in place of the reason, so the comparison in the
            // parent fails and shows it.
            const std::string said = (saved ? "saved" : reason) + "\n" + where;
            if (write(pipeFds[1], said.data(), said.size()) < 0) _exit(3);
            // _exit ends the child without running exit handlers or returning into the test
            // runner, which would otherwise go on with the remaining tests twice.
            _exit(0);
        }
        // While the parent holds a writing end open, read never reports the end of the data and
        // the loop below would hang.
        close(pipeFds[1]);
        std::string said;
        char buffer[512];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) said.append(buffer, size_t(n));
        close(pipeFds[0]);
        int status = 0;
        // Waiting comes after the pipe is drained, so a child blocked on a full pipe cannot leave
        // both processes stuck.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The number printed is the raw wait status: on Linux, exit code 2 appears as 512 and 3 as
        // 768.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(said, c.reason + "\n" + path + ", which leads to " + c.leadsTo);
    }
}

}  // namespace

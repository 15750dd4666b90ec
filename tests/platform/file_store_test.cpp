// The player's small files: whole replacements or none, never through a stale temporary
// file, never over a file that is not ours to replace.
#include "platform/file_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

using platform::ReadStatus;

namespace {

// Each test gets its own temporary folder and judges the file functions by what is on disk
// afterwards: contents, permission bits, the names beside the file, and whether a link is still a
// link. The returned status and error text are checked against that state. modeOf keeps only the
// permission bits and gives 0 for a path it cannot stat, so a missing file shows up as a wrong
// mode.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(FileStore, ReplaceWritesTheWholeFileAndLeavesNothingBeside) {
    TempFolder dir;
    const std::string path = dir.file("sub/folder/settings.conf");
    std::string error;
    ASSERT_TRUE(platform::replaceFile(path, "one\n", error)) << error;
    EXPECT_EQ(readFile(path), "one\n");
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(modeOf(dir.file("sub")), 0700u);

    // 0600 differs from the 0644 a new file gets, so the second replace shows whether the old
    // file's mode is carried over or reset.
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
    // A write that opened this name without care would follow the link and overwrite "victim",
    // which is checked below.
    ASSERT_EQ(symlink("victim", dir.file(".settings.conf.tmp").c_str()), 0);
    // A folder in the place of another likely temporary name cannot be opened for writing, so a
    // fixed name would make the replace fail.
    ASSERT_EQ(mkdir(dir.file("settings.conf.tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink("real/target.conf", path.c_str()), 0);  // a link to a file not yet there
    std::string error;
    ASSERT_TRUE(platform::replaceFile(path, "new\n", error)) << error;
    EXPECT_EQ(readFile(dir.file("real/target.conf")), "new\n");
    EXPECT_EQ(readFile(dir.file("victim")), "untouched");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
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
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(readFile(dir.file("a-file")), "x");
    // The folder was made empty, so any name here would be a temporary file left by the refused
    // replace.
    EXPECT_TRUE(namesIn(dir.file("a-folder")).empty());
}

TEST(FileStore, ANewFileNeverReplacesAnOldOne) {
    TempFolder dir;
    std::string error;
    // Starts as true so that the false expected below must have been written by the call.
    bool existed = true;
    ASSERT_TRUE(platform::createNewFile(dir.file("shot.png"), "first", existed, error)) << error;
    EXPECT_FALSE(existed);
    EXPECT_FALSE(platform::createNewFile(dir.file("shot.png"), "second", existed, error));
    EXPECT_TRUE(existed);
    EXPECT_EQ(readFile(dir.file("shot.png")), "first");
    // existed is still true from the call before. A failure for another reason must clear it, or
    // the caller would take a missing folder for a name already in use.
    EXPECT_FALSE(platform::createNewFile(dir.file("none/shot.png"), "x", existed, error));
    EXPECT_FALSE(existed);
}

TEST(FileStore, ReadingSaysWhatItFound) {
    TempFolder dir;
    writeFile(dir.file("small"), "abc");
    // One byte over the limit of 100 passed to readSmallFile below.
    writeFile(dir.file("big"), std::string(101, 'x'));
    writeFile(dir.file("a-file"), "x");
    // bytesOrError is compared with the error text for Failed and with the bytes read otherwise,
    // so Missing must leave the bytes empty. A path that runs through a regular file counts as
    // Missing, not as Failed.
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
        EXPECT_EQ(c.status == ReadStatus::Failed ? error : bytes, c.bytesOrError) << c.what;
    }
}

}  // namespace

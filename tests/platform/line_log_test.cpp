// The trace file the real game writes for scripts: lines added at the end of what is there,
// each readable as soon as it is added, the file kept from programs the game starts.
#include "platform/line_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(LineLog, AddsWholeLinesAfterWhatIsThereAndEachCanBeReadAtOnce) {
    TempFolder dir;
    const std::string path = dir.file("trace.jsonl");
    std::ofstream(path) << "{\"frame\":1}\n";  // an earlier run's line stays
    platform::LineLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    ASSERT_TRUE(log.add("{\"frame\":2}"));
    EXPECT_EQ(readFile(path), "{\"frame\":1}\n{\"frame\":2}\n");  // nothing held back in a buffer
    // Another writer in between (a second run on the same file): each line still ends up whole
    // at the end, never over another's.
    std::ofstream(path, std::ios::app) << "{\"other\":1}\n";
    ASSERT_TRUE(log.add("{\"frame\":3}"));
    EXPECT_EQ(readFile(path), "{\"frame\":1}\n{\"frame\":2}\n{\"other\":1}\n{\"frame\":3}\n");
}

TEST(LineLog, MakesAMissingFileAndSaysWhyWhenItCannot) {
    TempFolder dir;
    platform::LineLog made;
    std::string error;
    ASSERT_TRUE(made.open(dir.file("new.jsonl"), error)) << error;
    EXPECT_TRUE(made.isOpen());
    EXPECT_EQ(access(dir.file("new.jsonl").c_str(), F_OK), 0);

    platform::LineLog none;
    EXPECT_FALSE(none.open(dir.file("no/such/folder/trace.jsonl"), error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.add("lost"));
}

TEST(LineLog, IsNotPassedOnToProgramsTheGameStarts) {
    TempFolder dir;
    const std::string path = dir.file("trace.jsonl");
    // The descriptor the log gets is the lowest free one: found by opening the next.
    int probe = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(probe, 0);
    ::close(probe);
    platform::LineLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    int flags = fcntl(probe, F_GETFD);
    ASSERT_GE(flags, 0) << "the log did not take the descriptor expected";
    EXPECT_TRUE(flags & FD_CLOEXEC);
    int status = fcntl(probe, F_GETFL);
    EXPECT_TRUE(status & O_APPEND);
}

}  // namespace

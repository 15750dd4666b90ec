// What the game asks of the system through platform/os.h.
#include "platform/os.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

TEST(Os, IsRegularFileFollowsLinksAndRefusesTheRest) {
    TempFolder dir;
    // An empty path would turn the folder check below into a repeat of the empty-string one.
    ASSERT_FALSE(dir.path().empty());
    writeFile(dir.file("tune.mid"), "MThd");
    // The target is relative, so it is looked up beside the link, inside the temporary folder.
    ASSERT_EQ(symlink("tune.mid", dir.file("link").c_str()), 0);
    // Nothing creates this target: the link exists, but following it finds no file.
    ASSERT_EQ(symlink("gone.mid", dir.file("dangling").c_str()), 0);
    const struct {
        const char* name;
        bool regular;
    } cases[] = {
        {"tune.mid", true}, {"link", true}, {"dangling", false}, {"missing", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::isRegularFile(dir.file(c.name)), c.regular) << c.name;
    EXPECT_FALSE(platform::isRegularFile(dir.path())) << "a folder";
    EXPECT_FALSE(platform::isRegularFile(""));
}

}  // namespace

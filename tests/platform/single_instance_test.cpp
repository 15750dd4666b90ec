// The one-copy locks: where the login's lock lives (never a name another user shares), and
// what the data folder's lock does with lock files it cannot take.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/registry_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Sets an environment variable for one scope (unset when `value` is null).
class ScopedEnv {
public:
    // The old value is copied before the change, since the pointer from getenv may not survive
    // setenv. Objects in one scope are undone in reverse order, so nested settings of one name
    // unwind correctly.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    // Tells a variable that was unset from one that was set to an empty value; the two are
    // restored differently.
    bool had_ = false;
};

TEST(SingleInstanceLock, LivesInAFolderOfTheUsersOwn) {
    TempFolder folder;
    const std::string uid = std::to_string(getuid());
    ASSERT_EQ(mkdir(folder.file("runtime").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.file("open").c_str(), 0700), 0);
    // The mode given to mkdir is cut by the umask (0777 under 022 would give 0755), so the folder
    // is opened to everyone with chmod.
    ASSERT_EQ(chmod(folder.file("open").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(folder.file("tmp").c_str(), 0700), 0);
    // The last resort is the configuration folder, so it is pointed into the temporary folder as
    // well and the user's real one is left alone.
    ScopedEnv config("XDG_CONFIG_HOME", folder.file("config").c_str());
    const struct {
        const char* what;
        const char* runtime;  // XDG_RUNTIME_DIR, null for unset
        std::string tmp;      // TMPDIR
        std::string lock;
    } cases[] = {
        {"the runtime folder", "runtime", folder.file("tmp"),
         folder.file("runtime/daubrix-t.lock")},
        {"no runtime folder: the user's own in the temporary folder", nullptr, folder.file("tmp"),
         folder.file("tmp/daubrix-t-" + uid + "/daubrix-t.lock")},
        {"an empty one", "", folder.file("tmp/"),
         folder.file("tmp/daubrix-t-" + uid + "/daubrix-t.lock")},
        {"a runtime folder anyone may write in is not the user's", "open", folder.file("tmp"),
         folder.file("tmp/daubrix-t-" + uid + "/daubrix-t.lock")},
        {"a relative one is ignored", "runtime-relative", folder.file("tmp"),
         folder.file("tmp/daubrix-t-" + uid + "/daubrix-t.lock")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string runtime;
        // Only "runtime" and "open" are turned into absolute paths under the temporary folder. The
        // empty string and "runtime-relative" go into the variable as they stand, since being
        // empty or relative is what those cases are about.
        if (c.runtime)
            runtime = std::string(c.runtime) == "runtime" || std::string(c.runtime) == "open"
                          ? folder.file(c.runtime)
                          : c.runtime;
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtime ? runtime.c_str() : nullptr);
        ScopedEnv tmp("TMPDIR", c.tmp.c_str());
        EXPECT_EQ(platform::singleInstanceLockPath("daubrix-t"), c.lock);
    }
    struct stat st;
    // The test itself made only tmp, so this folder came from the lookups above. The mask 0777
    // drops the file type bits from st_mode and leaves the permissions.
    ASSERT_EQ(stat(folder.file("tmp/daubrix-t-" + uid).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "no one else may reach into it";

    // A folder of that name that is not this user's alone (another user made it first, or
    // left it open) is not used: the configuration folder is.
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", folder.file("tmp").c_str());
    ASSERT_EQ(chmod(folder.file("tmp/daubrix-t-" + uid).c_str(), 0777), 0);
    EXPECT_EQ(platform::singleInstanceLockPath("daubrix-t"),
              folder.file("config/daubrix/daubrix-t.lock"));
    // The mode is put back and the folder removed so that a link can take its name. rmdir works
    // only on an empty folder, so this also shows that looking up the path leaves no lock file
    // behind.
    ASSERT_EQ(chmod(folder.file("tmp/daubrix-t-" + uid).c_str(), 0700), 0);
    ASSERT_EQ(rmdir(folder.file("tmp/daubrix-t-" + uid).c_str()), 0);
    // The link leads to a folder that is this user's own with mode 0700, so a check that followed
    // the link would accept it. Only a check of the link itself gives the fallback expected here.
    ASSERT_EQ(symlink(folder.file("runtime").c_str(), folder.file("tmp/daubrix-t-" + uid).c_str()),
              0);
    EXPECT_EQ(platform::singleInstanceLockPath("daubrix-t"),
              folder.file("config/daubrix/daubrix-t.lock"))
        << "a link of that name is someone else's doing";
}

TEST(SingleInstanceLock, ASecondCopyOfTheSameUserIsRefused) {
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.file("runtime").c_str(), 0700), 0);
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    // The lock goes under a temporary folder, so the test cannot collide with a lock held outside
    // it.
    ScopedEnv tmp("TMPDIR", folder.path().c_str());
    // flock locks belong to the open file: a second open in this process is a second copy.
    EXPECT_TRUE(platform::acquireSingleInstanceLock("daubrix-second"));
    // The first call returned only a bool, yet its lock must still be held here: the lock outlives
    // the call that took it.
    EXPECT_FALSE(platform::acquireSingleInstanceLock("daubrix-second"));
}

TEST(DataFolderLock, SaysWhyALockCannotBeTaken) {
    const struct {
        const char* what;
        // Prepares the folder before the lock is tried. The lambdas capture nothing, so they
        // convert to plain function pointers.
        void (*make)(const TempFolder& folder);
        platform::LockResult result;
        const char* says;
    } cases[] = {
        {"no lock yet", [](const TempFolder&) {}, platform::LockResult::Taken, ""},
        {"a read-only lock file",
         [](const TempFolder& f) {
             writeFile(f.file("registry.reg.lock"), "");
             // Taking the lock must not depend on being able to write to the file; flock itself
             // needs only an open descriptor.
             chmod(f.file("registry.reg.lock").c_str(), 0400);
         },
         platform::LockResult::Taken, ""},
        {"a symbolic link",
         [](const TempFolder& f) {
             // The target does not exist, so an open that followed the link with O_CREAT would
             // create "other". The check for that file below catches it.
             symlink(f.file("other").c_str(), f.file("registry.reg.lock").c_str());
         },
         platform::LockResult::Failed, "is a symbolic link"},
        {"a pipe", [](const TempFolder& f) { mkfifo(f.file("registry.reg.lock").c_str(), 0600); },
         platform::LockResult::Failed, "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Each case has a folder of its own. Two cases in a row expect Taken, so a lock held in
        // the folder of the case before must not count for the new one.
        platform::setRegistryDirectory(folder.path());
        c.make(folder);
        std::string why;
        EXPECT_EQ(platform::takeDataFolderLock(why), c.result);
        // An empty text is found in every string, so for the Taken cases this check passes
        // whatever the reason says.
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        if (c.result == platform::LockResult::Taken) {
            // A second try in the same process is reported as Held, which is distinct from Failed,
            // and the bool form refuses it as well.
            EXPECT_EQ(platform::takeDataFolderLock(why), platform::LockResult::Held);
            EXPECT_FALSE(platform::acquireDataFolderLock());
        } else {
            EXPECT_NE(why.find(folder.file("registry.reg.lock")), std::string::npos) << why;
            EXPECT_FALSE(platform::acquireDataFolderLock()) << "never run on it unlocked";
            EXPECT_FALSE(exists(folder.file("other"))) << "nothing made through the link";
        }
        platform::setRegistryDirectory("");
    }
}

}  // namespace

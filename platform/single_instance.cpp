#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_store.h"
#include "platform/registry_file.h"
#include "platform/user_folders.h"

namespace platform {

namespace {

// Locks `path` (made with mode 0600 when missing, never through a symbolic link). The
// descriptor of a lock taken stays open (and locked) until the process ends.
LockResult lockFile(const std::string& path, std::string& why) {
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    int e = errno;
    // A lock file this user may only read locks all the same.
    if (fd < 0 && e == EACCES) {
        fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno != ENOENT) e = errno;  // else: the folder refused a new file
    }
    if (fd < 0) {
        // A read-only file system: no game can save there either, so there is nothing to
        // guard (the saves say why they fail).
        if (e == EROFS) return LockResult::Taken;
        struct stat st;
        if (e == ELOOP || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
            why = path +
                  " is a symbolic link, which the game does not follow for its lock "
                  "(remove it)";
        else if (e == EACCES && ::lstat(path.c_str(), &st) != 0)
            why = path + ": " + std::strerror(e) +
                  " (no new file can be made in that folder: check its permissions)";
        else
            why = path + ": " + std::strerror(e);
        return LockResult::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + " is not a regular file (remove it)";
        ::close(fd);
        return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return LockResult::Held;
        why = path + ": " + std::strerror(e);
        return LockResult::Failed;
    }
    return LockResult::Taken;
}

// A folder only this user owns and writes in (no symbolic link on the last step).
bool ownFolder(const std::string& dir) {
    struct stat st;
    return !dir.empty() && dir[0] == '/' && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

}  // namespace

std::string singleInstanceLockPath(const char* name) {
    const std::string file = std::string("/") + name + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && ownFolder(runtime)) return runtime + file;
    // Without a runtime folder: one of the user's own in the temporary folder, the way
    // programs that keep sockets there do. One someone else made first is not used.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string mine = base + "/" + name + "-" + std::to_string(::getuid());
    if (::mkdir(mine.c_str(), 0700) != 0 && errno != EEXIST) {
        // fall through to the configuration folder
    } else if (ownFolder(mine)) {
        return mine + file;
    }
    std::string config = configDirectory(), error;
    if (!config.empty() && makeFolders(config, error)) return config + file;
    return std::string();
}

bool acquireSingleInstanceLock(const char* name) {
    const std::string path = singleInstanceLockPath(name);
    std::string why;
    return path.empty() || lockFile(path, why) != LockResult::Held;
}

LockResult takeDataFolderLock(std::string& why) {
    why.clear();
    if (!makeRegistryDirectory()) return LockResult::Taken;
    std::string file = registryFilePath();
    if (file.empty()) return LockResult::Taken;
    return lockFile(file + ".lock", why);
}

bool acquireDataFolderLock() {
    std::string why;
    return takeDataFolderLock(why) == LockResult::Taken;
}

}  // namespace platform

#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/registry_file.h"

namespace platform {

namespace {

// False when another process holds the lock on `path`. The descriptor of a lock taken stays
// open (and locked) until the process ends.
bool lockFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    return true;
}

}  // namespace

bool acquireSingleInstanceLock(const char* name) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    return lockFile(std::string(dir) + "/" + name + ".lock");
}

bool acquireDataFolderLock() {
    if (!makeRegistryDirectory()) return true;
    std::string file = registryFilePath();
    return file.empty() || lockFile(file + ".lock");
}

}  // namespace platform

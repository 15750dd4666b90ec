#include "platform/file_store.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

std::string systemError() {
    return std::strerror(errno);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: symbolic links followed, the last part allowed to be
// missing (a link to a file not written yet).
std::string resolvedTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    std::string current = path;
    for (int hops = 0; hops < 16; ++hops) {
        ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) return current;
        std::string target(buffer, static_cast<size_t>(n));
        if (target.empty() || target[0] != '/') target = folderOf(current) + "/" + target;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        current = target;
    }
    return current;
}

void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReadStatus readSmallFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                         std::string& error) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        error = systemError();
        return ReadStatus::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = systemError();
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return ReadStatus::Failed;
    }
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = systemError();
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
        if (bytes.size() > maxSize) {
            error = "larger than " + std::to_string(maxSize) + " bytes";
            ::close(fd);
            bytes.clear();
            return ReadStatus::Failed;
        }
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool makeFolders(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no folder";
        return false;
    }
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = part + ": " + systemError();
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": not a folder";
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::string target = resolvedTarget(path);
    std::string dir = folderOf(target);
    if (!makeFolders(dir, error)) return false;
    mode_t mode = 0644;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
            return false;
        }
        mode = st.st_mode & 07777;
    }
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A name of its own each time, made exclusively: a leftover file, folder or link of an
    // earlier run is never written through.
    std::string temp = dir + "/." + base + ".XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        error = systemError();
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = systemError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = systemError();
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = systemError();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(dir);
    return true;
}

bool createNewFile(const std::string& path, const std::string& bytes, bool& existed,
                   std::string& error) {
    existed = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        existed = errno == EEXIST;
        error = systemError();
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok) error = systemError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = systemError();
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace platform

/*
 * Reads, writes, lists and removes files through POSIX calls. replaceFile and publishNewFile work
 * alike: a temporary file beside the target gets its mode and bytes, is synced and closed, and
 * only then takes the final name, after which the folder is synced. If a step before that fails,
 * the temporary is removed and what stood under the name stays. Both keep the error code in a
 * local, since cleaning up can change errno, and failWith sets it again at the end.
 */
#include "platform/file_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

std::string systemError() { return std::strerror(errno); }

// "/a" gives "/", and a bare name gives ".", so the result can always be opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path leads to through symbolic links (it need not exist). False with errno set
// for a loop of links or a folder on the way that cannot be looked into.
bool followLinks(const std::string& path, std::string& out) {
    // Follows one link at a time instead of using realpath, which fails when the last file does
    // not exist. A link to a file not yet made thus still gives the place to make it.
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            out = p;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        char target[PATH_MAX];
        ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        std::string link(target, size_t(n));
        // A relative link counts from the folder the link is in: "/a/b" leading to "c/d" becomes
        // "/a/c/d".
        p = !link.empty() && link[0] == '/' ? link : folderOf(p) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string fixed = name + ".tmp";
    const std::string own = name + ".tmp-";
    // Takes "name.tmp" and "name.tmp-" with exactly six more characters, the form mkostemp gives
    // below. Other names that merely begin alike are left.
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        bool stale =
            n == fixed || (n.size() == own.size() + 6 && n.compare(0, own.size(), own) == 0);
        if (!stale) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) continue;
        ::unlinkat(::dirfd(d), n.c_str(), 0);
    }
    ::closedir(d);
}

// Fails with errno `code`, the system's words in `error`.
bool failWith(int code, std::string& error) {
    error = std::strerror(code);
    // Set last, because building the message may itself change errno.
    errno = code;
    return false;
}

}  // namespace

bool writeAll(int fd, const char* data, std::size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        // A signal came before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing sets no errno; without a code here the caller would report a stale
        // one.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename or a new name is kept in the folder, so syncing the file alone does not make it last
// through a power cut. Failure is ignored, as the file is in place by then.
void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

ReadStatus readSmallFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                         std::string& error) {
    bytes.clear();
    // Without O_NONBLOCK, opening a named pipe would wait for a writer and never reach the check
    // for a regular file below.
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
        // Measured on what was really read, so a file that grows meanwhile is caught too. At most
        // one block beyond maxSize is ever held.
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
    // The search starts at 1 to step over a leading slash: "/a/b" makes "/a" and then "/a/b".
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = part + ": " + systemError();
            return false;
        }
        if (slash == std::string::npos) break;
    }
    // mkdir also reports EEXIST when the name is a plain file, so the last part is looked at once
    // more.
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": not a folder";
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& error,
                 const ReplaceOptions& options) {
    std::string target;
    if (!followLinks(path, target)) {
        if (errno != ENOTDIR) return failWith(errno, error);
        target = path;  // a folder on the way is a file: making the folders says which
    }
    const std::string dir = folderOf(target), name = nameOf(target);
    if (!makeFolders(dir, error)) return false;
    // Only the folder's own names: through a link the file's folder is someone else's (a
    // dotfiles folder, notes beside it), and a name like the link's target may be theirs.
    if (options.cleanStale && target == path) removeStaleTemporaries(dir, name);
    // An existing file's own mode takes the place of this one, so replacing a file does not change
    // who may read it.
    mode_t mode = static_cast<mode_t>(options.newFileMode);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        mode = st.st_mode & 07777;
    }
    // In the target's own folder, because rename cannot move a file to another file system.
    std::string temp = dir + "/" + name + ".tmp-XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return failWith(errno, error);
    bool ok =
        ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    // Some file systems report a failed write only on close. An earlier failure keeps its own
    // code.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return failWith(failure, error);
    }
    syncFolder(dir);
    return true;
}

// Puts a save's error code into words for the player. Where a link leads elsewhere, `where` names
// both ends, and a target that is no regular file is named as the reason whatever the code was.
void explainSaveFailure(const std::string& path, int error, std::string& reason,
                        std::string& where) {
    reason = std::strerror(error);
    where = path;
    std::string target;
    if (!followLinks(path, target) || target == path)
        target = path;
    else
        where = path + ", which leads to " + target;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        reason = target + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file") +
                 ", so no table can be saved there";
        return;
    }
    if (error == EACCES || error == EPERM) {
        const std::string dir = folderOf(target);
        // The folder is asked first, since replaceFile has to make its temporary there even when
        // the file itself can be written.
        if (::access(dir.c_str(), W_OK) != 0)
            reason += ": no new file can be made in the folder " + dir;
        else if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
            reason += ": " + target + " is read-only";
    }
}

bool createNewFile(const std::string& path, const std::string& bytes, bool& existed,
                   std::string& error) {
    existed = false;
    // O_EXCL makes the check and the creation one step, so two callers cannot both create the
    // file; a symbolic link under that name counts as existing.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        existed = errno == EEXIST;
        error = systemError();
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok) error = systemError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = systemError();
    }
    // Only reached once this call has made the file, so it never removes someone else's.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool publishNewFile(const std::string& path, const std::string& bytes, bool& existed,
                    std::string& error) {
    existed = false;
    const std::string dir = folderOf(path);
    std::string temp = dir + "/" + nameOf(path) + ".tmp-XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return failWith(errno, error);
    bool ok =
        ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        // A second name for the finished file fails when the name is taken: nothing that is
        // there is ever replaced. Where the file system has no second names, the name is
        // looked at first (only this game writes in its data folder, under its lock).
        if (::link(temp.c_str(), path.c_str()) != 0) {
            // Saved at once, as the lstat below may overwrite errno.
            const int linkError = errno;
            struct stat st;
            if (linkError == EEXIST) {
                existed = true;
                ok = false;
                failure = EEXIST;
            } else if (linkError != EPERM && linkError != ENOSYS && linkError != EOPNOTSUPP &&
                       linkError != EMLINK) {
                ok = false;
                failure = linkError;
            } else if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) {
                existed = true;
                ok = false;
                failure = EEXIST;
            } else if (::rename(temp.c_str(), path.c_str()) != 0) {
                ok = false;
                failure = errno;
            }
        }
    }
    ::unlink(temp.c_str());
    // After a link this took away the spare name; after a rename there was nothing left to remove,
    // and that error is ignored.
    if (!ok) return failWith(failure, error);
    syncFolder(dir);
    return true;
}

bool listFiles(const std::string& dir, std::vector<std::string>& names, std::string& error) {
    names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return failWith(errno, error);
    while (dirent* e = ::readdir(d)) {
        struct stat st;
        // Links are not followed, so a link to a file is left out, as are folders. An entry that
        // vanished since it was read is skipped. Names come unsorted.
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) names.push_back(e->d_name);
    }
    ::closedir(d);
    return true;
}

bool removeFile(const std::string& path, std::string& error) {
    // Removes a link itself, not the file it leads to. A name that is not there is a failure, with
    // errno ENOENT.
    if (::unlink(path.c_str()) != 0) return failWith(errno, error);
    return true;
}

}  // namespace platform

/*
 * Appends lines to a file with plain system calls on one descriptor, fd_, which is -1 while no
 * file is open. Adding fails until open has succeeded.
 */
#include "platform/line_log.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

std::string fileNamedBy(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

LineLog::~LineLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool LineLog::open(const std::string& path, std::string& error) {
    // Opening again drops the earlier file first, so if the new path fails the log is left closed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool LineLog::add(const std::string& line) {
    if (fd_ < 0) return false;
    std::string text = line + '\n';
    // O_APPEND puts each write at the end; a line is one write unless a signal cuts it.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform

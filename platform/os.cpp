/*
 * Answers each question with a direct system or C library call, keeping no state of its own
 * between calls.
 */
#include "platform/os.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string executablePath() {
    char buffer[1000];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A path that fills the buffer may have been cut: none rather than a wrong one.
    if (n <= 0 || size_t(n) >= sizeof buffer) return std::string();
    // readlink writes no terminating zero, so the length it returned must set the string's end.
    return std::string(buffer, size_t(n));
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

uint32_t monotonicMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast wraps the count every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    return local;
}

std::tm utcTimeNow(int& milliseconds) {
    struct timespec ts;
    // One reading supplies both the second and its milliseconds, so the two cannot disagree when a
    // second turns.
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::time_t now = ts.tv_sec;
    std::tm utc = {};
    gmtime_r(&now, &utc);
    milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
    return utc;
}

}  // namespace platform

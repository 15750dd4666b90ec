#pragma once
// A file that lines are added to at its end, each in one write that goes straight to the
// file (nothing waits in a buffer), so a reader that polls it sees whole lines as they come.
// Opened for appending, never truncated, and not passed on to programs the game starts.
#include <string>

namespace platform {

class LineLog {
public:
    LineLog() = default;
    ~LineLog();
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;

    // Opens (creating it when missing, mode 0644 less the umask) `path`; false with the
    // system's reason in `error` when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    // Appends `line` and a newline; false when the write failed or was cut short.
    bool add(const std::string& line);

private:
    int fd_ = -1;
};

}  // namespace platform

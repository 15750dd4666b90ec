#pragma once
// A file that lines are added to at its end, each in one write that goes straight to the
// file (nothing waits in a buffer), so a reader that polls it sees whole lines as they come.
// Opened for appending, never truncated, and not passed on to programs the game starts.
#include <string>

namespace platform {

// The file the environment variable `name` names (DAUBRIX_TRACE_FILE for the real game's
// trace); empty when it is not set or empty.
std::string fileNamedBy(const char* name);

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

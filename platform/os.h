#pragma once
// The few things the game asks of the operating system itself, beside what the Platform
// gives it (window, clock, sound): where its own program file is, whether a file is there,
// a clock that differs from run to run, the local time and UTC.
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// The running program's file, links followed; empty when the system does not say, or the
// path is so long it may have been cut.
std::string executablePath();
// True when the path names a regular file (through links).
bool isRegularFile(const std::string& path);
// The system's monotonic clock in milliseconds, cut to 32 bits: unlike Clock, it does not
// start at the program's start, so it seeds what must differ from run to run.
uint32_t monotonicMilliseconds();
// Now, in the local time zone.
std::tm localTimeNow();
// Now, in UTC, with the milliseconds of the second (0 to 999).
std::tm utcTimeNow(int& milliseconds);

}  // namespace platform

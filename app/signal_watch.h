#pragma once
// Signals from outside the game. Hang-up (the terminal was closed), terminate and interrupt
// ask it to end: it ends through the normal shut-down, as a closed window does, so a name
// being typed is recorded, the ranking table is saved and the exit code is 0. Another of them
// once the first has come ends the process at once, as the signal alone would. A file-size
// limit never kills the game: the write that would pass it fails and the save says so.
#include <functional>

class SignalWatch {
public:
    // Takes the signals over for the whole process; one watch at a time.
    SignalWatch();
    // Gives the end signals back their default action.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Called on a thread of the watch's own when an end is asked for, so that a loop asleep
    // in its wait for events wakes up to see it; empty for none. Once this returns, the old
    // function is no longer running and never will be again.
    void setWake(std::function<void()> wake);

private:
    bool owner_ = false;  // false for a second watch, which does nothing
};

// True once for each end asked for: the loop then shuts the game down.
bool takeEndRequest();

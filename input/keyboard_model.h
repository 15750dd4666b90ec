#pragma once
// The keyboard as every frame reads it, built from the key events the backend reports: the
// 256-byte state (bit 7 = down) and a buffer of physical presses and releases for typing.
// It behaves as a foreground device: released while the game is paused or away, and lost
// (every key let go, the buffer emptied) when the focus goes.
//
// Short taps: a key pressed and released between two frames still reads as down in the
// next frame, and in no later one. At every frame's end whatever was latched is dropped,
// read or not, so a key tapped while a scene reads nothing has no effect afterwards. Keys
// held still read as held. While the keyboard is released nothing is latched or buffered.
#include <cstddef>
#include <cstdint>

enum class ReadResult { Ok, InputLost, NotAcquired, Failed };

struct KeyEvent {
    uint8_t code = 0;  // game key code
    uint8_t data = 0;  // bit 7 set: the key went down
    char typed = 0;    // what the player's layout puts on the key, 0 when unknown
};

class KeyboardModel {
public:
    static constexpr size_t BufferSize = 160;

    void open();
    void close();
    bool isOpen() const { return open_; }
    void acquire();
    void unacquire();
    bool isAcquired() const { return acquired_; }

    // A physical change of a key (never the keyboard's auto-repeat).
    void keyChanged(int code, bool down, char typed);
    // The focus went: every key is up, the buffer is empty and the device is lost until it
    // is acquired again.
    void releaseAll();
    // The frame ended: presses latched for it are dropped.
    void endFrame();

    ReadResult readState(uint8_t (&keys)[256]) const;
    ReadResult pendingEvents(size_t& count) const;
    // Takes up to `count` events, oldest first; `count` becomes the number taken.
    ReadResult readEvents(KeyEvent* out, size_t& count);

private:
    ReadResult status() const;

    bool open_ = false;
    bool acquired_ = false;
    bool lost_ = false;
    uint8_t held_[256] = {};
    uint8_t latched_[256] = {};
    KeyEvent buffer_[BufferSize];
    size_t buffered_ = 0;
};

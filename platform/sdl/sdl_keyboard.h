#pragma once
// The keyboard as the game reads it, kept from the window's key events: 256 bytes of
// state and a buffer of physical presses and releases. It behaves like a foreground
// device: losing the foreground lets go of every key and loses the device until the
// game acquires it again. A key pressed and released between two reads still reads as
// down once, so a tap shorter than a frame is never lost.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

class SdlKeyboard : public Keyboard {
  public:
    static constexpr size_t BufferSize = 160;

    bool open() override;
    void close() override;
    void acquire() override;
    void unacquire() override;
    ReadResult readState(uint8_t (&keys)[256]) override;
    ReadResult pendingEvents(size_t& count) override;
    ReadResult readEvents(KeyEvent* out, size_t& count) override;

    // From the window: a key changed (auto-repeats never come here), the focus went.
    void keyChanged(int code, bool down);
    void focusLost();

  private:
    ReadResult status() const;

    bool opened_ = false;
    bool acquired_ = false;
    bool lost_ = false;
    uint8_t keys_[256] = {};
    uint8_t pressedSinceRead_[256] = {};
    KeyEvent buffer_[BufferSize];
    size_t buffered_ = 0;
};

}  // namespace platform

/*
 * Holds two views of the same key changes, a state table and an ordered event buffer, both fed by
 * keyChanged and emptied or reset by focusLost. Reading needs open and then acquire, which status
 * checks at the start of each read call.
 */
#include "platform/sdl/sdl_keyboard.h"

#include <cstring>

namespace platform {

bool SdlKeyboard::open() {
    opened_ = true;
    acquired_ = false;
    lost_ = false;
    buffered_ = 0;
    return true;
}

void SdlKeyboard::close() {
    opened_ = false;
    acquired_ = false;
    buffered_ = 0;
}

void SdlKeyboard::acquire() {
    if (!opened_) return;
    acquired_ = true;
    lost_ = false;
}

void SdlKeyboard::unacquire() {
    acquired_ = false;
    buffered_ = 0;
}

ReadResult SdlKeyboard::status() const {
    if (!opened_) return ReadResult::Failed;
    // Tested before acquired_, since focusLost clears that as well and the loss would otherwise be
    // reported as NotAcquired.
    if (lost_) return ReadResult::InputLost;
    if (!acquired_) return ReadResult::NotAcquired;
    return ReadResult::Ok;
}

ReadResult SdlKeyboard::readState(uint8_t (&keys)[256]) {
    ReadResult result = status();
    if (result != ReadResult::Ok) return result;
    // A key tapped since the last read has 0 in keys_ but 0x80 in pressedSinceRead_, so it reads
    // 0x80 now and 0 next time.
    for (int i = 0; i < 256; ++i) keys[i] = keys_[i] | pressedSinceRead_[i];
    std::memset(pressedSinceRead_, 0, sizeof pressedSinceRead_);
    return result;
}

ReadResult SdlKeyboard::pendingEvents(size_t& count) {
    ReadResult result = status();
    count = result == ReadResult::Ok ? buffered_ : 0;
    return result;
}

ReadResult SdlKeyboard::readEvents(KeyEvent* out, size_t& count) {
    ReadResult result = status();
    if (result != ReadResult::Ok) {
        count = 0;
        return result;
    }
    // count comes in as the number wanted and leaves as the number taken: 10 wanted with 3
    // buffered gives 3. With a null out the events are dropped uncopied.
    if (count > buffered_) count = buffered_;
    if (out && count) std::memcpy(out, buffer_, count * sizeof(KeyEvent));
    // The events left over move to the front; the two ranges can overlap, which memcpy does not
    // allow.
    std::memmove(buffer_, buffer_ + count, (buffered_ - count) * sizeof(KeyEvent));
    buffered_ -= count;
    return result;
}

void SdlKeyboard::keyChanged(int code, bool down) {
    if (code <= 0 || code > 255) return;
    // The state table is kept up even while the keyboard is not acquired; only the event buffer
    // depends on that.
    keys_[code] = down ? 0x80 : 0;
    if (down) pressedSinceRead_[code] = 0x80;
    // A full buffer keeps the oldest events, as the device's own buffer did.
    if (opened_ && acquired_ && buffered_ < BufferSize) {
        buffer_[buffered_].code = static_cast<uint8_t>(code);
        buffer_[buffered_].data = down ? 0x80 : 0;
        ++buffered_;
    }
}

void SdlKeyboard::focusLost() {
    std::memset(keys_, 0, sizeof keys_);
    std::memset(pressedSinceRead_, 0, sizeof pressedSinceRead_);
    buffered_ = 0;
    if (acquired_) lost_ = true;
    acquired_ = false;
}

}  // namespace platform

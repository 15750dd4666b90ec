/*
 * Keeps two bytes per key, one for what is held now and one for presses since the last endFrame,
 * and gives their union as the frame's state. Whether the keyboard is open, acquired or lost
 * decides if changes are latched and queued and what the reads return. After a focus loss, acquire
 * has to be called before reads succeed again.
 */
#include "input/keyboard_model.h"

#include <cstring>

namespace {
const uint8_t Down = 0x80;
}

void KeyboardModel::open() {
    close();
    open_ = true;
}

void KeyboardModel::close() {
    open_ = false;
    acquired_ = false;
    lost_ = false;
    buffered_ = 0;
    std::memset(held_, 0, sizeof held_);
    std::memset(latched_, 0, sizeof latched_);
}

void KeyboardModel::acquire() {
    if (!open_) return;
    acquired_ = true;
    lost_ = false;
}

void KeyboardModel::unacquire() {
    // A released keyboard forgets its buffer and what it had latched; it still follows which
    // keys are held, so a key held across a pause reads as held afterwards.
    acquired_ = false;
    buffered_ = 0;
    std::memset(latched_, 0, sizeof latched_);
}

void KeyboardModel::keyChanged(int code, bool down, char typed) {
    if (code <= 0 || code > 255) return;
    const bool wasDown = held_[code] & Down;
    // Runs before the check below, so the held state stays current even while the keyboard is
    // released.
    held_[code] = down ? Down : 0;
    if (!open_ || !acquired_) return;
    if (down) latched_[code] = Down;
    // The buffer keeps physical changes only; a full buffer keeps the oldest events.
    if (down != wasDown && buffered_ < BufferSize) {
        buffer_[buffered_].code = static_cast<uint8_t>(code);
        buffer_[buffered_].data = down ? Down : 0;
        buffer_[buffered_].typed = down ? typed : 0;
        ++buffered_;
    }
}

void KeyboardModel::releaseAll() {
    std::memset(held_, 0, sizeof held_);
    std::memset(latched_, 0, sizeof latched_);
    buffered_ = 0;
    // A keyboard that was already released is not marked lost, so it goes on reading as
    // NotAcquired.
    if (acquired_) lost_ = true;
    acquired_ = false;
}

void KeyboardModel::endFrame() { std::memset(latched_, 0, sizeof latched_); }

// Lost is tested before acquired because releaseAll clears acquired_ too, and NotAcquired would
// hide the loss.
ReadResult KeyboardModel::status() const {
    if (!open_) return ReadResult::Failed;
    if (lost_) return ReadResult::InputLost;
    if (!acquired_) return ReadResult::NotAcquired;
    return ReadResult::Ok;
}

ReadResult KeyboardModel::readState(uint8_t (&keys)[256]) const {
    ReadResult result = status();
    if (result != ReadResult::Ok) return result;
    for (int i = 0; i < 256; ++i) keys[i] = held_[i] | latched_[i];
    return result;
}

ReadResult KeyboardModel::pendingEvents(size_t& count) const {
    ReadResult result = status();
    count = result == ReadResult::Ok ? buffered_ : 0;
    return result;
}

ReadResult KeyboardModel::readEvents(KeyEvent* out, size_t& count) {
    ReadResult result = status();
    if (result != ReadResult::Ok) {
        count = 0;
        return result;
    }
    if (count > buffered_) count = buffered_;
    if (out && count) std::memcpy(out, buffer_, count * sizeof(KeyEvent));
    // Closes the gap left by the events taken: with 5 queued and a count of 3, the last 2 move to
    // the front. A null out discards the events taken.
    std::memmove(buffer_, buffer_ + count, (buffered_ - count) * sizeof(KeyEvent));
    buffered_ -= count;
    return result;
}

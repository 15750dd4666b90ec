#pragma once
// A saved match is a run of bytes: each part writes its fields in a fixed order and reads
// them back in the same order. Values are copied as the machine holds them (every build of
// the game is little-endian with IEEE floats), so the same match gives the same bytes
// natively and in the browser.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Writes from the start of `out`, which only ever grows: a buffer written again and again
// (a ring of saved frames) is allocated once. size() is how much of it holds this write.
class StateWriter {
public:
    // Writes from byte `from` of `out` on (what lies before it is left as it is).
    explicit StateWriter(std::vector<uint8_t>& out, size_t from = 0) : out_(out), used_(from) {}
    void bytes(const void* data, size_t n) {
        if (out_.size() < used_ + n) out_.resize(std::max(out_.size() * 2, used_ + n));
        if (n) std::memcpy(out_.data() + used_, data, n);
        used_ += n;
    }
    template <class T>
    void put(const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        bytes(&value, sizeof value);
    }
    size_t size() const { return used_; }

private:
    std::vector<uint8_t>& out_;
    size_t used_;
};

class StateReader {
public:
    StateReader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
    // A read past the end gives zeros and leaves the reader failed.
    void bytes(void* data, size_t n) {
        if (static_cast<size_t>(end_ - at_) < n) {
            ok_ = false;
            std::memset(data, 0, n);
            at_ = end_;
            return;
        }
        if (n) std::memcpy(data, at_, n);
        at_ += n;
    }
    template <class T>
    void get(T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        bytes(&value, sizeof value);
    }
    template <class T>
    T get() {
        T value;
        get(value);
        return value;
    }
    // The bytes do not read as what was expected: the rest reads as zeros.
    void fail() {
        ok_ = false;
        at_ = end_;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == end_; }

private:
    const uint8_t* at_;
    const uint8_t* end_;
    bool ok_ = true;
};

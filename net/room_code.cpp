/*
 * Maps 40-bit numbers to eight-character codes and back, five bits to a character with the highest
 * bits first, so parsing a formatted code gives the same number again.
 */
#include "net/room_code.h"

namespace net {

namespace {

constexpr uint64_t CodeMask = (uint64_t(1) << RoomCodeBits) - 1;

int alphabetIndex(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (int i = 0; i < 32; ++i)
        if (RoomCodeAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

uint64_t drawRoomCode(const RandomBytes& random) {
    for (;;) {
        uint8_t bytes[RoomCodeBits / 8] = {};
        random(bytes, sizeof bytes);
        uint64_t code = 0;
        for (std::size_t i = 0; i < sizeof bytes; ++i) code |= uint64_t(bytes[i]) << (8 * i);
        if (code != 0) return code;
    }
}

std::string formatRoomCode(uint64_t code) {
    if (code == 0 || (code & ~CodeMask) != 0) return {};
    std::string out;
    for (int i = RoomCodeChars - 1; i >= 0; --i) {
        out += RoomCodeAlphabet[(code >> (5 * i)) & 31];
        // i counts down from 7, so the dash follows the character written at i == 4, the fourth.
        if (i == RoomCodeChars / 2) out += '-';
    }
    return out;
}

bool parseRoomCode(const std::string& typed, uint64_t& code) {
    uint64_t value = 0;
    int count = 0;
    for (char c : typed) {
        if (c == '-' || c == ' ' || c == '\t') continue;
        const int index = alphabetIndex(c);
        // A ninth character is refused before the shift, so value never grows past 40 bits; code
        // is left untouched on failure.
        if (index < 0 || count == RoomCodeChars) return false;
        value = value << 5 | uint64_t(index);
        ++count;
    }
    if (count != RoomCodeChars || value == 0) return false;
    code = value;
    return true;
}

}  // namespace net

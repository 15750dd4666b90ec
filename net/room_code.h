#pragma once
// Room codes: what a host reads out to friends and they type in. Forty random bits as eight
// characters from an alphabet without the letters that look like digits (no I, no O, no 0
// or 1), shown as "ABCD-EFGH" and read back in either case, with or without the dash or
// blanks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace net {

constexpr int RoomCodeBits = 40;
constexpr int RoomCodeChars = 8;
// 32 characters: five bits each.
constexpr char RoomCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Fills the buffer with random bytes the caller trusts (the operating system's source in
// the hub; a fixed stream in tests).
using RandomBytes = std::function<void(uint8_t* out, std::size_t size)>;

// A fresh code: RoomCodeBits bits from the random source, never 0 (0 is "no room").
uint64_t drawRoomCode(const RandomBytes& random);
// "ABCD-EFGH"; empty for a value that is no code (0 or more than RoomCodeBits bits).
std::string formatRoomCode(uint64_t code);
// Reads what a player typed; false unless it is exactly eight characters of the alphabet
// (any case), blanks and dashes aside.
bool parseRoomCode(const std::string& typed, uint64_t& code);

}  // namespace net

/*
 * Turns typed characters into room codes: readRoomCode passes what was typed through roomCodeChar
 * one character at a time, and it and roomCodeField both set the dash after the fourth place.
 */
#include "online/room_code_entry.h"

#include <cstring>

namespace {
const char* const CodeShape =
    "a room code is eight letters and digits (no I, O, 0 or 1), as ABCD-EFGH";
}

char roomCodeChar(char typed) {
    if (typed >= 'a' && typed <= 'z') typed = static_cast<char>(typed - 'a' + 'A');
    // strchr also finds the zero that ends the alphabet, so a zero character has to be turned away
    // first.
    return typed != 0 && std::strchr(RoomCodeCharacters, typed) ? typed : 0;
}

bool readRoomCode(const std::string& given, std::string& code, std::string& problem) {
    std::string plain;
    for (const char g : given) {
        // Dashes and blanks only set the code out.
        if (g == '-' || g == ' ') continue;
        const char c = roomCodeChar(g);
        if (c == 0) {
            problem = CodeShape;
            return false;
        }
        plain += c;
    }
    // Counted without dashes and blanks: "ab-cd efgh" has eight and becomes "ABCD-EFGH".
    if (plain.size() != RoomCodeLength) {
        problem = std::string(CodeShape) + "; this one has " + std::to_string(plain.size());
        return false;
    }
    code = plain.substr(0, RoomCodeLength / 2) + "-" + plain.substr(RoomCodeLength / 2);
    return true;
}

std::string roomCodeField(const std::string& typed) {
    std::string field;
    for (int i = 0; i < RoomCodeLength; ++i) {
        if (i == RoomCodeLength / 2) field += '-';
        field += i < static_cast<int>(typed.size()) ? typed[static_cast<size_t>(i)] : '.';
    }
    return field;
}

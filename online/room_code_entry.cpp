#include "online/room_code_entry.h"

char roomCodeChar(char typed) {
    if (typed >= 'a' && typed <= 'z') return static_cast<char>(typed - 'a' + 'A');
    if ((typed >= 'A' && typed <= 'Z') || (typed >= '0' && typed <= '9')) return typed;
    return 0;
}

bool readRoomCode(const std::string& given, std::string& code, std::string& problem) {
    std::string plain;
    for (size_t i = 0; i < given.size(); ++i) {
        const char c = roomCodeChar(given[i]);
        // The one dash stands between the two halves.
        if (given[i] == '-' && i == RoomCodeLength / 2) continue;
        if (c == 0) {
            problem = "a room code is eight letters and digits, as ABCD-EFGH";
            return false;
        }
        plain += c;
    }
    if (plain.size() != RoomCodeLength) {
        problem = "a room code is eight letters and digits, as ABCD-EFGH; this one has " +
                  std::to_string(plain.size());
        return false;
    }
    code = plain.substr(0, 4) + "-" + plain.substr(4);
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

#pragma once
// Room codes as players type them: eight characters, shown "ABCD-EFGH", from capitals and
// digits without the ones that look alike (no I or O, no 0 or 1). Lower case reads as
// capitals; dashes and blanks only set a code out; anything else is not a code.
#include <string>

#include "net/room_code.h"

// The hub's codes, as the hub draws them.
constexpr int RoomCodeLength = net::RoomCodeChars;
constexpr const char* RoomCodeCharacters = net::RoomCodeAlphabet;

// `given` as the code "ABCD-EFGH"; false, with `problem` saying why, when it is not one.
bool readRoomCode(const std::string& given, std::string& code, std::string& problem);

// The character of a code a typed one stands for (lower case as capitals), or 0.
char roomCodeChar(char typed);

// What has been typed so far (at most eight characters, no dash) as the field shows it: the
// places still to fill as dots, the dash in the middle ("AB..-....").
std::string roomCodeField(const std::string& typed);

#pragma once
// Room codes as players type them: eight capitals or digits, shown "ABCD-EFGH". Lower case
// reads as capitals and the dash may be left out; anything else is not a code.
#include <string>

constexpr int RoomCodeLength = 8;

// `given` as the code "ABCD-EFGH"; false, with `problem` saying why, when it is not one.
bool readRoomCode(const std::string& given, std::string& code, std::string& problem);

// A character a player may type into a code (after it was read as a capital), or 0.
char roomCodeChar(char typed);

// What has been typed so far (at most eight characters, no dash) as the field shows it: the
// places still to fill as dots, the dash in the middle ("AB..-....").
std::string roomCodeField(const std::string& typed);

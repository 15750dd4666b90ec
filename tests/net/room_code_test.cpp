// Room codes: forty bits shown as eight easily typed characters, read back however the
// player typed them, and drawn from the random source as given.
#include "net/room_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace net {
namespace {

TEST(RoomCode, ReadsBackWhatItShowsInAnyCase) {
    struct Case {
        uint64_t code;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {1, "AAAA-AAAB"},
        {31, "AAAA-AAA9"},
        {(uint64_t(1) << 40) - 1, "9999-9999"},
        {uint64_t(1) << 35, "BAAA-AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRoomCode(c.code), c.shown);
        uint64_t back = 0;
        EXPECT_TRUE(parseRoomCode(c.shown, back) && back == c.code) << c.shown;
    }
    uint64_t code = 0;
    const std::string shown = formatRoomCode(0x12'3456'789Aull);
    std::string lower = shown;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const std::string& typed : {lower, std::string(shown).erase(4, 1), " " + lower + " ",
                                     shown.substr(0, 2) + " " + shown.substr(2)}) {
        EXPECT_TRUE(parseRoomCode(typed, code)) << typed;
        EXPECT_EQ(code, 0x12'3456'789Aull) << typed;
    }
}

TEST(RoomCode, RefusesWhatIsNoCode) {
    for (const char* typed : {"", "ABCD-EFG", "ABCD-EFGHJ", "ABCD-EFGI", "ABCD-EFGO", "ABCD-EFG0",
                              "ABCD-EFG1", "ABCD_EFGH", "AAAA-AAAA", "ÄBCD-EFGH"}) {
        uint64_t code = 42;
        EXPECT_FALSE(parseRoomCode(typed, code)) << typed;
        EXPECT_EQ(code, 42u) << typed;
    }
    EXPECT_EQ(formatRoomCode(0), "");
    EXPECT_EQ(formatRoomCode(uint64_t(1) << 40), "");
    // No look-alikes in the alphabet, and every character once.
    const std::string alphabet = RoomCodeAlphabet;
    EXPECT_EQ(alphabet.size(), 32u);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 32u);
    for (char c : {'I', 'O', '0', '1'}) EXPECT_EQ(alphabet.find(c), std::string::npos) << c;
}

TEST(RoomCode, DrawsFortyBitsFromTheSource) {
    // Five bytes, the first the lowest; a source giving zeros is asked again.
    std::vector<std::vector<uint8_t>> stream = {{0, 0, 0, 0, 0}, {0x01, 0x02, 0x03, 0x04, 0xF5}};
    std::size_t asked = 0;
    const RandomBytes source = [&](uint8_t* out, std::size_t size) {
        ASSERT_EQ(size, 5u);
        std::memcpy(out, stream.at(asked++).data(), size);
    };
    EXPECT_EQ(drawRoomCode(source), 0xF5'0403'0201ull);
    EXPECT_EQ(asked, 2u);
}

}  // namespace
}  // namespace net

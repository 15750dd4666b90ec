// The command line's online options and the room codes they take.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "net/room_code.h"
#include "online/room_code_entry.h"

namespace {

// Runs the command-line parser and the room-code reader over tables of typed text, and checks
// either the values that come out or the exact words of the refusal. parse puts a program name
// before a case's words, because options start at argument 1, and passes them on to
// parseCommandLine. It takes the vector by value, so the insertion leaves the case tables alone.
// The later tests call readRoomCode and roomCodeField directly, and read back codes drawn from a
// generator with a fixed start.
bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
    args.insert(args.begin(), "daubrix");
    // No null pointer follows the last argument here, so the parser has to stop by the count.
    return parseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(OnlineOptions, Parsed) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        bool host;
        const char* join;
        const char* hub;
        // Last and defaulted, so rows that watch nothing can leave it out.
        const char* watch = "";
    };
    const Case cases[] = {
        {"hosting on the default hub", {"--host"}, true, "", ""},
        {"hosting on a hub", {"--hub", "10.0.0.5:7777", "--host"}, true, "", "10.0.0.5:7777"},
        {"joining", {"--join", "ABCD-EFGH"}, false, "ABCD-EFGH", ""},
        {"a code in lower case, without its dash",
         {"--join", "abcd2345", "--hub", "hub.example"},
         false,
         "ABCD-2345",
         "hub.example"},
        {"a hub for the setup screen's rooms", {"--hub", "10.0.0.5"}, false, "", "10.0.0.5"},
        {"a code set out with blanks", {"--join", " WXYZ 9876 "}, false, "WXYZ-9876", ""},
        {"with the other options",
         {"--window", "--join", "WXYZ-9999", "--nosound"},
         false,
         "WXYZ-9999",
         ""},
        {"watching",
         {"--watch", "abcd-2345", "--hub", "10.0.0.5"},
         false,
         "",
         "10.0.0.5",
         "ABCD-2345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh result for each row, so that an option set by one cannot pass for the next
        // one's.
        CommandLine out;
        std::string error;
        ASSERT_TRUE(parse(c.args, out, error)) << error;
        EXPECT_EQ(out.host, c.host);
        // Codes are expected in the shown form, not as typed: "abcd2345" must come out as
        // "ABCD-2345".
        EXPECT_EQ(out.join, c.join);
        EXPECT_EQ(out.hub, c.hub);
        EXPECT_EQ(out.watch, c.watch);
    }
}

TEST(OnlineOptions, Refused) {
    // The count is added only when the characters are allowed but are not eight: "ABC-DEFG" has 7
    // without its dash, while "ABCD-EFG0" fails on its 0 and gets no count.
    const std::string shape =
        "a room code is eight letters and digits (no I, O, 0 or 1), as ABCD-EFGH";
    const std::string notAHub =
        "not a hub's address (HOST or HOST:PORT, a host of letters, digits, dots and dashes, a "
        "port up to 65535)";
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--join"}, "--join needs the room's code (as ABCD-EFGH)"},
        {{"--join", ""}, "--join needs the room's code (as ABCD-EFGH)"},
        {{"--join", "ABC-DEFG"}, "--join 'ABC-DEFG': " + shape + "; this one has 7"},
        {{"--join", "ABCD-EFGHJ"}, "--join 'ABCD-EFGHJ': " + shape + "; this one has 9"},
        {{"--join", "ABCD-EFG0"}, "--join 'ABCD-EFG0': " + shape},
        {{"--join", "ABCD_EFGH"}, "--join 'ABCD_EFGH': " + shape},
        {{"--hub"}, "--hub needs the hub's address (HOST or HOST:PORT)"},
        {{"--hub", "hub.example:"}, "--hub 'hub.example:': " + notAHub},
        {{"--hub", ":70000"}, "--hub ':70000': " + notAHub},
        {{"--hub", "hub example"}, "--hub 'hub example': " + notAHub},
        {{"--hub", "10.0.0.5:77a"}, "--hub '10.0.0.5:77a': " + notAHub},
        {{"--host", "--join", "ABCD-EFGH"},
         "--host and --join do not go together: a game hosts a room or joins one"},
        {{"--replay", "a.replay", "--host"},
         "--replay watches a match alone: not with --host or --join"},
        {{"--watch"}, "--watch needs the room's code (as ABCD-EFGH)"},
        {{"--watch", "ABCD-EFG0"}, "--watch 'ABCD-EFG0': " + shape},
        {{"--watch", "ABCD-EFGH", "--join", "ABCD-EFGH"},
         "--watch watches a room without a seat: not with --host or --join"},
        {{"--host", "--watch", "ABCD-EFGH"},
         "--watch watches a room without a seat: not with --host or --join"},
        {{"--replay", "a.replay", "--watch", "ABCD-EFGH"},
         "--replay watches a match alone: not with --host or --join"},
    };
    for (const Case& c : cases) {
        CommandLine out;
        std::string error;
        EXPECT_FALSE(parse(c.args, out, error)) << c.error;
        // The whole text is compared, so rewording a message in the parser means changing it here
        // too.
        EXPECT_EQ(error, c.error);
    }
}

TEST(OnlineOptions, TheUsageNamesThem) {
    const std::string usage = usageText("");
    for (const char* word : {"--host", "--join CODE", "--watch CODE", "--hub ADDRESS"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// What reads as a code, and the field that shows one being typed.
TEST(RoomCodes, Read) {
    struct Case {
        const char* given;
        const char* code;  // "" refused
    };
    // Dashes and blanks may stand anywhere, so "-AB CD-EF GH-" reads as ABCD-EFGH, but a dot is
    // refused. The last literal is split because a hex escape takes in every hex digit after it,
    // and B, C and D are such digits.
    const Case cases[] = {
        {"ABCD-EFGH", "ABCD-EFGH"},
        {"abcdefgh", "ABCD-EFGH"},
        {"2345-6789", "2345-6789"},
        {"ABCDE-FGH", "ABCD-EFGH"},
        {"-AB CD-EF GH-", "ABCD-EFGH"},
        {"", ""},
        {"ABCD-EFG", ""},
        {"ABCD-EFGHJ", ""},
        {"ABCD-EFGO", ""},  // O, I, 0 and 1 are in no code
        {"ABCD-EFGI", ""},
        {"ABCD-EFG0", ""},
        {"ABCD-EFG1", ""},
        {"ABCD.EFGH", ""},
        {"\xc3\x84"
         "BCD-EFGH",
         ""},
    };
    for (const Case& c : cases) {
        // The starting text shows whether a refused code left the caller's value alone.
        std::string code = "unchanged", problem;
        const bool ok = readRoomCode(c.given, code, problem);
        EXPECT_EQ(ok, *c.code != 0) << c.given;
        if (ok) {
            EXPECT_EQ(code, c.code) << c.given;
        } else {
            EXPECT_EQ(code, "unchanged") << c.given;
            EXPECT_FALSE(problem.empty()) << c.given;
        }
    }
    // Every code the hub draws reads back as itself.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200; ++i) {
        // The state is captured by reference, so each draw carries on from the last; a copy would
        // give the same code 200 times.
        const std::string drawn =
            net::formatRoomCode(net::drawRoomCode([&state](uint8_t* out, std::size_t n) {
                for (std::size_t k = 0; k < n; ++k) {
                    // The unsigned product wraps at 64 bits by design. The top byte is used
                    // because the low bits of such a generator repeat soonest.
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    out[k] = static_cast<uint8_t>(state >> 56);
                }
            }));
        std::string code, problem;
        ASSERT_TRUE(readRoomCode(drawn, code, problem)) << drawn << ": " << problem;
        EXPECT_EQ(code, drawn);
    }
    EXPECT_EQ(roomCodeField(""), "....-....");
    // The field takes the characters without a dash, fills up to eight with dots and sets the dash
    // after the fourth.
    EXPECT_EQ(roomCodeField("ABCDE"), "ABCD-E...");
    EXPECT_EQ(roomCodeField("ABCDEFGH"), "ABCD-EFGH");
}

}  // namespace

// The command line's online options and the room codes they take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "online/room_code_entry.h"

namespace {

bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
    args.insert(args.begin(), "daubrix");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(OnlineOptions, Parsed) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        bool host;
        const char* join;
        const char* hub;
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
        {"with the other options",
         {"--window", "--join", "WXYZ-0000", "--nosound"},
         false,
         "WXYZ-0000",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandLine out;
        std::string error;
        ASSERT_TRUE(parse(c.args, out, error)) << error;
        EXPECT_EQ(out.host, c.host);
        EXPECT_EQ(out.join, c.join);
        EXPECT_EQ(out.hub, c.hub);
    }
}

TEST(OnlineOptions, Refused) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--join"}, "--join needs the room's code (as ABCD-EFGH)"},
        {{"--join", ""}, "--join needs the room's code (as ABCD-EFGH)"},
        {{"--join", "ABC-DEFG"},
         "--join 'ABC-DEFG': a room code is eight letters and digits, as ABCD-EFGH"},
        {{"--join", "ABCDEFG"},
         "--join 'ABCDEFG': a room code is eight letters and digits, as ABCD-EFGH; this one has 7"},
        {{"--join", "ABCD-EFGHJ"},
         "--join 'ABCD-EFGHJ': a room code is eight letters and digits, as ABCD-EFGH; this one "
         "has 9"},
        {{"--join", "ABCD EFGH"},
         "--join 'ABCD EFGH': a room code is eight letters and digits, as ABCD-EFGH"},
        {{"--hub"}, "--hub needs the hub's address (HOST or HOST:PORT)"},
        {{"--hub", "10.0.0.5"}, "--hub goes with --host or --join"},
        {{"--host", "--join", "ABCD-EFGH"},
         "--host and --join do not go together: a game hosts a room or joins one"},
        {{"--replay", "a.replay", "--host"},
         "--replay watches a match alone: not with --host or --join"},
    };
    for (const Case& c : cases) {
        CommandLine out;
        std::string error;
        EXPECT_FALSE(parse(c.args, out, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(OnlineOptions, TheUsageNamesThem) {
    const std::string usage = usageText("");
    for (const char* word : {"--host", "--join CODE", "--hub ADDRESS"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(RoomCodes, Read) {
    struct Case {
        const char* given;
        const char* code;  // "" refused
    };
    const Case cases[] = {
        {"ABCD-EFGH", "ABCD-EFGH"}, {"abcdefgh", "ABCD-EFGH"},
        {"0000-0000", "0000-0000"}, {"ABCDE-FGH", ""},
        {"ABCD--EFGH", ""},         {"-ABCDEFGH", ""},
        {"ABCDEFGH-", ""},          {"", ""},
        {"ABCD_EFGH", ""},          {"ÄBCD-EFGH", ""},
    };
    for (const Case& c : cases) {
        std::string code = "unchanged", problem;
        const bool ok = readRoomCode(c.given, code, problem);
        EXPECT_EQ(ok, *c.code != 0) << c.given;
        if (ok) {
            EXPECT_EQ(code, c.code) << c.given;
        } else {
            EXPECT_FALSE(problem.empty()) << c.given;
        }
    }
    EXPECT_EQ(roomCodeField(""), "....-....");
    EXPECT_EQ(roomCodeField("ABCDE"), "ABCD-E...");
}

}  // namespace

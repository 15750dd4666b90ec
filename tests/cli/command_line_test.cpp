// The real daubrix's command line, run as a player runs it. Options that end at once
// (help, version, mistakes) must not start the game: no display is opened, no settings
// file, ranking table or lock is made. The options that start the game are tried under X
// by tests/e2e/options_test.sh.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_folder.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// daubrix with its folders in a scratch place and no display at all.
Outcome runDaubrix(const TempFolder& home, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/usr/bin/env",
                                    "-u",
                                    "DISPLAY",
                                    "-u",
                                    "WAYLAND_DISPLAY",
                                    "HOME=" + home.path(),
                                    "XDG_CONFIG_HOME=" + home.file("config"),
                                    "XDG_DATA_HOME=" + home.file("data"),
                                    "XDG_RUNTIME_DIR=" + home.file("run"),
                                    DAUBRIX_PATH};
    all.insert(all.end(), args.begin(), args.end());
    Outcome run;
    run.code = runProcess(all, home.file("out"), home.file("err"));
    run.out = readFile(home.file("out"));
    run.err = readFile(home.file("err"));
    return run;
}

const char* const UsageStart = "Usage: daubrix [OPTION]...\n";

TEST(CommandLine, OptionsThatEndAtOnce) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string outStart, errStart;  // "" : must be empty
    } cases[] = {
        {"--help", {"--help"}, 0, UsageStart, ""},
        {"-h", {"-h"}, 0, UsageStart, ""},
        {"help wins over the others", {"--window", "--help", "--nosound"}, 0, UsageStart, ""},
        {"--version", {"--version"}, 0, "daubrix 1.", ""},
        {"an unknown option",
         {"--bogus"},
         2,
         "",
         "daubrix: unknown option '--bogus'\n" + std::string(UsageStart)},
        {"a known option with a value",
         {"--fullscreen=yes"},
         2,
         "",
         "daubrix: unknown option '--fullscreen=yes'\n"},
        {"a single dash", {"-"}, 2, "", "daubrix: unexpected argument '-'\n"},
        {"a word", {"play"}, 2, "", "daubrix: unexpected argument 'play'\n"},
        {"a mistake after good options",
         {"--nomusic", "--nosuch"},
         2,
         "",
         "daubrix: unknown option '--nosuch'\n"},
        {"a mistake wins over help", {"--help", "-x"}, 2, "", "daubrix: unknown option '-x'\n"},
        {"--replay without a file", {"--replay"}, 2, "", "daubrix: --replay needs a replay file\n"},
        {"--join with what is not a room code",
         {"--join", "ABC-DEF"},
         2,
         "",
         "daubrix: --join 'ABC-DEF': a room code is eight letters and digits (no I, O, 0 or 1), "
         "as ABCD-EFGH; this one has 6\n"},
        {"--hub with what is not a hub's address",
         {"--hub", "hub.example:99999", "--host"},
         2,
         "",
         "daubrix: --hub 'hub.example:99999': not a hub's address (HOST or HOST:PORT"},
        {"--hub with a host that cannot be one",
         {"--join", "ABCD-EFGH", "--hub", "http://hub/"},
         2,
         "",
         "daubrix: --hub 'http://hub/': not a hub's address"},
        {"--host and --join together",
         {"--host", "--join", "ABCD-EFGH"},
         2,
         "",
         "daubrix: --host and --join do not go together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home;
        Outcome run = runDaubrix(home, c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        if (c.outStart.empty())
            EXPECT_EQ(run.out, "");
        else
            EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart);
        if (c.errStart.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        // Nothing of the game started: only the two output files are in the scratch home.
        std::vector<std::string> names = namesIn(home.path());
        EXPECT_EQ(names.size(), 2u)
            << "made " << (names.size() > 2 ? names[0] + ", " + names[1] + ", " + names[2] : "");
    }
}

// A replay the game cannot play is refused before anything of the game starts, saying what
// is wrong with it: no window, no lock, no settings file, no ranking table, no replays folder.
TEST(CommandLine, AReplayThatCannotBePlayedIsRefusedAtOnce) {
    ReplayWriter writer("1.0.0", ReplayStart{ReplayStart::Seed, {1}}, ReplaySettings(),
                        SimulationVersion);
    for (int i = 0; i < 100; ++i)
        if (writer.addFrame(FrameInput())) writer.addHash(uint64_t(i));
    const std::string good = writer.finish(1);
    ReplayWriter other("9.9.9", ReplayStart{ReplayStart::Seed, {1}}, ReplaySettings(),
                       SimulationVersion + 1);
    const struct {
        const char* what;
        const char* bytes;  // null: no file at all
        std::size_t size;
        const char* says;
    } cases[] = {
        {"no file", nullptr, 0, "no such file"},
        {"a text file", "hello\n", 6, "not a Daubrix replay"},
        {"a cut replay", good.data(), good.size() / 2, "cut short"},
        {"another simulation", nullptr, 1, "simulation version"},
    };
    const std::string otherBytes = other.finish(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home;
        const std::string file = home.file("match.replay");
        if (c.bytes) writeFile(file, std::string(c.bytes, c.size));
        if (!c.bytes && c.size) writeFile(file, otherBytes);
        Outcome run = runDaubrix(home, {"--replay", file});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, 9 + file.size()), "daubrix: " + file) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(namesIn(home.path()).size(), c.bytes || c.size ? 3u : 2u)
            << "only the replay and the two output files";
    }
}

// The usage names every option and where the settings are.
TEST(CommandLine, TheHelpNamesEveryOptionAndTheSettingsFile) {
    TempFolder home;
    Outcome run = runDaubrix(home, {"--help"});
    for (const char* option :
         {"--fullscreen", "--window", "--nosound", "--nomusic", "--replay", "--help", "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find(home.file("config") + "/daubrix/daubrix.conf"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("F12"), std::string::npos);
}

// Without a display the game says so, in the words README quotes, and ends with 0.
TEST(CommandLine, WithoutADisplayTheGameSaysWhy) {
    TempFolder home;
    Outcome run = runDaubrix(home, {"--nosound"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find("Kovrin Message: Failed to register Window class.\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("daubrix: no display"), std::string::npos) << run.err;
}

}  // namespace

// The headless game reads a settings file as the real one does (daubrix-headless --config):
// the keys it names steer, a bad value is told on standard error and the default used,
// and a missing file is written with the defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "config/game_config.h"
#include "tests/support/headless_run.h"

namespace {

// BATTLE MODE, START, and from frame 300 (in play) the A key held.
HeadlessRun runWith(const TempFolder& work, const std::vector<std::string>& extra) {
    writeFile(work.file("input"), "215 tap RETURN\n262 tap RETURN\n300 key A down\n");
    std::vector<std::string> args = {headlessBinary(), "--trace",  "--seed",  "4",
                                     "--frames",       "420",      "--input", work.file("input"),
                                     "--data-dir",     work.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runHeadless(args, work);
}

// Painter 0's heading in a trace line.
std::string pinkHeading(const std::string& line) {
    size_t at = line.find("\"painters\":[{");
    if (at == std::string::npos) return "";
    at = line.find("\"heading\":", at);
    return line.substr(at + 10, line.find(',', at) - at - 10);
}

TEST(SettingsFile, TheHeadlessGameSteersByTheFilesKeysAndTellsBadValues) {
    ASSERT_EQ(::access(headlessBinary().c_str(), X_OK), 0) << "needs daubrix-headless built";
    TempFolder plain, configured;
    writeFile(configured.file("daubrix.conf"), "player1_left = A\nmusic_volume = loud\n");
    HeadlessRun without = runWith(plain, {});
    HeadlessRun with = runWith(configured, {"--config", configured.file("daubrix.conf")});
    ASSERT_EQ(without.exitCode, 0) << without.err;
    ASSERT_EQ(with.exitCode, 0) << with.err;
    ASSERT_EQ(with.lines.size(), without.lines.size());
    // Held from frame 300 on, A turns pink left 4 steps a frame with the file, not without.
    EXPECT_EQ(pinkHeading(without.lines[298]), pinkHeading(with.lines[298]));
    EXPECT_EQ(pinkHeading(without.lines[399]), pinkHeading(without.lines[298]));
    EXPECT_NE(pinkHeading(with.lines[399]), pinkHeading(with.lines[298]));
    EXPECT_EQ(without.err, "");
    EXPECT_EQ(with.err,
              "daubrix-headless: " + configured.file("daubrix.conf") +
                  ":2: music_volume = loud: not a whole number from 0 to 100; using 100\n");
    EXPECT_EQ(readFile(configured.file("daubrix.conf")), "player1_left = A\nmusic_volume = loud\n");
}

// A whole battle round to its count, with a shot in play: the colour-blind palette changes
// the picture and nothing else, the counted paint above all (it counts palette indices).
TEST(SettingsFile, TheColourBlindPaletteChangesThePictureOnly) {
    TempFolder plain, configured;
    writeFile(configured.file("daubrix.conf"), "colour_blind_palette = true\n");
    auto round = [](const TempFolder& work, const std::vector<std::string>& extra) {
        writeFile(work.file("input"), "215 tap RETURN\n262 tap RETURN\n");
        std::vector<std::string> args = {
            headlessBinary(), "--trace",   "--seed",  "4",
            "--frames",       "2900",      "--input", work.file("input"),
            "--data-dir",     work.path(), "--shot",  "700:" + work.file("play.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        return runHeadless(args, work);
    };
    HeadlessRun without = round(plain, {});
    HeadlessRun with = round(configured, {"--config", configured.file("daubrix.conf")});
    ASSERT_EQ(without.exitCode, 0) << without.err;
    ASSERT_EQ(with.exitCode, 0) << with.err;
    EXPECT_EQ(with.err, "");
    EXPECT_EQ(with.lines, without.lines);
    // The round was counted: some painter covers part of the canvas.
    const std::regex covered("\"coverage\":[1-9]");
    bool counted = false;
    for (const std::string& line : without.lines)
        counted = counted || std::regex_search(line, covered);
    EXPECT_TRUE(counted);
    const std::string a = readFile(plain.file("play.png")),
                      b = readFile(configured.file("play.png"));
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
}

TEST(SettingsFile, AMissingFileIsWrittenWithTheDefaults) {
    TempFolder work;
    HeadlessRun run = runWith(work, {"--config", work.file("new/daubrix.conf")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(work.file("new/daubrix.conf")), defaultConfigText());
}

}  // namespace

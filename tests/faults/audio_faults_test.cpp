// A machine without a sound device, or a game without its tune files: the game runs the
// same, frame for frame and picture for picture, only silent. The runs are of the real
// daubrix-headless: once from the build (the tunes beside it) and once from a copy in a
// folder without them, as a player's broken install would have it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace {

HeadlessRun runHeadless(const std::string& binary, const std::vector<std::string>& options,
                        const std::string& script) {
    TempFolder work;
    writeFile(work.file("input"), script);
    ::mkdir(work.file("data").c_str(), 0700);
    std::vector<std::string> args = {binary,       "--trace",        "--seed",
                                     "9",          "--input",        work.file("input"),
                                     "--data-dir", work.file("data")};
    args.insert(args.end(), options.begin(), options.end());
    return ::runHeadless(args, work);
}

// The binary copied into `folder` alone.
std::string copyInto(const std::string& binary, const TempFolder& folder) {
    std::string copy = folder.file("daubrix-headless");
    writeFile(copy, readFile(binary));
    ::chmod(copy.c_str(), 0755);
    return copy;
}

// Where the value of a top-level field of a trace line lies: a number or a list of
// numbers and quoted words without brackets inside.
bool valueAt(const std::string& line, const std::string& name, size_t& begin, size_t& end) {
    size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return false;
    begin = at + name.size() + 3;
    end = line[begin] == '[' ? line.find(']', begin) + 1
                             : line.find_first_not_of("-0123456789", begin);
    return end != std::string::npos && end > begin;
}

std::string field(const std::string& line, const std::string& name) {
    size_t b = 0, e = 0;
    return valueAt(line, name, b, e) ? line.substr(b, e - b) : std::string();
}

std::string without(std::string line, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        size_t b = 0, e = 0;
        if (valueAt(line, name, b, e)) line.replace(b, e - b, "_");
    }
    return line;
}

// Title, BATTLE MODE, START with the default painters (a human pink one steered with held
// arrows), the window in the background for a while during play, then the whole round to
// its tally and on.
const char* const BattleScript =
    "215 tap RETURN\n"
    "262 tap RETURN\n"
    "400 key LEFT down\n"
    "460 key LEFT up\n"
    "700 key RIGHT down\n"
    "720 key RIGHT up\n"
    "1000 focus lost\n"
    "1001 focus gained\n"
    "1500 key LEFT down\n"
    "1530 key LEFT up\n";
const int BattleFrames = 3000;

std::string tuneMissing(const std::string& name) {
    return "daubrix: the tune " + name +
           " is missing (looked beside the program and in ../share/daubrix/ next to it); playing on without it\n";
}

class AudioFaults : public ::testing::Test {
protected:
    void SetUp() override {
        binary = headlessBinary();
        ASSERT_EQ(::access(binary.c_str(), X_OK), 0)
            << binary << ": the faults need daubrix-headless built";
        withSound = runHeadless(binary, {"--frames", std::to_string(BattleFrames)}, BattleScript);
        ASSERT_EQ(withSound.exitCode, 0) << withSound.err;
        ASSERT_EQ(withSound.lines.size(), static_cast<size_t>(BattleFrames) + 1);
    }
    std::string binary;
    HeadlessRun withSound;
};

TEST_F(AudioFaults, NoSoundDeviceRunsTheSameSilently) {
    HeadlessRun silent = runHeadless(
        binary, {"--frames", std::to_string(BattleFrames), "--no-sound-device"}, BattleScript);
    EXPECT_EQ(silent.exitCode, 0);
    // One line says why there is no sound; nothing blames the tunes.
    EXPECT_EQ(silent.err, "daubrix: no sound device could be opened; playing on without sound\n");
    ASSERT_EQ(silent.lines.size(), withSound.lines.size());
    int soundsHeard = 0;
    for (size_t i = 0; i < silent.lines.size(); ++i) {
        if (field(withSound.lines[i], "sounds") != "[]") soundsHeard += 1;
        ASSERT_EQ(without(silent.lines[i], {"sounds"}), without(withSound.lines[i], {"sounds"}))
            << "line " << i + 1;
        if (i + 1 < silent.lines.size()) {
            ASSERT_EQ(field(silent.lines[i], "sounds"), "[]") << "line " << i + 1;
        }
    }
    EXPECT_GT(soundsHeard, 10) << "the run with a device should have played sounds";
}

TEST_F(AudioFaults, MissingTuneFilesLeaveTheTuneAtZero) {
    TempFolder install;
    HeadlessRun noTunes = runHeadless(copyInto(binary, install),
                                      {"--frames", std::to_string(BattleFrames)}, BattleScript);
    EXPECT_EQ(noTunes.exitCode, 0);
    // Each missing tune is named once, however often the scenes ask for it.
    EXPECT_EQ(noTunes.err, tuneMissing("Music01.mid") + tuneMissing("Music02.mid"));
    ASSERT_EQ(noTunes.lines.size(), withSound.lines.size());
    bool tunePlayed = false, pausedAndResumed = false;
    for (size_t i = 0; i + 1 < noTunes.lines.size(); ++i) {
        const std::string& line = noTunes.lines[i];
        ASSERT_EQ(field(line, "tune"), "0") << "line " << i + 1;
        // Nothing is ever opened, played, stopped or resumed; closing is harmless.
        std::string music = field(line, "music");
        for (const char* request : {"open", "play", "stop", "resume"})
            ASSERT_EQ(music.find(request), std::string::npos) << "line " << i + 1 << ": " << music;
        ASSERT_EQ(without(line, {"tune", "music"}), without(withSound.lines[i], {"tune", "music"}))
            << "line " << i + 1;
        tunePlayed = tunePlayed || field(withSound.lines[i], "tune") != "0";
        pausedAndResumed =
            pausedAndResumed ||
            field(withSound.lines[i], "music").find("\"resume\"") != std::string::npos;
    }
    EXPECT_EQ(noTunes.lines.back(), withSound.lines.back());
    // The run from the build, with its tunes, did play them and paused them with the window.
    EXPECT_TRUE(tunePlayed);
    EXPECT_TRUE(pausedAndResumed);
}

// No soundfont: the tunes are there but cannot sound. That is said once, and the game
// runs on as it does without tunes.
TEST_F(AudioFaults, NoSoundFontIsSaidOnce) {
    HeadlessRun run = runHeadless(
        binary, {"--frames", std::to_string(BattleFrames), "--no-soundfont"}, BattleScript);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.err,
        "daubrix: no General MIDI soundfont found, so there is no music: install one (such as the package "
        "timgm6mb-soundfont) or set SDL_SOUNDFONTS to a .sf2 file\n");
    ASSERT_EQ(run.lines.size(), withSound.lines.size());
    for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
        ASSERT_EQ(field(run.lines[i], "tune"), "0") << "line " << i + 1;
        ASSERT_EQ(without(run.lines[i], {"tune", "music"}),
                  without(withSound.lines[i], {"tune", "music"}))
            << "line " << i + 1;
    }
}

// Something that is not a file where a tune should be (a folder of that name, a link to
// nothing) counts as missing.
TEST_F(AudioFaults, TunesThatAreNoFilesCountAsMissing) {
    TempFolder install;
    std::string copy = copyInto(binary, install);
    ASSERT_EQ(::mkdir(install.file("Music01.mid").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(install.file("gone.mid").c_str(), install.file("Music02.mid").c_str()), 0);
    HeadlessRun run = runHeadless(copy, {"--frames", std::to_string(BattleFrames)}, BattleScript);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), withSound.lines.size());
    for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
        ASSERT_EQ(field(run.lines[i], "tune"), "0") << "line " << i + 1;
        ASSERT_EQ(field(run.lines[i], "music").find("open"), std::string::npos) << "line " << i + 1;
    }
}

}  // namespace

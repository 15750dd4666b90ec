// The game renders its tunes in a process of its own (daubrix started with the render
// argument, the PCM buffer on descriptor 3, the frames done on descriptor 4). What it
// writes must be what the same rendering gives on a thread, sample for sample, and a
// process that cannot render says so by its exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/midi_length.h"
#include "platform/sdl/sdl_sequencer.h"

#ifdef DAUBRIX_GAME_PATH
namespace {

struct ProcessRender {
    int status = -1;           // exit status, or -1 if it did not exit
    int64_t frames = 0;        // the last progress it told
    std::vector<int16_t> pcm;  // the whole buffer afterwards
};

// Runs the game's render entry with `args` after the argument, on a buffer of `bytes`.
ProcessRender runRenderProcess(const std::vector<std::string>& args, size_t bytes) {
    ProcessRender result;
    int buffer = memfd_create("render-test", 0);
    EXPECT_GE(buffer, 0);
    EXPECT_EQ(ftruncate(buffer, static_cast<off_t>(bytes)), 0);
    int progress[2];
    EXPECT_EQ(pipe(progress), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(buffer, 3);
        dup2(progress[1], 4);
        std::vector<char*> argv;
        std::string game = DAUBRIX_GAME_PATH, flag = "--daubrix-render-tune";
        argv.push_back(&game[0]);
        argv.push_back(&flag[0]);
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(game.c_str(), argv.data());
        _exit(127);
    }
    close(progress[1]);
    int64_t value;
    while (read(progress[0], &value, sizeof value) == sizeof value) result.frames = value;
    close(progress[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.pcm.resize(bytes / 2);
    if (bytes > 0) {
        EXPECT_EQ(pread(buffer, result.pcm.data(), bytes, 0), static_cast<ssize_t>(bytes));
    }
    close(buffer);
    return result;
}

std::vector<uint8_t> readTune(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

TEST(RenderProcess, WritesTheSamePcmAsTheThreadAndTellsItsProgress) {
    const std::string font = platform::findSoundFont();
    if (font.empty()) GTEST_SKIP() << "no soundfont installed";
    const std::string tune = std::string(DAUBRIX_SOURCE_DIR) + "/assets/music/Music03.mid";
    const std::vector<uint8_t> midi = readTune(tune);
    ASSERT_FALSE(midi.empty());
    const int rate = 22050, channels = 2;
    const int64_t pass = int64_t(platform::midiLengthMs(midi.data(), midi.size())) * rate / 1000;
    const int64_t capacity = pass + 4 * rate;
    std::vector<int16_t> expected(static_cast<size_t>(capacity * channels), 0);
    int64_t done = 0;
    ASSERT_TRUE(platform::renderTunePcm(expected.data(), channels, pass, capacity, font, midi, rate,
                                        [&done](int64_t at) { return done = at, true; }));
    ASSERT_GT(done, pass);  // the pass and some ring-out

    ProcessRender got =
        runRenderProcess({font, tune, std::to_string(rate), std::to_string(channels),
                          std::to_string(pass), std::to_string(capacity)},
                         expected.size() * 2);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.frames, done);
    ASSERT_EQ(got.pcm.size(), expected.size());
    EXPECT_TRUE(
        std::memcmp(got.pcm.data(), expected.data(), static_cast<size_t>(done * channels * 2)) == 0)
        << "the process's samples differ from the thread's";
}

TEST(RenderProcess, FailsByItsExitStatus) {
    const std::string font = platform::findSoundFont();
    const std::string tune = std::string(DAUBRIX_SOURCE_DIR) + "/assets/music/Music03.mid";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        size_t bytes;
        int status;
    };
    const Case cases[] = {
        {"too few arguments", {font, tune}, 4096, 2},
        {"a buffer smaller than the tune", {font, tune, "22050", "2", "22050", "44100"}, 4096, 2},
        {"no pass", {font, tune, "22050", "2", "0", "100"}, 4096, 2},
        {"a soundfont that is not one",
         {"/nonexistent.sf2", tune, "22050", "2", "100", "200"},
         800,
         1},
    };
    for (const Case& c : cases) {
        ProcessRender got = runRenderProcess(c.args, c.bytes);
        EXPECT_EQ(got.status, c.status) << c.what;
        EXPECT_EQ(got.frames, 0) << c.what;
    }
}

}  // namespace
#endif

// Every *.scenario file in cases/ is one whole run of daubrix-headless, checked by the facts
// written in it.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"
#include "tests/support/headless_run.h"
#include "tests/support/run_process.h"

namespace {

// Sorted because readdir gives no fixed order. If the folder cannot be opened the list is empty.
std::vector<std::string> scenarioFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(SCENARIO_DIR "/cases")) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // ".scenario" has 9 characters. The length test keeps the subtraction from wrapping
            // around and leaves out a file with nothing before the suffix.
            if (n.size() > 9 && n.compare(n.size() - 9, 9, ".scenario") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest allows only letters, digits and underscores here, so "menu-open.scenario" becomes
// "menu_open". The names must also be unique: two files that differ only in punctuation would
// clash.
std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string n = info.param.substr(0, info.param.size() - 9);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class ScenarioTest : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ScenarioTest, FactsHold) {
    std::string file = std::string(SCENARIO_DIR "/cases/") + GetParam();
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(parseScenario(readFile(file), scenario, error)) << file << ": " << error;
    // checkFacts returns no failures for an empty list, so such a file would pass whatever the run
    // did.
    ASSERT_FALSE(scenario.facts.empty()) << file << ": a scenario without #expect checks nothing";

    TempFolder work;
    ASSERT_FALSE(work.path().empty());
    std::string data = work.path() + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    // The inner block closes the stream, which puts the registry text on disk before the program
    // starts.
    if (!scenario.registry.empty()) {
        std::ofstream reg(data + "/registry.reg", std::ios::binary);
        for (const std::string& line : scenario.registry) reg << line << "\n";
    }

    // The scenario file itself is the input script; its run options follow the fixed ones.
    std::vector<std::string> args = {headlessBinary(), "--trace", "--input", file,
                                     "--data-dir",     data};
    args.insert(args.end(), scenario.options.begin(), scenario.options.end());
    RunOutput output;
    // The code is stored and not asserted, because a scenario may expect a run that ends with
    // another code than 0.
    output.exitCode = runProcess(args, work.path() + "/out", work.path() + "/err");
    output.stderrText = readFile(work.path() + "/err");
    ASSERT_TRUE(readTrace(readFile(work.path() + "/out"), output, error)) << error;

    // ADD_FAILURE does not stop the test, so one run shows all the facts that failed.
    for (const std::string& failure : checkFacts(scenario, output))
        ADD_FAILURE() << GetParam() << " " << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioTest, testing::ValuesIn(scenarioFiles()), testName);
// With no case files there are no parameters, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScenarioTest);

// Same seed and input, same trace to the byte; a different seed is allowed to differ.
TEST(HeadlessRun, SameSeedAndInputGiveTheSameTrace) {
    TempFolder work;
    std::string script = work.path() + "/script";
    // The temporary stream closes at the end of the statement, so the script is complete before
    // the first run.
    std::ofstream(script) << "200 tap DOWN\n210 tap RETURN\n300 tap RETURN\n";
    std::string traces[2];
    // Each run gets its own data folder, so nothing the first one saves can affect the second.
    for (int i = 0; i < 2; ++i) {
        std::string data = work.path() + "/data" + std::to_string(i);
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        std::string out = work.path() + "/out" + std::to_string(i);
        ASSERT_EQ(runProcess({headlessBinary(), "--trace", "--seed", "12", "--frames", "600",
                              "--input", script, "--data-dir", data},
                             out, work.path() + "/err"),
                  0);
        traces[i] = readFile(out);
    }
    // Two empty traces would also be equal.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_TRUE(traces[0] == traces[1]);
}

// A screenshot is a 640x480 RGB PNG of the frame asked for.
TEST(HeadlessRun, ShotsAreWrittenAfterTheirFrame) {
    TempFolder work;
    std::string shot = work.path() + "/f20.png";
    std::string never = work.path() + "/f99.png";
    // The run has 30 frames: frame 20 is reached and frame 99 is not, and the exit code must still
    // be 0.
    ASSERT_EQ(runProcess({headlessBinary(), "--frames", "30", "--seed", "1", "--data-dir",
                          work.path(), "--shot", "20:" + shot, "--shot", "99:" + never},
                         work.path() + "/out", work.path() + "/err"),
              0);
    std::string png = readFile(shot);
    // 33 bytes are the 8 of the PNG signature and the 25 of the IHDR chunk, so the substrings
    // below stay within the text.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are big-endian: 0x0280 is 640 and 0x01E0 is 480. The explicit length is
    // needed because the zero bytes would otherwise end the string.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));  // 640 by 480
    EXPECT_TRUE(readFile(never).empty());                                      // frame 99 never ran
    EXPECT_TRUE(readFile(work.path() + "/out").empty());  // no --trace, no trace
}

TEST(HeadlessRun, TheScriptCanComeFromStandardInput) {
    TempFolder work;
    std::string script = work.path() + "/script";
    std::ofstream(script) << "5 close\n";
    std::string out = work.path() + "/out";
    // "-" selects standard input, and the last argument names the file that supplies it.
    EXPECT_EQ(runProcess({headlessBinary(), "--trace", "--input", "-", "--data-dir", work.path()},
                         out, work.path() + "/err", script),
              0);
    RunOutput trace;
    std::string error;
    ASSERT_TRUE(readTrace(readFile(out), trace, error)) << error;
    // The close comes at frame 5, so four frame lines precede the closing line.
    EXPECT_EQ(trace.frames.size(), 4u);
    EXPECT_TRUE(trace.hasLast);
}

TEST(HeadlessRun, BadArgumentsEndWithTwoAndSayWhy) {
    // Each entry is a missing, malformed or unknown argument. 4294967296 is 2 to the power 32, one
    // more than an unsigned 32-bit number can hold.
    const std::vector<std::vector<std::string>> cases = {
        {"--input", "/nonexistent/script"},
        {"--frames"},
        {"--frames", "-3"},
        {"--seed", "x"},
        {"--clock-start", "4294967296"},
        {"--fail", "sound"},
        {"--shot", "12"},
        {"--shot", "x:a.png"},
        {"--shot", "5:"},
        {"--data-dir"},
        {"--fullscreen"},
    };
    for (const auto& c : cases) {
        TempFolder work;
        // These arguments are valid by themselves, so the exit code 2 has to come from the ones
        // added after them.
        std::vector<std::string> args = {headlessBinary(), "--data-dir", work.path(), "--frames",
                                         "5"};
        args.insert(args.end(), c.begin(), c.end());
        std::string joined;
        for (const std::string& a : c) joined += a + " ";
        EXPECT_EQ(runProcess(args, work.path() + "/out", work.path() + "/err"), 2) << joined;
        EXPECT_NE(readFile(work.path() + "/err").find("daubrix-headless: "), std::string::npos)
            << joined;
        // The refusal must come before any trace output.
        EXPECT_TRUE(readFile(work.path() + "/out").empty()) << joined;
    }
}

// The harness itself: a fact that passes whatever the trace says would hide every fault, so
// each kind of fact is shown here holding and failing on a small trace.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/scenario.h"

namespace {

// Three frame lines and the closing line with "exit", the two sorts readTrace tells apart. The
// menu and settings objects are on frame 3 alone, so one path can be tried both present and
// absent.
const char* const Trace =
    "{\"frame\":1,\"scene\":4,\"paused\":0,\"sounds\":[],\"music\":[\"close\"]}\n"
    "{\"frame\":2,\"scene\":5,\"paused\":0,\"sounds\":[228,180],\"music\":[]}\n"
    "{\"frame\":3,\"scene\":6,\"paused\":0,\"sounds\":[],\"music\":[],"
    "\"menu\":{\"phase\":0,\"counter\":0,\"cursor\":2},\"settings\":{\"kinds\":[0,1,2,1]}}\n"
    "{\"exit\":0,\"frames\":3,\"ranking\":[{\"name\":\"KOVRIN\",\"score\":500}]}\n";

// Puts the one fact into a scenario, checks it against Trace and returns whether checkFacts had
// nothing to report. A fact that does not parse leaves the fact list empty, so the result is then
// true and the parse message is the failure to read first.
bool passes(const std::string& fact) {
    Scenario s;
    std::string error;
    EXPECT_TRUE(parseScenario("#expect " + fact + "\n", s, error)) << fact << ": " << error;
    RunOutput run;
    run.exitCode = 0;
    // Not empty, so that a stderr fact can hold on part of the text and no-stderr can fail.
    run.stderrText = "message box: Kovrin Message: Failed to initialise palette.\n";
    EXPECT_TRUE(readTrace(Trace, run, error)) << error;
    return checkFacts(s, run).empty();
}

}  // namespace

TEST(ScenarioFacts, HoldAndFail) {
    // Scene runs 4, 5, 6 over the frames, so the comparisons with 6 on frame 3 test the boundary:
    // < 6 fails and <= 6 holds. "sounds-at 2 180 228" fails because order counts, and "sounds-at
    // 1" with no ids states that the frame has an empty list.
    const std::pair<const char*, bool> cases[] = {
        {"exit 0", true},
        {"exit 1", false},
        {"lines 3", true},
        {"lines 4", false},
        {"frame 2 scene 5", true},
        {"frame 2 scene = 5", true},
        {"frame 2 scene 6", false},
        {"frame 4 scene 6", false},  // no such frame
        {"frame 3 menu.cursor 2", true},
        {"frame 3 settings.kinds.2 2", true},
        {"frame 3 settings.kinds [0,1,2,1]", true},
        {"frame 3 settings.kinds [0,1,1,1]", false},
        {"frame 2 menu absent", true},
        {"frame 3 menu absent", false},
        {"frame 3 menu.cursor absent", false},
        {"frame 2 music []", true},
        {"frame 1 music [\"close\"]", true},
        {"frame 3 scene > 5", true},
        {"frame 3 scene >= 7", false},
        {"frame 3 scene != 6", false},
        {"frame 3 scene < 6", false},
        {"frame 3 scene <= 6", true},
        {"first 3 scene 6", true},
        {"first 2 scene 6", false},
        {"first 1 scene 9", false},  // never
        {"always paused 0", true},
        {"always scene 4", false},
        {"never scene 9", true},
        {"never scene 5", false},
        {"sounds-at 2 228 180", true},
        {"sounds-at 2 180 228", false},
        {"sounds-at 1", true},
        {"sounds-at 2", false},
        {"last frames 3", true},
        {"last ranking.0.name \"KOVRIN\"", true},
        {"last ranking.0.score 450", false},
        {"last ranking.1 absent", true},
        {"stderr Failed to initialise palette.", true},
        {"stderr Failed to restore surfaces.", false},
        {"no-stderr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(passes(c.first), c.second) << c.first;
}

// These must fail while parsing, before there is a run. Frames count from 1, so 0 is refused, and
// an ordering operator takes only a number.
TEST(ScenarioFacts, BadFactsAreRefused) {
    for (const char* fact : {"frame", "frame x scene 1", "frame 0 scene 1", "frame 2 scene",
                             "frame 2 scene >", "frame 2 scene > \"a\"", "frame 2 scene [1,",
                             "exit", "sounds-at 2 x", "stderr", "whatever 1"}) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(parseScenario(std::string("#expect ") + fact + "\n", s, error)) << fact;
    }
}

TEST(ScenarioFacts, RunOptionsAndRegistryLinesAreCollected) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(
        parseScenario("#run --frames 10 --seed 4\n# a comment\n5 tap RETURN\n#registry [HKEY]\n"
                      "#run --joystick\n#expect exit 0\n",
                      s, error))
        << error;
    // Options from both #run lines end up in one list, in file order.
    EXPECT_EQ(s.options, (std::vector<std::string>{"--frames", "10", "--seed", "4", "--joystick"}));
    EXPECT_EQ(s.registry, std::vector<std::string>{"[HKEY]"});
    ASSERT_EQ(s.facts.size(), 1u);
    // The number counts the script and comment lines too, starting from 1.
    EXPECT_EQ(s.facts[0].line, 6);
}

TEST(ScenarioFacts, TraceAfterTheLastLineIsAnError) {
    RunOutput run;
    std::string error;
    EXPECT_FALSE(readTrace("{\"exit\":0}\n{\"frame\":1}\n", run, error));
    // A fresh RunOutput, because readTrace adds to the one it is given: with hasLast still set,
    // the broken line would be refused for the wrong reason.
    RunOutput broken;
    EXPECT_FALSE(readTrace("{\"frame\":1\n", broken, error));
}

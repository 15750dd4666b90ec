#pragma once
// A scenario file: the input script of one daubrix-headless run with, in its comments, the
// options of the run and the facts its trace must show (README.md has the syntax).
#include <string>
#include <vector>

#include "tests/scenarios/json_value.h"

struct Fact {
    int line = 0;      // in the scenario file, for the failure message
    std::string text;  // as written, for the failure message
    enum Kind {
        Exit,
        Lines,
        Frame,
        Last,
        First,
        Always,
        Never,
        SoundsAt,
        Stderr,
        NoStderr
    } kind = Exit;
    long long number = 0;  // exit code, line count, frame
    std::string path;
    std::string op = "=";
    bool absent = false;  // the value is the word "absent": the field must not be there
    JsonValue value;
    std::vector<int> sounds;
};

struct Scenario {
    std::vector<std::string> options;   // #run
    std::vector<std::string> registry;  // #registry: lines of registry.reg before the run
    std::vector<Fact> facts;
};

bool parseScenario(const std::string& text, Scenario& out, std::string& error);

struct RunOutput {
    int exitCode = -1;
    std::vector<JsonValue> frames;  // the frame lines, in order
    bool hasLast = false;
    JsonValue last;  // the line with "exit"
    std::string stderrText;
};

// Splits the standard output of a run into frame lines and the last line; false with a
// message for a line that is not JSON or a last line that is not last.
bool readTrace(const std::string& stdoutText, RunOutput& out, std::string& error);

// The messages of the facts that do not hold; empty when all do.
std::vector<std::string> checkFacts(const Scenario& scenario, const RunOutput& run);

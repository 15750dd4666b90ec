#pragma once
// The real daubrix-headless of this build, run to its end on a scratch folder: how the
// scenario, fault and storage tests drive whole games.
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// DAUBRIX_HEADLESS in the environment, else the one built with these tests.
std::string headlessBinary();

struct HeadlessRun {
    int exitCode = -1;               // as runProcess gives it
    std::vector<std::string> lines;  // standard output, line by line (the trace)
    std::string err;                 // standard error
};

// Runs args (the program first) with standard output and error into work's files "out" and
// "err".
HeadlessRun runHeadless(const std::vector<std::string>& args, const TempFolder& work);

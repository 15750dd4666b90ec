/*
 * Runs a program through runProcess with its two outputs sent to files in the scratch folder, then
 * reads them back: standard output split at newlines, standard error in one piece.
 */
#include "tests/support/headless_run.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/run_process.h"

std::string headlessBinary() {
    const char* env = std::getenv("DAUBRIX_HEADLESS");
    return env && *env ? env : DAUBRIX_HEADLESS_PATH;
}

HeadlessRun runHeadless(const std::vector<std::string>& args, const TempFolder& work) {
    HeadlessRun run;
    run.exitCode = runProcess(args, work.file("out"), work.file("err"));
    std::istringstream out(readFile(work.file("out")));
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    run.err = readFile(work.file("err"));
    return run;
}

#pragma once
// Runs a program to its end with standard input from a file and standard output and error
// into files: how tests drive the real binaries.
#include <string>
#include <vector>

// The exit code, or -1 when the program could not start or did not exit by itself.
int runProcess(const std::vector<std::string>& args, const std::string& outFile,
               const std::string& errFile, const std::string& inFile = "/dev/null");

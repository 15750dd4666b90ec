#pragma once
// A program run in the background with its standard output and error read through pipes
// while it runs: for tests that act on a running game (signals, a second copy, limits).
#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> env;  // NAME=VALUE set for the program
        long long fileSizeLimit = -1;  // the largest file it may write, in bytes; -1 none
    };

    ChildProcess() = default;
    ~ChildProcess();  // a program still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Standard input is /dev/null.
    bool start(const std::vector<std::string>& args, const Options& options);
    bool start(const std::vector<std::string>& args) { return start(args, Options()); }
    // Reads until standard output holds `text`, the program ends or timeoutMs pass; true
    // when the text came.
    bool waitForOutput(const std::string& text, int timeoutMs);
    void signal(int sig);
    bool running();
    // Reads to the end and waits for it: the exit code, 128 + N when signal N ended it, -1
    // when it did not end within timeoutMs (it is killed then).
    int wait(int timeoutMs);

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    // Reads what the pipes hold, waiting at most timeoutMs for something to come.
    void pump(int timeoutMs);
    bool reap(bool block);

    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    int status_ = 0;
    bool ended_ = false;
};

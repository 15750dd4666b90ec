/*
 * Runs a program as a child with standard input from /dev/null and gathers its output and errors
 * through two pipes. A call to start comes first; after that the pipes are read only while a
 * caller waits or asks whether the child is running, so a silent caller lets a chatty child block
 * on a full pipe. Reading and collecting the exit status share the descriptors and the ended flag,
 * where -1 marks a closed pipe.
 */
#include "tests/support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Monotonic, so a change of the system clock moves no deadline.
long long nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

bool ChildProcess::start(const std::vector<std::string>& args, const Options& options) {
    // The pid is kept after the child ends, so one object runs one program; only a failed fork
    // (-1) may be tried again.
    if (args.empty() || pid_ > 0) return false;
    int out[2], err[2];
    // The copies dup2 makes lack the close-on-exec flag, so the program keeps just 0, 1 and 2. The
    // parent closes its write ends too, or reading would never reach the end.
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            _exit(127);
        for (const std::string& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
        if (options.fileSizeLimit >= 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        // What the test runner ignores or blocks is the program's own business again.
        ::signal(SIGXFSZ, SIG_DFL);
        // A blocked mask outlives execv, as an ignored signal does.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[0], argv.data());
        // A program that cannot be executed shows up as result 127 from wait, not as a false from
        // start.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    outFd_ = out[0];
    errFd_ = err[0];
    ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
    ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
    return true;
}

void ChildProcess::pump(int timeoutMs) {
    pollfd fds[2];
    int n = 0;
    if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
    // With nothing left to poll, sleeping keeps the callers' loops from spinning.
    if (n == 0) {
        if (timeoutMs > 0) ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        return;
    }
    if (::poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return;
    for (int i = 0; i < n; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // A reference, so that the -1 below lands in the member itself.
        int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
        std::string& into = fds[i].fd == outFd_ ? out_ : err_;
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got == 0) {  // the program closed it: it has ended or is ending
                ::close(fd);
                fd = -1;
            }
            break;
        }
    }
}

// Once collected, the pid may belong to another process, so the status is fetched once and kept.
bool ChildProcess::reap(bool block) {
    if (ended_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    status_ = status;
    ended_ = true;
    return true;
}

bool ChildProcess::waitForOutput(const std::string& text, int timeoutMs) {
    const long long end = nowMs() + timeoutMs;
    size_t from = 0;
    for (;;) {
        if (out_.find(text, from) != std::string::npos) return true;
        // Text split between two reads is still found: with 100 bytes held and 5 sought, the next
        // search starts at 95.
        from = out_.size() > text.size() ? out_.size() - text.size() : 0;
        const long long left = end - nowMs();
        if (left <= 0) return false;
        if (outFd_ < 0 && errFd_ < 0 && reap(false)) return false;
        pump(static_cast<int>(left < 100 ? left : 100));
    }
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

bool ChildProcess::running() {
    pump(0);
    return pid_ > 0 && !reap(false);
}

int ChildProcess::wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const long long end = nowMs() + timeoutMs;
    // Both pipes must have ended as well as the child, so the output is complete on return.
    while (!(outFd_ < 0 && errFd_ < 0 && ended_)) {
        if (reap(false) && outFd_ < 0 && errFd_ < 0) break;
        const long long left = end - nowMs();
        if (left <= 0) {
            ::kill(pid_, SIGKILL);
            reap(true);
            pump(0);
            return -1;
        }
        pump(static_cast<int>(left < 100 ? left : 100));
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // As a shell reports it: SIGKILL (9) gives 137, while a timeout gives -1.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

#include "app/signal_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const int EndSignals[] = {SIGHUP, SIGTERM, SIGINT};

std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets it");
volatile sig_atomic_t endSignalsSeen = 0;
// The handler writes a byte here; the watch thread reads it and calls the wake function
// (which may take locks, so it cannot run in the handler). A 0 byte stops the thread.
int wakePipe[2] = {-1, -1};

std::mutex wakeLock;
std::function<void()> wakeFunction;
// Held by pointer: a process that ends through exit() (as Xlib does when the display goes)
// never runs the watch's destructor, and a joinable thread destroyed with the statics
// would abort it.
std::thread* watchThread = nullptr;
bool watching = false;

void onEndSignal(int sig) {
    const int savedErrno = errno;
    if (endSignalsSeen) {
        // Asked again: end now. The signal is held until this handler returns, then acts.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    } else {
        endSignalsSeen = 1;
        endRequested.store(true);
        const char one = 1;
        if (wakePipe[1] >= 0 && ::write(wakePipe[1], &one, 1) < 0) {
            // The loop still sees the request at its next turn.
        }
    }
    errno = savedErrno;
}

void watch(int readEnd) {
    for (;;) {
        char c = 0;
        ssize_t n = ::read(readEnd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == 0) return;
        std::lock_guard<std::mutex> hold(wakeLock);
        if (wakeFunction) wakeFunction();
    }
}

}  // namespace

SignalWatch::SignalWatch() {
    if (watching) return;
    watching = true;
    owner_ = true;
    endRequested.store(false);
    endSignalsSeen = 0;
    // The write that would pass a file-size limit fails with EFBIG instead of killing us.
    ::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(wakePipe, O_CLOEXEC) == 0) {
        ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);  // a full pipe already holds a wake-up
        watchThread = new std::thread(watch, wakePipe[0]);
    } else {
        wakePipe[0] = wakePipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : EndSignals) sigaddset(&action.sa_mask, s);
    for (int s : EndSignals) ::sigaction(s, &action, nullptr);
}

SignalWatch::~SignalWatch() {
    if (!owner_) return;
    for (int s : EndSignals) ::signal(s, SIG_DFL);
    setWake(nullptr);
    if (watchThread) {
        const char stop = 0;
        while (::write(wakePipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        watchThread->join();
        delete watchThread;
        watchThread = nullptr;
    }
    const int readEnd = wakePipe[0], writeEnd = wakePipe[1];
    wakePipe[0] = wakePipe[1] = -1;
    if (readEnd >= 0) ::close(readEnd);
    if (writeEnd >= 0) ::close(writeEnd);
    watching = false;
}

void SignalWatch::setWake(std::function<void()> wake) {
    if (!owner_) return;
    std::lock_guard<std::mutex> hold(wakeLock);
    wakeFunction = std::move(wake);
}

bool takeEndRequest() { return endRequested.exchange(false); }

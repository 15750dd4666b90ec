// daubrix-hub: the server players' games meet at to play online. It listens for UDP and
// for WebSocket on one address and port number, keeps its rooms in memory only, logs to
// standard error and ends on SIGTERM or SIGINT. The address it listens on goes to standard
// output once it listens (for scripts that asked for a free port).
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hub/hub_server.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: daubrix-hub [--listen ADDR:PORT]\n"
                 "  The hub online games meet at: UDP and WebSocket on one port.\n"
                 "  --listen ADDR:PORT  where to listen (default 127.0.0.1:7777; port 0: a\n"
                 "                      free one; 0.0.0.0 for every address of the machine)\n");
}

}  // namespace

int main(int argc, char** argv) {
    net::HubAddress address;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        std::string value;
        if (arg == "--listen" && i + 1 < argc)
            value = argv[++i];
        else if (arg.rfind("--listen=", 0) == 0)
            value = arg.substr(9);
        else {
            std::fprintf(stderr, "daubrix-hub: unknown argument: %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (!net::parseHubAddress(value, address)) {
            std::fprintf(stderr, "daubrix-hub: not an ADDR:PORT: %s\n", value.c_str());
            return 2;
        }
    }

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    hub::HubServer server;
    std::string error;
    if (!server.open(address, error)) {
        std::fprintf(stderr, "daubrix-hub: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%u\n", address.host.c_str(), unsigned(server.port()));
    std::fflush(stdout);
    std::fprintf(stderr, "daubrix-hub: listening on %s:%u (UDP and WebSocket)\n",
                 address.host.c_str(), unsigned(server.port()));
    server.run(stopRequested);
    std::fprintf(stderr, "daubrix-hub: stopped\n");
    return 0;
}

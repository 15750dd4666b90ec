#pragma once
// The hub's sockets around its rooms: UDP through ENet and WebSocket through libwebsockets,
// on one address and port number (UDP and TCP). Every whole message either way goes to the
// rooms as it came; what the rooms send goes back the way its game came in.
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include "net/hub_address.h"

namespace hub {

class HubServer {
public:
    HubServer();
    ~HubServer();
    // Opens both sockets; false with the reason in `error`.
    bool open(const net::HubAddress& address, std::string& error);  // port 0: a free one
    // The port both sockets listen on (the one chosen when asked for 0).
    uint16_t port() const;
    // Serves until `stop` is set (by a signal handler), then says bye to every game.
    void run(const volatile std::sig_atomic_t& stop);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hub

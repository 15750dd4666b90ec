#pragma once
// Where a hub is: "HOST:PORT", "HOST" (the hub's usual port) or ":PORT" (this machine).
// The same port number carries the hub's UDP and its WebSocket (TCP).
#include <cstdint>
#include <string>

namespace net {

constexpr uint16_t DefaultHubPort = 7777;

struct HubAddress {
    std::string host = "127.0.0.1";
    uint16_t port = DefaultHubPort;
};

// False for anything else: no port past 65535, a host of letters, digits, dots and dashes.
bool parseHubAddress(const std::string& text, HubAddress& out);
// "HOST:PORT".
std::string formatHubAddress(const HubAddress& address);

}  // namespace net

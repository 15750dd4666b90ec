#pragma once
// One game's connection to the hub, as whole messages. However they travel (UDP, a WebSocket,
// the browser's socket, a simulated network in tests), the game sees messages that arrive
// whole or not at all, perhaps late, perhaps out of order, perhaps twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The largest message either side sends: it fits one UDP datagram on any path.
constexpr std::size_t MaxMessageBytes = 1200;

class HubLink {
public:
    enum class State { Connecting, Open, Closed };

    virtual ~HubLink() = default;
    // Queues one message; false when it is larger than MaxMessageBytes or the link is closed.
    virtual bool send(const uint8_t* data, std::size_t size) = 0;
    // The next message that arrived, if any; never blocks.
    virtual bool receive(std::vector<uint8_t>& message) = 0;
    // Does the link's own work (the socket's reads and writes) without blocking; the game
    // calls it once a frame, with its clock in milliseconds.
    virtual void service(uint32_t nowMs) = 0;
    virtual State state() const = 0;
    // Why the link closed, for the player: what failed and where ("the hub at 10.0.0.5:7777
    // did not answer").
    virtual std::string problem() const = 0;
};

}  // namespace net

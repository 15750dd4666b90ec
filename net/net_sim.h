#pragma once
// A network in one process, for tests and the headless game: byte messages between
// endpoints, each one late by a delay with jitter, perhaps lost (alone or in a burst),
// perhaps held back past later ones, perhaps delivered twice. Everything it does follows
// from its seed and the times it is given, so a run can be played again exactly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/hub_link.h"

namespace net {

struct NetSimConfig {
    uint32_t delayMs = 0;   // one way
    uint32_t jitterMs = 0;  // each message's delay is delayMs plus or minus up to this
    // Chances per 100,000 messages.
    uint32_t loss = 0;         // a message is lost
    uint32_t burst = 0;        // a lost message starts a burst: the next ones are lost too
    uint32_t burstLength = 0;  // messages a burst takes after the first (at most)
    uint32_t reorder = 0;      // a message is held back by one more delay
    uint32_t duplicate = 0;    // a message arrives twice
    uint64_t seed = 1;
};

// Reads "delay=50,jitter=10,loss=2,burst=10:4,reorder=1,dup=0.5,seed=7": milliseconds,
// and per cent with up to three decimals (burst: the per cent of losses that start a burst,
// then how many more it takes). Any key may be left out; false, with `error` saying what,
// for anything else.
bool parseNetSimSpec(const std::string& spec, NetSimConfig& out, std::string& error);

struct NetSimStats {
    uint64_t sent = 0, lost = 0, duplicated = 0, reordered = 0, delivered = 0;
};

class NetSim {
public:
    explicit NetSim(const NetSimConfig& config);
    const NetSimConfig& config() const { return config_; }

    // A new endpoint's number (0, 1, ...).
    int addEndpoint();
    // One message from `from` to `to`, sent at `nowMs`.
    void send(int from, int to, const uint8_t* data, size_t size, uint32_t nowMs);
    // The next message that has reached `to` by `nowMs` (in the order they arrive), if any.
    bool receive(int to, uint32_t nowMs, int& from, std::vector<uint8_t>& message);
    // Messages on their way.
    size_t inFlight() const;
    const NetSimStats& stats() const { return stats_; }

    // A HubLink from endpoint `self` to endpoint `hub` over this network: what the game
    // sends goes to the hub, what the hub sends to `self` comes out of receive. Its clock
    // is the one service() was last given.
    std::unique_ptr<HubLink> link(int self, int hub);

private:
    struct Message {
        uint32_t at;  // when it arrives
        uint64_t order;
        int from;
        std::vector<uint8_t> bytes;
    };
    uint64_t next();  // the generator: splitmix64
    uint32_t below(uint32_t n);
    bool chance(uint32_t per100k);
    void schedule(int from, int to, const uint8_t* data, size_t size, uint32_t at);

    NetSimConfig config_;
    uint64_t state_;
    uint64_t order_ = 0;
    std::vector<std::vector<Message>> queues_;      // per receiving endpoint, a heap by time
    std::vector<std::vector<uint32_t>> burstLeft_;  // per sender, per receiver
    NetSimStats stats_;
};

}  // namespace net

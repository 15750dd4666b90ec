#pragma once
// Carries one game's inputs and state hashes straight to the other games of a match over
// the simulated network, with no hub between them: every frame each game sends each other
// game its own seat's inputs from the first that game has not acknowledged, and how far it
// has that game's. The smallest carrier a rollback session needs; the hub's protocol is
// the one games use between machines.
//
// A message, little-endian: 1, seat, u32 acknowledged, u32 first frame, u8 count, count
// bytes (turn keys | commands << 2); or 2, u32 frame, u64 state hash.
#include <cstdint>
#include <utility>
#include <vector>

#include "net/net_sim.h"
#include "net/rollback_session.h"

namespace net {

class PeerCarrier {
public:
    // `endpoints[s]`: the network endpoint of the game of seat s (this game's is
    // endpoints[seat]); -1 for a seat nobody plays.
    PeerCarrier(NetSim& network, RollbackSession& session, int seat, std::vector<int> endpoints);

    // Everything that has come by `nowMs`, into the session.
    void receive(uint32_t nowMs);
    // The inputs each other game still lacks, and the hashes due.
    void send(uint32_t nowMs);
    // Sends nothing more (the game's link is gone).
    void setSilent(bool silent) { silent_ = silent; }
    // Every hash this game reported, in order.
    const std::vector<std::pair<uint32_t, uint64_t>>& hashesSent() const { return hashes_; }

private:
    NetSim& network_;
    RollbackSession& session_;
    int seat_;
    std::vector<int> endpoints_;
    std::vector<uint32_t> ackedBy_;  // per seat: how far that game has this game's inputs
    std::vector<std::pair<uint32_t, uint64_t>> hashes_;
    bool silent_ = false;
};

}  // namespace net

#pragma once
// Online play without sockets: several seats, each a whole game of its own in this
// process, play one battle through rollback sessions over the simulated network, each
// seat's player pressing keys of its own (held for a while, then others, from the seed).
// Afterwards every seat's state must be the same, each seat's replay of the match the same
// file, and that replay, played offline from the start, must end in the same state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/net_sim.h"

class GameApp;

struct NetSimPlay {
    net::NetSimConfig network;
    int seats = 4;           // 2 to 4 games, one seat each
    uint32_t frames = 2000;  // frames every seat plays
    unsigned seed = 1;       // the players' keys
    std::string record;      // the first seat's replay is written here (empty: nowhere)
    // A clock in microseconds: each game's slowest frame is timed by it (none: untimed).
    std::function<uint64_t()> clockUs;
};

// `games`: seats + 1 started games (the last plays the replay offline); `frame(i)` runs a
// frame of game i as its loop would (its clock moved on a frame). Every line of the
// report goes to `report` (JSON, one per line). 0 when every seat and the offline replay
// agree, 3 when they do not (or a session stopped), 1 when the replay could not be written.
int playNetSim(const std::vector<GameApp*>& games, const std::function<void(size_t)>& frame,
               const NetSimPlay& play, std::string& report);

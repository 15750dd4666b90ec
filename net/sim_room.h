#pragma once
// A hub and the games of one room in one process, over the simulated network: the first
// game hosts, the others join with the code it was given, the host starts the match, and
// every game plays it through its ClientSession one 40 ms frame at a time (each game's
// clock a few milliseconds off the others'). The headless game's --net-sim and the tests
// run whole online matches with it, sockets aside.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "net/client_session.h"
#include "net/hub_room.h"
#include "net/net_sim.h"

namespace net {

class DroppableLink;

class SimRoom {
public:
    // Makes game `game`'s match when the hub starts it; the target must live as long as
    // the room. Null: the game cannot (it plays no match).
    using MakeMatch = std::function<RollbackTarget*(int game, const MatchStart& start)>;
    // What game `game`'s player presses for frame `frame`.
    using Keys = std::function<SeatInput(int game, uint32_t frame)>;
    // After each frame a game's session ran (or stalled).
    using AfterFrame = std::function<void(int game, RollbackSession& session)>;

    SimRoom(const NetSimConfig& network, int games, const ReplaySettings& settings,
            MakeMatch makeMatch, Keys keys, AfterFrame afterFrame = nullptr);
    ~SimRoom();

    // Milliseconds until every game has run `frames` frames and knows every input up to
    // them, or a session stopped, or `limitMs` passed; true in the first case.
    bool playTo(uint32_t frames, uint32_t limitMs);
    // Runs the world for `ms` more milliseconds (each game's frames at most `frames`).
    void run(uint32_t ms, uint32_t frames);

    // A clock in microseconds to time each game's frames by (the slowest is kept); without
    // one nothing is timed.
    void setClock(std::function<uint64_t()> clockUs) { clockUs_ = std::move(clockUs); }
    uint64_t slowestFrameUs(int game) const { return slowest_[static_cast<size_t>(game)]; }
    // Frames a game runs ahead of the others stretched (as games do) or all 40 ms.
    void setStretch(bool on) { stretch_ = on; }
    // A game's link goes (its game sends and hears nothing more).
    void cut(int game) { cut_[static_cast<size_t>(game)] = true; }
    // Once game `game` has run frame `atFrame`, its link drops and the game stands still
    // for `forMs`; then it runs again and comes back to its room by itself (restart: as a
    // new game given the room's code and its rejoin token, making the match afresh).
    void pull(int game, uint32_t atFrame, uint32_t forMs, bool restart);
    // A game that watches the room from `atMs` on (it is game games() + k, for the k-th
    // watcher, as far as MakeMatch and AfterFrame are concerned); returns that number.
    int addWatcher(uint32_t atMs);
    // When a pulled game ran again (0: not yet).
    uint32_t backAtMs(int game) const { return games_[static_cast<size_t>(game)].backAt; }
    ClientSession& game(int game) { return *games_[static_cast<size_t>(game)].client; }
    bool hasGame(int game) const { return games_[static_cast<size_t>(game)].client != nullptr; }
    // The players' games (the watchers come after them).
    int games() const { return players_; }
    NetSim& network() { return network_; }
    uint32_t now() const { return now_; }

private:
    struct Game;
    void step(uint32_t frames);
    std::unique_ptr<HubLink> newLink(size_t game);

    NetSim network_;
    int hubEndpoint_;
    std::unique_ptr<HubRooms> hub_;
    uint64_t randomState_ = 0x5eed;
    ReplaySettings settings_;
    MakeMatch makeMatch_;
    Keys keys_;
    AfterFrame afterFrame_;
    struct Game {
        int endpoint = -1;
        uint32_t nextMs = 0;  // when its next frame is due
        std::unique_ptr<HubLink> link;
        std::unique_ptr<ClientSession> client;
        DroppableLink* drop = nullptr;  // its newest link
        bool watcher = false;
        uint32_t joinAt = 0;
        uint32_t pullAt = 0, pullFor = 0, frozenUntil = 0, backAt = 0;
        bool pullRestart = false, pulled = false;
    };
    int players_ = 0;
    std::vector<Game> games_;
    std::vector<bool> cut_;
    std::function<uint64_t()> clockUs_;
    std::vector<uint64_t> slowest_;
    bool stretch_ = true;
    bool started_ = false;
    uint32_t now_ = 0;
};

}  // namespace net

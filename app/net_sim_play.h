#pragma once
// Online play without sockets: several seats, each a whole game of its own in this
// process, play one battle through rollback sessions over the simulated network, each
// seat's player pressing keys of its own (held for a while, then others, from the seed).
// Afterwards every seat's state must be the same, each seat's replay of the match the same
// file, and that replay, played offline from the start, must end in the same state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/game_config.h"
#include "net/hub_link.h"
#include "net/net_sim.h"
#include "net/rollback_session.h"

class GameApp;

struct NetSimPlay {
    net::NetSimConfig network;
    int seats = 4;           // 2 to 4 games, one seat each
    uint32_t frames = 2000;  // frames every seat plays
    unsigned seed = 1;       // the players' keys
    std::string record;      // the first seat's replay is written here (empty: nowhere)
    // A clock in microseconds: each game's slowest frame is timed by it (none: untimed).
    std::function<uint64_t()> clockUs;
    // Games whose link drops once they have run a frame, standing still for a while, then
    // coming back to their room by themselves (or started again with its code and token).
    struct Pull {
        int game = 1;
        uint32_t atFrame = 0;
        uint32_t awayMs = 0;
        bool restart = false;
    };
    std::vector<Pull> pulls;
    std::vector<uint32_t> watchFromMs;  // a watching game from each of these times
};

// "GAME:FRAME:SECONDS" (as --pull takes it); false, with why, for anything else.
bool parsePull(const std::string& text, NetSimPlay::Pull& out, std::string& error);

// `games`: seats + watchers + 1 started games (the last plays the replay offline);
// `frame(i)` runs a frame of game i as its loop would (its clock moved on a frame). Every
// line of the report goes to `report` (JSON, one per line). 0 when every seat, every
// watcher and the offline replay agree, 3 when they do not (or a session stopped), 1 when
// the replay could not be written. A match in which a seat changed hands cannot be played
// offline from its replay (the file keeps no seat changes): then the seats and watchers
// must agree, and the report says the offline check was left out.
int playNetSim(const std::vector<GameApp*>& games, const std::function<void(size_t)>& frame,
               const NetSimPlay& play, std::string& report);

// A seat's keys from a script of key changes counted in the match's frames: a change at
// frame F holds from the match's frame F on (its first frame is 1), and reaches the match
// with the input delay, as a player's key does. The turn keys are PLAYER 1's; the pause key
// asks for a pause and the leave key ends the match, each on the frame it goes down.
struct ScriptKey {
    uint32_t frame = 0;
    int key = 0;
    bool down = false;
};

class ScriptedKeys {
public:
    // `changes` in frame order (as an input script delivers them).
    ScriptedKeys(std::vector<ScriptKey> changes, TurnKeys turns, int pauseKey, int leaveKey);
    // The seat's input at `frame`; asked with frames that never go down. A frame asked again
    // (the match stalled) gives the same input, its presses included.
    net::SeatInput at(uint32_t frame);

private:
    std::vector<ScriptKey> changes_;
    TurnKeys turns_;
    int pauseKey_, leaveKey_;
    size_t next_ = 0;
    std::vector<int> held_;
    uint32_t askedFrame_ = 0;  // frames start at 1
    net::SeatInput asked_;
};

// One game in a room on a real hub (daubrix-headless --host / --join): it hosts (and starts
// a battle of `seats` players once that many are seated) or joins with `code`, then plays
// `frames` frames of the match with keys of its own (from `keys`, else from `seed`), on the
// wall clock.
struct HubPlay {
    bool host = true;
    bool watch = false;  // watches the room `code` (no seat), to the end of `frames`
    uint64_t token = 0;  // not 0: comes back to its seats in room `code` with this token
    uint64_t code = 0;
    // Once the match has run `dropAt` frames the link drops and the game stands still for
    // `dropForMs`; then it comes back to its room by itself (0: never).
    uint32_t dropAt = 0, dropForMs = 0;
    int seats = 2;
    uint32_t frames = 2000;
    unsigned seed = 1;
    std::string record;
    uint32_t limitMs = 120000;  // gives up after this long
    // The seat's input at a match frame (ScriptedKeys::at); none: keys from `seed`.
    std::function<net::SeatInput(uint32_t frame)> keys;
};

// `game`: a started game (`frame()` runs one frame of it); `openLink` a new link to the hub
// (the first, and one each time the game comes back); `nowMs` the wall clock, `sleepMs`
// waits. The room's code goes to `say` as soon as it is known ({"room":"ABCD-EFGH"}), then
// the rejoin token ({"token":"16 hex digits"}), the outcome at the end. 0 once the frames
// are played and every input up to them is known, 3 when the match stopped (a desync, a
// refusal, the hub gone) or never came.
int playOverHub(GameApp& game, const std::function<void()>& frame,
                const std::function<std::unique_ptr<net::HubLink>()>& openLink, const HubPlay& play,
                const std::function<uint32_t()>& nowMs,
                const std::function<void(uint32_t)>& sleepMs,
                const std::function<void(const std::string&)>& say);

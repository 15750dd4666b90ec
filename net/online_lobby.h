#pragma once
// What the game's screens see of online play: the room, its seats, and what the match is
// waiting for. The setup screen hosts or joins through it and the match shows its messages;
// how the messages travel and how the match keeps in step are behind it.
#include <array>
#include <cstdint>
#include <string>

#include "match/replay_file.h"

namespace net {

enum class SeatKind : uint8_t {
    Empty,     // nobody: the brush stays off the canvas
    Local,     // a player at this game
    Online,    // a player at another game
    Computer,  // the computer steers it (from the start, or since its player went silent)
};

struct SeatView {
    SeatKind kind = SeatKind::Empty;
    std::string name;  // what the seat's game calls its player, printable ASCII, may be empty
};

class OnlineLobby {
public:
    enum class Phase {
        Connecting,  // reaching the hub, or asking it for a room
        InRoom,      // seated; the host chooses the settings and starts
        Playing,     // the match runs
        Stalled,     // the match waits for a seat's inputs (message() says whose)
        Ended,       // the match is over (or stopped for everyone: message() says why)
        Failed,      // no room: the hub could not be reached or refused (message() says why)
    };

    virtual ~OnlineLobby() = default;
    virtual Phase phase() const = 0;
    // "ABCD-EFGH" once the hub has seated this game; empty before.
    virtual std::string roomCode() const = 0;
    virtual bool isHost() const = 0;
    virtual std::array<SeatView, 4> seats() const = 0;
    // The host starts the match for every seat with these settings; others cannot.
    virtual void startMatch(const ReplaySettings& settings) = 0;
    // The line the player should read now, or empty: "waiting for PLAYER 2", why the match
    // stopped, why no room.
    virtual std::string message() const = 0;
    // Once a frame, with the game's clock in milliseconds.
    virtual void service(uint32_t nowMs) = 0;
    // This game leaves the room; the others see its seats go to the computer.
    virtual void leave() = 0;
};

}  // namespace net

#pragma once
// A match of an online room in the game. When the room's hub starts it, every seat (the
// host and those who joined) makes the match from the hub's seed and the host's settings.
// Each frame this game's players' keys go to the room's rollback session, which runs the
// match (and runs it again, silently, when a guess of the others' keys proves wrong). The
// match's replay is recorded from the frames every seat agrees on, and the game goes on
// past the match only once its end is certain: no later correction can take it back.
#include <cstdint>
#include <memory>

#include "match/frame_input.h"

class GameApp;
class MatchScene;
class MatchSettings;
struct ReplaySettings;
struct ReplayStart;
namespace net {
class ClientSession;
}

// The settings a replay or the hub's match start names, put into the game's own.
void applyReplaySettings(MatchSettings& settings, const ReplaySettings& named);
// The match's random numbers from where the hub (or a replay) says they start; false when
// the start is not one.
bool startMatchFrom(MatchScene& match, const ReplayStart& start);

class OnlinePlay {
public:
    OnlinePlay();
    ~OnlinePlay();
    OnlinePlay(const OnlinePlay&) = delete;
    OnlinePlay& operator=(const OnlinePlay&) = delete;

    // The match scene just made for the start the client is waiting with: its numbers set
    // from the hub's start, the session begun, the replay begun. False when the start is
    // not one the game can play.
    bool begin(net::ClientSession& client, MatchScene& match, GameApp& game);
    // One frame of the game's clock in the match: `keys` is what this game's players did
    // (brush i's turns as PLAYER i+1's keys, the commands); the k-th of this game's seats
    // takes PLAYER k+1's keys. The frames shown are drawn, their sounds played.
    void frame(net::ClientSession& client, MatchScene& match, GameApp& game, FrameInput keys);
    // P (or a pad's Start) in an online match: a request carried to every seat with the
    // next frame's input.
    void askPause() { pauseAsked_ = true; }
    // The match scene is going away: nothing runs it from now on.
    void sceneGone();
    bool running() const { return target_ != nullptr; }

private:
    class Target;
    std::unique_ptr<Target> target_;
    bool pauseAsked_ = false;
    bool endRecorded_ = false;
};

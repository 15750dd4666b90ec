#pragma once
// The program's outer shell: start-up in its fixed order, the event loop with its paced
// frame tick, pausing, and the one shut-down routine.
#include <cstdint>
#include <string>

#include "config/game_config.h"
#include "platform/platform.h"
#include "scene/scene_context.h"

class GameApp;
struct Replay;

struct RunOptions {
    bool seeded = false;  // seed the random numbers with `seed` instead of the clock
    unsigned seed = 0;
    GameConfig config;  // the window, scaling, volumes and keys
    bool sound = true;  // false: no sound effects and no music
    bool music = true;  // false: no music
    // A replay to watch instead of playing: the game starts at its match and ends after
    // showing how it ended. `watchName` names its file in messages.
    const Replay* watch = nullptr;
    std::string watchName;
    // Straight into an online room (--host, --join): the game starts at the room's screen
    // (joining without a code: its field, for the player to type it).
    bool online = false;
    OnlineRequest room;
};

// Told about every frame that ran, after it was presented (or after the quit it asked for).
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void frameDone(GameApp& app) = 0;
};

// Runs the game until it quits; returns the exit code. The caller has made sure this is
// the only copy running and owns `app`, whose destructor saves the ranking table.
int runGame(GameApp& app, const RunOptions& options, FrameObserver* observer);

// The start-up in its fixed order, up to the loop: the logo first, random numbers, the
// direction tables, the window, the display with its palette, the sound bank, input. A
// failing step has shut down with its message (the loop then ends at once); false only when
// there is no window at all.
bool startUp(GameApp& app, const RunOptions& options);

// The loop's parts, for tests that drive it step by step.
// What the window's events do: close, expose, focus, the P key, F12 (a screenshot), the end
// of a tune, a resize.
void handleWindowEvent(GameApp& app, const platform::Event& event);
void frameTick(GameApp& app);
void onActivate(GameApp& app);
void shutDown(GameApp& app, const char* message);
bool quitPosted(const GameApp& app);

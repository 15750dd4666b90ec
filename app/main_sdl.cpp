// daubrix: the game on SDL.
#include "app/game_app.h"
#include "app/main_loop.h"
#include "app/signal_watch.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/single_instance.h"

int main() {
    SignalWatch signals;
    platform::SdlPlatform platform;
    // A second copy ends at once and touches nothing, not even the ranking table: one copy
    // a login, and one a data folder.
    if (!platform.acquireSingleInstance() || !platform::acquireDataFolderLock()) return 0;
    int result;
    // A signal wakes the loop even while it sleeps, paused, until the next event.
    signals.setWake([&platform] { platform.wake(); });
    {
        GameApp app(platform);
        result = runGame(app, RunOptions{}, nullptr);
    }
    signals.setWake(nullptr);
    return result;
}

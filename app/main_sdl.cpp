// daubrix: the game on SDL.
#include "app/game_app.h"
#include "app/main_loop.h"
#include "platform/sdl/sdl_platform.h"

int main() {
    platform::SdlPlatform platform;
    // A second copy ends at once and touches nothing, not even the ranking table.
    if (!platform.acquireSingleInstance()) return 0;
    int result;
    {
        GameApp app(platform);
        result = runGame(app, RunOptions{}, nullptr);
    }
    return result;
}

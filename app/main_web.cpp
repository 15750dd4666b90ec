// daubrix in a browser: the game on the web backend, its frames driven by the page's main
// loop. Real time: every animation frame adds the time since the last to an account, and a
// game frame runs for each whole frame interval in it, so the game runs at 25 frames a
// second on any display. Stepped (the page's test entry): frames run only when asked,
// with a headless-game input script delivered as daubrix-headless delivers it, so the
// browser's frames can be compared with the headless game's.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "base/high_score_table.h"
#include "config/settings_store.h"
#include "platform/headless/input_script.h"
#include "platform/web/web_platform.h"

EM_JS(void, web_game_ended, (int code), { Module.web.gameEnded(code); });
EM_JS(void, web_second_copy, (void), { Module.web.secondCopy(); });

namespace {

// The settings are the file the options screen wrote, kept in the browser's storage (the
// defaults on a first visit). The window's settings mean nothing in a page.
RunOptions seededRun(unsigned seed, SettingsStore& settings) {
    RunOptions options;
    options.seeded = true;
    options.seed = seed;
    std::vector<std::string> messages;
    options.config = settings.load(messages);
    for (const std::string& m : messages) std::fprintf(stderr, "daubrix: %s\n", m.c_str());
    return options;
}

// The longest stretch one animation frame catches up: after a hidden tab or a stall the
// game goes on from where it was instead of racing through the frames it missed.
const double MaxCatchUpMs = 1000.0;

struct WebGame {
    platform::WebPlatform platform;
    SettingsStore settings{platform::WebPlatform::settingsPath()};
    std::unique_ptr<GameApp> app;
    bool stepped = false;
    bool ended = false;
    unsigned framesRun = 0;
    double lastMs = 0, accountMs = 0;
    std::vector<ScoreRow> ranking;
    // The stepped mode's script.
    platform::InputScript script;
    size_t next = 0;
    uint8_t keys[256] = {};
    struct Pad {
        bool plugged = false;
        uint32_t x = 0, y = 0, buttons = 0;
    } pads[9];
};

WebGame* game = nullptr;

// The game has shut down (or was never started): its loop ends.
bool quitAsked() { return !game->app || quitPosted(*game->app); }

// The table is saved whenever a round changed it, so closing the tab loses nothing.
void saveRankingIfChanged() {
    if (!game->app) return;
    std::vector<ScoreRow> now = game->app->highScores().rows();
    if (now == game->ranking) return;
    game->ranking = now;
    game->app->highScores().save(GameString(RankingKeyPath));
    game->platform.storeChangedFiles();
}

void finish() {
    if (game->ended) return;
    game->ended = true;
    emscripten_cancel_main_loop();
    game->app.reset();  // saves the ranking table
    game->platform.storeChangedFiles();
    web_game_ended(0);
}

void handleEvents() {
    platform::Event event;
    while (game->platform.window().pollEvent(event)) handleWindowEvent(*game->app, event);
}

// One frame of the game: the clock moves on by the frame interval and the tick runs.
// True when a frame ran (the one that quits included).
bool runFrame() {
    GameApp& app = *game->app;
    const uint32_t before = app.loop().frameCount;
    game->platform.advanceClock(static_cast<uint64_t>(app.loop().frameInterval) * 1000);
    frameTick(app);
    const bool ran = app.loop().frameCount != before || quitAsked();
    if (ran) game->framesRun += 1;
    return ran;
}

void realTimeFrame() {
    const double now = emscripten_get_now();
    game->accountMs += now - game->lastMs;
    game->lastMs = now;
    if (game->accountMs > MaxCatchUpMs) game->accountMs = MaxCatchUpMs;
    game->platform.pollPads();
    handleEvents();
    const double interval = game->app->loop().frameInterval;
    while (!quitAsked() && game->accountMs >= interval) {
        if (game->app->loop().paused) {
            game->accountMs = 0;  // no frames are owed for the time spent paused
            break;
        }
        game->accountMs -= interval;
        runFrame();
        handleEvents();
    }
    if (quitAsked()) {
        finish();
        return;
    }
    saveRankingIfChanged();
    // What the options screen wrote.
    game->platform.storeChangedFiles();
}

// ---- the stepped mode: the scripted player, posting what daubrix-headless posts --------

void post(platform::EventKind kind, int key = 0, bool repeat = false) {
    platform::Event e;
    e.kind = kind;
    e.key = key;
    e.repeat = repeat;
    game->platform.postEvent(e);
}

void postPad(platform::EventKind kind, int pad, int control = 0, int value = 0) {
    platform::Event e;
    e.kind = kind;
    e.pad = pad;
    e.control = control;
    e.value = value;
    game->platform.postEvent(e);
}

void postPadPosition(int pad) {
    const uint32_t axes[2] = {game->pads[pad].x, game->pads[pad].y};
    for (int a = 0; a < 2; ++a)
        postPad(platform::EventKind::PadAxis, pad, platform::PadAxisX + a,
                axes[a] > static_cast<uint32_t>(platform::PadAxisMax) ? platform::PadAxisMax
                                                                      : static_cast<int>(axes[a]));
}

void deliver(const platform::ScriptEvent& e) {
    using platform::EventKind;
    using platform::ScriptAction;
    const uint8_t key = static_cast<uint8_t>(e.key);
    const bool padOk = e.pad >= 1 && e.pad <= 8;
    switch (e.action) {
        case ScriptAction::KeyDown:
            post(EventKind::KeyDown, key, game->keys[key] != 0);
            game->keys[key] = 1;
            break;
        case ScriptAction::KeyUp:
            game->keys[key] = 0;
            post(EventKind::KeyUp, key);
            break;
        case ScriptAction::KeyRepeat: post(EventKind::KeyDown, key, true); break;
        case ScriptAction::Joystick: {
            if (!padOk) break;
            WebGame::Pad& pad = game->pads[e.pad];
            const uint32_t changed = pad.buttons ^ e.buttons;
            pad.x = e.x;
            pad.y = e.y;
            pad.buttons = e.buttons;
            if (!pad.plugged) break;
            postPadPosition(e.pad);
            for (int c = 0; c < platform::PadControlCount; ++c)
                if (changed & (1u << c))
                    postPad(
                        e.buttons & (1u << c) ? EventKind::PadButtonDown : EventKind::PadButtonUp,
                        e.pad, c);
            break;
        }
        case ScriptAction::PadPlug:
            if (!padOk || game->pads[e.pad].plugged) break;
            game->pads[e.pad] =
                WebGame::Pad{true, platform::PadAxisCentre, platform::PadAxisCentre, 0};
            postPad(EventKind::PadAdded, e.pad);
            postPadPosition(e.pad);
            break;
        case ScriptAction::PadUnplug:
            if (!padOk || !game->pads[e.pad].plugged) break;
            game->pads[e.pad].plugged = false;
            postPad(EventKind::PadRemoved, e.pad);
            break;
        case ScriptAction::FocusLost:
            std::fill(std::begin(game->keys), std::end(game->keys), 0);
            post(EventKind::FocusLost);
            break;
        case ScriptAction::FocusGained: post(EventKind::FocusGained); break;
        case ScriptAction::Close: post(EventKind::Close); break;
    }
}

void deliverUpTo(unsigned frame) {
    const auto& events = game->script.events();
    while (game->next < events.size() && events[game->next].frame <= frame)
        deliver(events[game->next++]);
}

// While paused no frame comes: the script's next event arrives at once, whatever its
// frame; with nothing left the run ends as a closed window would.
void deliverWhilePaused() {
    const auto& events = game->script.events();
    while (game->next < events.size()) {
        deliver(events[game->next++]);
        if (game->platform.eventsWaiting()) return;
    }
    post(platform::EventKind::Close);
}

}  // namespace

extern "C" {

// Starts the stepped game with a daubrix-headless input script, seed and pads plugged in
// from the start (--pads); 0 on success, 1 for a script it cannot read (the message goes to
// the page).
EMSCRIPTEN_KEEPALIVE int daubrix_stepped_start(const char* scriptText, unsigned seed, int pads) {
    if (!game || game->app || game->ended) return 1;
    std::string error;
    if (!game->script.parse(scriptText, error)) {
        game->platform.window().showMessage("daubrix", error.c_str());
        return 1;
    }
    game->stepped = true;
    game->platform.setLive(false);
    game->platform.restoreStoredFiles();
    game->app = std::make_unique<GameApp>(game->platform);
    game->app->setSettingsStore(&game->settings);
    game->ranking = game->app->highScores().rows();
    deliverUpTo(1);
    if (!startUp(*game->app, seededRun(seed, game->settings))) {
        finish();
        return 0;
    }
    // As the headless game plugs them in when its input opens.
    for (int pad = 1; pad <= pads && pad <= 8; ++pad) {
        platform::ScriptEvent plug;
        plug.action = platform::ScriptAction::PadPlug;
        plug.pad = pad;
        deliver(plug);
    }
    return 0;
}

// Runs the stepped game until `frames` frames have run in all, or it has ended. Returns
// the frames run so far.
EMSCRIPTEN_KEEPALIVE unsigned daubrix_stepped_run_to(unsigned frames) {
    if (!game || !game->app || !game->stepped) return game ? game->framesRun : 0;
    while (!game->ended && game->framesRun < frames) {
        handleEvents();
        if (quitAsked()) break;
        if (game->app->loop().paused) {
            deliverWhilePaused();
            continue;
        }
        deliverUpTo(game->framesRun + 1);
        handleEvents();
        if (quitAsked()) break;
        if (game->app->loop().paused) continue;
        runFrame();
    }
    if (quitAsked()) finish();
    game->platform.storeChangedFiles();
    return game->framesRun;
}

// Closes the stepped game's window, as daubrix-headless does after its last frame.
EMSCRIPTEN_KEEPALIVE void daubrix_stepped_close() {
    if (!game || !game->app || game->ended) return;
    post(platform::EventKind::Close);
    handleEvents();
    finish();
}

EMSCRIPTEN_KEEPALIVE unsigned daubrix_frames_run() { return game ? game->framesRun : 0; }
EMSCRIPTEN_KEEPALIVE int daubrix_scene() { return game && game->app ? game->app->sceneId() : 0; }

// The page is going away (closed, reloaded, left): the name being typed goes into the table
// as it stands, as when the desktop game is closed, and whatever the table holds is kept.
EMSCRIPTEN_KEEPALIVE void daubrix_page_hidden() {
    if (!game || !game->app) return;
    game->app->keepRankingEntry();
    game->app->saveRanking();
    game->platform.storeChangedFiles();
}

// The real-time game, from the page once the module is ready.
EMSCRIPTEN_KEEPALIVE void daubrix_start() {
    if (!game || game->app || game->ended) return;
    game->platform.setLive(true);
    game->platform.restoreStoredFiles();
    game->app = std::make_unique<GameApp>(game->platform);
    game->app->setSettingsStore(&game->settings);
    game->ranking = game->app->highScores().rows();
    // The wall clock seeds the random numbers: each game plays differently.
    const unsigned seed = static_cast<unsigned>(std::time(nullptr)) ^
                          static_cast<unsigned>(emscripten_get_now() * 1000.0);
    if (!startUp(*game->app, seededRun(seed, game->settings))) {
        finish();
        return;
    }
    game->lastMs = emscripten_get_now();
    emscripten_set_main_loop(realTimeFrame, 0, 0);
}

}  // extern "C"

int main() {
    game = new WebGame;
    // A second tab of the same browser profile ends at once and touches nothing.
    if (!game->platform.acquireSingleInstance()) {
        web_second_copy();
        return 0;
    }
    // The page chooses the mode: daubrix_start() or daubrix_stepped_start().
    return 0;
}

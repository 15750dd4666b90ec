// daubrix in a browser: the game on the web backend, its frames driven by the page's main
// loop. Real time: every animation frame adds the time since the last to an account, and a
// game frame runs for each whole frame interval in it, so the game runs at 25 frames a
// second on any display. Stepped (the page's test entry): frames run only when asked,
// with a headless-game input script delivered as daubrix-headless delivers it, so the
// browser's frames can be compared with the headless game's.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "app/trace.h"
#include "base/high_score_table.h"
#include "config/settings_store.h"
#include "match/replay_desk.h"
#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "net/client_session.h"
#include "net/room_code.h"
#include "online/room_code_entry.h"
#include "platform/file_store.h"
#include "platform/headless/input_script.h"
#include "platform/headless/script_player.h"
#include "platform/web/web_hub_link.h"
#include "platform/web/web_platform.h"

EM_JS(void, web_game_ended, (int code), { Module.web.gameEnded(code); });
EM_JS(void, web_second_copy, (void), { Module.web.secondCopy(); });
EM_JS(void, web_game_made, (void* game), { Module.web.gameMade(game); });
// clang-format off
// The replay file the page was given (its bytes, copied into the module's memory), and its name.
EM_JS(uint8_t*, web_take_given_replay, (int* size), {
    var bytes = Module.web.takeGivenReplay();
    if (bytes === null) return 0;
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});
EM_JS(char*, web_given_replay_name, (void), {
    var name = Module.web.givenReplayName();
    var size = lengthBytesUTF8(name) + 1;
    var out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});
EM_JS(void, web_watching, (int on), { Module.web.watching(!!on); });
// The room the page's link names (#room=CODE) and the hub it names (?hub=ADDRESS).
EM_JS(char*, web_room_code, (void), {
    var text = Module.web.roomCode();
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(char*, web_hub_address, (void), {
    var text = Module.web.hubAddress();
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

namespace {

// The settings are the file the options screen wrote, kept in the browser's storage (the
// defaults on a first visit). The window's settings mean nothing in a page.
RunOptions seededRun(unsigned seed, SettingsStore& settings, const Replay* watch = nullptr,
                     const std::string& watchName = std::string()) {
    RunOptions options;
    options.seeded = true;
    options.seed = seed;
    options.watch = watch;
    options.watchName = watchName;
    std::vector<std::string> messages;
    options.config = settings.load(messages);
    for (const std::string& m : messages) std::fprintf(stderr, "daubrix: %s\n", m.c_str());
    return options;
}

std::string takeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// A room on the hub the request names (or the page's): over the page's WebSocket. Null
// (the room then says so) for a code that is not one.
std::unique_ptr<net::OnlineLobby> makeRoom(const OnlineRequest& request) {
    net::ClientSession::Setup setup;
    setup.role = request.host ? net::Hello::Host : net::Hello::Join;
    if (!request.host && !net::parseRoomCode(request.code, setup.roomCode)) return nullptr;
    setup.names = {request.host ? "HOST" : "GUEST"};
    return std::make_unique<net::ClientSession>(std::make_unique<platform::WebHubLink>(request.hub),
                                                setup);
}

// A page opened by a room's link (…/#room=CODE) starts in that room; a code that is not
// one opens the room's screen with its field empty, for the player to type it.
void joinLinkedRoom(RunOptions& options) {
    const std::string given = takeText(web_room_code());
    if (given.empty()) return;
    options.online = true;
    options.room.host = false;
    std::string code, problem;
    if (readRoomCode(given, code, problem))
        options.room.code = code;
    else
        std::fprintf(stderr, "daubrix: the link's room '%s': %s\n", given.c_str(), problem.c_str());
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
    // The stepped mode's scripted player, posting what daubrix-headless posts.
    platform::ScriptedInput hands{[this](const platform::Event& e) { platform.postEvent(e); }};
    std::unique_ptr<platform::ScriptPlayer> script;
    // A replay the page gave to be watched (kept while it plays), and its file's name.
    std::unique_ptr<Replay> watched;
    std::string watchedName;
    bool loopRunning = false;
    int replayOutcome = -1;  // as daubrix_replay_outcome says, kept once the game ended
    // The last finished match's replay, kept once the game ended.
    std::string lastReplay, lastReplayName;

    // The game has shut down (or was never started): its loop ends.
    bool quitAsked() const { return !app || quitPosted(*app); }
};

// The page hands back the game it was given when the module started.
WebGame* gameOf(void* handle) { return static_cast<WebGame*>(handle); }

// The table is saved whenever a round changed it, so closing the tab loses nothing.
void saveRankingIfChanged(WebGame& game) {
    if (!game.app) return;
    std::vector<ScoreRow> now = game.app->highScores().rows();
    if (now == game.ranking) return;
    game.ranking = now;
    game.app->highScores().save(GameString(RankingKeyPath));
    game.platform.storeChangedFiles();
}

// What the game that ends leaves for the page: its last replay, how a watched one went.
void keepReplays(WebGame& game) {
    if (!game.app) return;
    const ReplayDesk& replays = game.app->replays();
    if (!replays.lastReplay().empty()) {
        game.lastReplay = replays.lastReplay();
        game.lastReplayName = replays.lastReplayName();
    }
    if (replays.watching())
        game.replayOutcome = replays.parted() ? 1 : replays.reachedEnd() ? 0 : -1;
}

void finish(WebGame& game) {
    if (game.ended) return;
    game.ended = true;
    emscripten_cancel_main_loop();
    game.loopRunning = false;
    keepReplays(game);
    game.app.reset();  // saves the ranking table
    game.platform.storeChangedFiles();
    web_game_ended(0);
}

void handleEvents(WebGame& game) {
    platform::Event event;
    while (game.platform.window().pollEvent(event)) handleWindowEvent(*game.app, event);
}

// One frame of the game: the clock moves on by the frame interval and the tick runs.
// True when a frame ran (the one that quits included).
bool runFrame(WebGame& game) {
    GameApp& app = *game.app;
    const uint32_t before = app.loop().frameCount;
    game.platform.advanceClock(static_cast<uint64_t>(app.loop().frameInterval) * 1000);
    frameTick(app);
    const bool ran = app.loop().frameCount != before || quitPosted(app);
    if (ran) game.framesRun += 1;
    return ran;
}

void realTimeFrame(void* handle) {
    WebGame& game = *gameOf(handle);
    const double now = emscripten_get_now();
    game.accountMs += now - game.lastMs;
    game.lastMs = now;
    if (game.accountMs > MaxCatchUpMs) game.accountMs = MaxCatchUpMs;
    game.platform.pollPads();
    handleEvents(game);
    // The frame's length is read again each time: online it stretches while ahead.
    while (!game.quitAsked() && game.accountMs >= game.app->loop().frameInterval) {
        if (game.app->loop().paused) {
            game.accountMs = 0;  // no frames are owed for the time spent paused
            break;
        }
        game.accountMs -= game.app->loop().frameInterval;
        runFrame(game);
        handleEvents(game);
    }
    if (game.quitAsked()) {
        finish(game);
        return;
    }
    saveRankingIfChanged(game);
    // What the options screen wrote.
    game.platform.storeChangedFiles();
}

}  // namespace

extern "C" {

// Every entry takes the game the page was handed at start-up (web_game_made).

// Starts the stepped game with a daubrix-headless input script, seed and pads plugged in
// from the start (--pads); 0 on success, 1 for a script it cannot read (the message goes to
// the page).
EMSCRIPTEN_KEEPALIVE int daubrix_stepped_start(void* handle, const char* scriptText, unsigned seed,
                                               int pads) {
    WebGame* game = gameOf(handle);
    if (!game || game->app || game->ended) return 1;
    platform::InputScript script;
    std::string error;
    if (!script.parse(scriptText, error)) {
        game->platform.window().showMessage("daubrix", error.c_str());
        return 1;
    }
    game->script = std::make_unique<platform::ScriptPlayer>(game->hands, script.events());
    game->stepped = true;
    game->platform.setLive(false);
    game->platform.restoreStoredFiles();
    game->app = std::make_unique<GameApp>(game->platform);
    game->app->setSettingsStore(&game->settings);
    game->ranking = game->app->highScores().rows();
    game->script->deliverUpTo(1);
    // The page's hub (?hub=ADDRESS) is the one of every room, the setup screen's too.
    game->app->setDefaultHub(takeText(web_hub_address()));
    RunOptions options = seededRun(seed, game->settings, game->watched.get(), game->watchedName);
    if (!game->watched) joinLinkedRoom(options);
    if (!startUp(*game->app, options)) {
        finish(*game);
        return 0;
    }
    // As the headless game plugs them in when its input opens.
    for (int pad = 1; pad <= pads && pad <= platform::ScriptedPads; ++pad) game->hands.plugPad(pad);
    return 0;
}

// Runs the stepped game until `frames` frames have run in all, or it has ended. Returns
// the frames run so far.
EMSCRIPTEN_KEEPALIVE unsigned daubrix_stepped_run_to(void* handle, unsigned frames) {
    WebGame* game = gameOf(handle);
    if (!game || !game->app || !game->stepped) return game ? game->framesRun : 0;
    const auto eventsWaiting = [game] { return game->platform.eventsWaiting(); };
    while (!game->ended && game->framesRun < frames) {
        handleEvents(*game);
        if (game->quitAsked()) break;
        if (game->app->loop().paused) {
            // While paused no frame comes: the script's next event arrives at once, whatever
            // its frame; with nothing left the run ends as a closed window would.
            if (!game->script->deliverWhilePaused(eventsWaiting)) game->hands.close();
            continue;
        }
        game->script->deliverUpTo(game->framesRun + 1);
        handleEvents(*game);
        if (game->quitAsked()) break;
        if (game->app->loop().paused) continue;
        runFrame(*game);
    }
    if (game->quitAsked()) finish(*game);
    game->platform.storeChangedFiles();
    return game->framesRun;
}

// Closes the stepped game's window, as daubrix-headless does after its last frame.
EMSCRIPTEN_KEEPALIVE void daubrix_stepped_close(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game || !game->app || game->ended) return;
    game->hands.close();
    handleEvents(*game);
    finish(*game);
}

EMSCRIPTEN_KEEPALIVE unsigned daubrix_frames_run(void* handle) {
    WebGame* game = gameOf(handle);
    return game ? game->framesRun : 0;
}

// The frame shown now as the desktop game's trace tells it (DAUBRIX_TRACE_FILE), for tests
// that follow a page and a window through the same match.
EMSCRIPTEN_KEEPALIVE const char* daubrix_trace_line(void* handle) {
    static std::string line;
    WebGame* game = gameOf(handle);
    line = game && game->app ? traceFrameLine(*game->app, game->framesRun, {}, {}) : "";
    return line.c_str();
}

EMSCRIPTEN_KEEPALIVE int daubrix_scene(void* handle) {
    WebGame* game = gameOf(handle);
    return game && game->app ? game->app->sceneId() : 0;
}

// The room's match as its rollback session counts it, for the measures of online play: a
// JSON object, or null outside a room's match.
EMSCRIPTEN_KEEPALIVE const char* daubrix_online_stats(void* handle) {
    static char text[320];
    static std::string withWhy;
    WebGame* game = gameOf(handle);
    auto* client =
        game && game->app ? dynamic_cast<net::ClientSession*>(game->app->onlineLobby()) : nullptr;
    const net::RollbackSession* session = client ? client->session() : nullptr;
    if (!session) return "null";
    const net::SessionStats& st = session->stats();
    std::snprintf(text, sizeof text,
                  "{\"frame\":%u,\"confirmed\":%u,\"stopped\":%s,\"rollbacks\":%u,"
                  "\"framesReplayed\":%u,\"longestRollback\":%u,\"stalls\":%u,"
                  "\"stalledTicks\":%u,\"hashesCompared\":%u,\"roundTripMs\":%u,"
                  "\"inputDelay\":%d}",
                  session->frame(), session->confirmedFrame(),
                  session->status() == net::RollbackSession::Status::Stopped ? "true" : "false",
                  st.rollbacks, st.framesReplayed, st.longestRollback, st.stalls, st.stalledTicks,
                  st.hashesCompared, client->roundTripMs(), session->setup().inputDelay);
    // Why it stopped, as the player reads it (quotes and backslashes left out).
    withWhy = text;
    if (!session->stopMessage().empty()) {
        std::string why;
        for (char c : session->stopMessage())
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 32) why += c;
        withWhy.insert(withWhy.size() - 1, ",\"why\":\"" + why + "\"");
    }
    return withWhy.c_str();
}

// The page is going away (closed, reloaded, left): the name being typed goes into the table
// as it stands, as when the desktop game is closed, and whatever the table holds is kept.
EMSCRIPTEN_KEEPALIVE void daubrix_page_hidden(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game || !game->app) return;
    game->app->keepRankingEntry();
    game->app->saveRanking();
    game->platform.storeChangedFiles();
}

// The real-time game, from the page once the module is ready (and again to watch a replay).
EMSCRIPTEN_KEEPALIVE void daubrix_start(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game || game->app || game->ended) return;
    web_watching(game->watched ? 1 : 0);
    game->platform.setLive(true);
    game->platform.restoreStoredFiles();
    game->app = std::make_unique<GameApp>(game->platform);
    game->app->setSettingsStore(&game->settings);
    game->ranking = game->app->highScores().rows();
    // The wall clock seeds the random numbers: each game plays differently.
    const unsigned seed = static_cast<unsigned>(std::time(nullptr)) ^
                          static_cast<unsigned>(emscripten_get_now() * 1000.0);
    // The page's hub (?hub=ADDRESS) is the one of every room, the setup screen's too.
    game->app->setDefaultHub(takeText(web_hub_address()));
    game->app->setLobbyMaker(makeRoom);
    RunOptions options = seededRun(seed, game->settings, game->watched.get(), game->watchedName);
    if (!game->watched) joinLinkedRoom(options);
    if (!startUp(*game->app, options)) {
        finish(*game);
        return;
    }
    game->lastMs = emscripten_get_now();
    game->loopRunning = true;
    emscripten_set_main_loop_arg(realTimeFrame, game, 0, 0);
}

}  // extern "C"

namespace {

// The replay the page was given, read and checked: false (and the page told why) when the
// game cannot play it.
bool takeGivenReplay(WebGame& game) {
    int size = 0;
    uint8_t* bytes = web_take_given_replay(&size);
    char* name = web_given_replay_name();
    const std::string fileName = name ? name : "replay";
    std::free(name);
    if (!bytes) return false;
    const std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    auto replay = std::make_unique<Replay>();
    ReplayRefusal refusal;
    if (!decodeReplay(data, *replay, refusal, SimulationVersion)) {
        const std::string text = fileName + ": " + refusal.message;
        game.platform.window().showMessage("Daubrix", text.c_str());
        return false;
    }
    game.watched = std::move(replay);
    game.watchedName = fileName;
    return true;
}

}  // namespace

extern "C" {

// The page was given a replay file to watch: refused with a message when the game cannot
// play it (nothing else changes); else the game being played ends as a closed window ends
// it (a name being typed is kept, the table saved) and the replay plays. 0 when it plays.
EMSCRIPTEN_KEEPALIVE int daubrix_watch_given_replay(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game || game->stepped) return 1;
    std::unique_ptr<Replay> before = std::move(game->watched);
    if (!takeGivenReplay(*game)) {
        game->watched = std::move(before);
        return 1;
    }
    if (game->loopRunning) {
        emscripten_cancel_main_loop();
        game->loopRunning = false;
    }
    if (game->app) {
        game->app->keepRankingEntry();
        keepReplays(*game);
        game->app.reset();  // saves the ranking table
        game->platform.storeChangedFiles();
    }
    game->ended = false;
    game->replayOutcome = -1;
    daubrix_start(handle);
    return 0;
}

// The stepped game watches the replay the page was given (before daubrix_stepped_start).
EMSCRIPTEN_KEEPALIVE int daubrix_stepped_watch_given_replay(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game || game->app) return 1;
    return takeGivenReplay(*game) ? 0 : 1;
}

// The last finished match's replay offered as a download; 0 when there is none yet.
EMSCRIPTEN_KEEPALIVE int daubrix_offer_last_replay(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game) return 0;
    keepReplays(*game);
    if (game->lastReplay.empty()) return 0;
    const std::string path = "/tmp/" + game->lastReplayName;
    std::string error;
    if (!platform::replaceFile(path, game->lastReplay, error)) return 0;
    game->platform.window().offerFile(path);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int daubrix_has_replay(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game) return 0;
    keepReplays(*game);
    return game->lastReplay.empty() ? 0 : 1;
}

// How the watched replay went: -1 still playing (or none), 0 it reached its end with the
// recorded hashes, 1 it went another way.
EMSCRIPTEN_KEEPALIVE int daubrix_replay_outcome(void* handle) {
    WebGame* game = gameOf(handle);
    if (!game) return -1;
    keepReplays(*game);
    return game->replayOutcome;
}

}  // extern "C"

int main() {
    // The game lives as long as the page; the page is handed it and gives it back with
    // every call into the module.
    WebGame* game = new WebGame;
    // A second tab of the same browser profile ends at once and touches nothing.
    if (!game->platform.acquireSingleInstance()) {
        web_second_copy();
        return 0;
    }
    web_game_made(game);
    // The page chooses the mode: daubrix_start() or daubrix_stepped_start().
    return 0;
}

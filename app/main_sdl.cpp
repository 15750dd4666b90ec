// daubrix: the game on SDL.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/main_loop.h"
#include "match/replay_desk.h"
#include "match/replay_store.h"
#include "app/signal_watch.h"
#include "app/trace.h"
#include "config/settings_store.h"
#include "platform/line_log.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_sequencer.h"
#include "base/printable_text.h"
#include "net/client_session.h"
#include "net/fallback_link.h"
#include "net/hub_address.h"
#include "net/room_code.h"
#include "platform/net/hub_links.h"
#include "platform/single_instance.h"

namespace {

void tell(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) std::fprintf(stderr, "daubrix: %s\n", m.c_str());
    std::fflush(stderr);
}

// DAUBRIX_TRACE_FILE=PATH: every frame's trace line, as daubrix-headless --trace prints it,
// added to PATH as the frame ends, so that a script can wait for what the game is doing. The
// real game records no sounds or tunes played in the line (its lists are empty).
class TraceLog : public FrameObserver {
public:
    bool open(const std::string& path) {
        std::string error;
        if (log_.open(path, error)) return true;
        std::fprintf(stderr, "daubrix: DAUBRIX_TRACE_FILE %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    void frameDone(GameApp& app) override {
        frames_ += 1;
        log_.add(traceFrameLine(app, frames_, {}, {}));
    }
    void end(int result, const GameApp& app) {
        log_.add(traceLastLine(result, frames_, app.highScores()));
    }

private:
    platform::LineLog log_;
    unsigned frames_ = 0;
};

// A room on the hub the request names (or the game's default): over UDP, or the hub's
// WebSocket where UDP does not get through. An address or a code that is not one gives a
// room that failed at once, saying so.
std::unique_ptr<net::OnlineLobby> makeRoom(const OnlineRequest& request) {
    net::HubAddress hub;
    if (!request.hub.empty() && !net::parseHubAddress(request.hub, hub))
        return refusedLobby("'" + request.hub + "' is not a hub's address");
    net::ClientSession::Setup setup;
    setup.role = request.host ? net::Hello::Host : net::Hello::Join;
    if (request.watch) setup.role = net::Hello::Watch;
    if (!request.host && !net::parseRoomCode(request.code, setup.roomCode))
        return refusedLobby("'" + request.code + "' is not a room code");
    // The seat's name in the room.
    setup.names = {request.host ? "HOST" : "GUEST"};
    const auto openLink = [hub]() -> std::unique_ptr<net::HubLink> {
        return std::make_unique<net::FallbackHubLink>(
            [hub] { return platform_net::openUdpHubLink(hub); },
            [hub] { return platform_net::openWebSocketHubLink(hub); });
    };
    auto session = std::make_unique<net::ClientSession>(openLink(), setup);
    // A link that drops while the match runs is made again, and the game comes back to its
    // seats.
    session->setRelink(openLink);
    return session;
}

}  // namespace

int main(int argc, char** argv) {
    // Started by the game itself to render a tune: that, and nothing else.
    const int rendered = platform::SdlSequencer::renderProcessMain(argc, argv);
    if (rendered >= 0) return rendered;
    // --help, --version and mistakes answer at once, even while another copy runs.
    CommandLine commandLine;
    std::string error;
    if (!parseCommandLine(argc, argv, commandLine, error)) {
        std::fprintf(stderr, "daubrix: %s\n%s", error.c_str(),
                     usageText(settingsFilePath()).c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(usageText(settingsFilePath()).c_str(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("%s\n", versionText().c_str());
        return 0;
    }
    // A replay that cannot be played is refused before anything of the game starts.
    Replay replay;
    if (!commandLine.replay.empty()) {
        std::string problem;
        if (!loadReplayFile(commandLine.replay, replay, problem)) {
            std::fprintf(stderr, "daubrix: %s\n", printableText(problem).c_str());
            return 1;
        }
    }

    SignalWatch signals;
    platform::SdlPlatform platform;
    // A second copy ends at once and touches nothing, not even the ranking table: one copy
    // a login, and one a data folder.
    if (!platform.acquireSingleInstance()) return 0;
    std::string lockProblem;
    switch (platform::takeDataFolderLock(lockProblem)) {
        case platform::LockResult::Taken: break;
        case platform::LockResult::Held: return 0;
        case platform::LockResult::Failed:
            // Unlocked, a second game could save over this one's table: not started.
            std::fprintf(stderr,
                         "daubrix: cannot lock the data folder: %s; so that no two games use it at "
                         "once, the game does not start\n",
                         printableText(lockProblem).c_str());
            return 1;
    }

    std::vector<std::string> messages;
    SettingsStore settings(settingsFilePath());
    RunOptions options;
    options.config = settings.load(messages);
    tell(messages);
    if (commandLine.fullscreen >= 0) options.config.fullscreen = commandLine.fullscreen == 1;
    options.sound = !commandLine.noSound;
    options.music = !commandLine.noMusic;
    if (!commandLine.replay.empty()) {
        options.watch = &replay;
        options.watchName = commandLine.replay;
    }
    if (commandLine.host || !commandLine.join.empty() || !commandLine.watch.empty()) {
        options.online = true;
        options.room.host = commandLine.host;
        options.room.code = commandLine.watch.empty() ? commandLine.join : commandLine.watch;
        options.room.watch = !commandLine.watch.empty();
        options.room.hub = commandLine.hub;
    }

    TraceLog trace;
    const std::string tracePath = platform::fileNamedBy("DAUBRIX_TRACE_FILE");
    bool tracing = !tracePath.empty() && trace.open(tracePath);

    int result;
    // A signal wakes the loop even while it sleeps, paused, until the next event.
    signals.setWake([&platform] { platform.wake(); });
    {
        GameApp app(platform);
        app.setSettingsStore(&settings);
        app.setDefaultHub(commandLine.hub);
        app.setLobbyMaker(makeRoom);
        result = runGame(app, options, tracing ? &trace : nullptr);
        // A watched match that went another way than recorded ends the game with 1.
        if (app.replays().parted()) result = 1;
        if (tracing) trace.end(result, app);
        messages.clear();
        settings.saveWindowSize(app.config().windowWidth, app.config().windowHeight, messages);
        tell(messages);
    }
    signals.setWake(nullptr);
    return result;
}

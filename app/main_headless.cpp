// daubrix-headless: the whole game on the headless backend, driven by a script, reporting
// each frame as a line of JSON.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "app/net_sim_play.h"
#include "match/replay_desk.h"
#include "match/replay_store.h"
#include "app/signal_watch.h"
#include "app/sync_test.h"
#include "app/trace.h"
#include "base/high_score_table.h"
#include "match/match_scene.h"
#include "config/settings_store.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/headless/script_player.h"
#include "platform/png_writer.h"
#include "platform/registry_file.h"
#include "base/printable_text.h"
#include "platform/single_instance.h"
#include "net/hub_address.h"
#include "net/room_code.h"
#ifdef DAUBRIX_HAVE_NET_LINKS
#include "platform/net/hub_links.h"
#endif
#include <thread>

namespace {

// Printed on standard output for --help and on standard error after a bad option. The limits named
// here are checked in parseOptions(), so a change there must be made here too.
const char* const Usage =
    "usage: daubrix-headless [--help] [--frames N] [--seed N] [--input FILE|-] [--shot F:FILE.png]...\n"
    "       [--trace] [--data-dir DIR] [--no-sound-device] [--joystick] [--pads N]\n"
    "       [--fail display|surfaces|palette|input|restore] [--clock-start MS]\n"
    "       [--config FILE] [--nosound] [--nomusic] [--no-soundfont] [--sync-test N]\n"
    "       [--state-hash K]\n"
    "       [--record FILE] [--replay FILE]\n"
    "       daubrix-headless --net-sim SPEC [--seats N] [--frames N] [--seed N] [--record FILE]\n"
    "                        [--pull|--pull-restart GAME:FRAME:SECONDS]... [--watch-from MS]...\n"
    "       daubrix-headless --host|--join CODE [--token T]|--watch CODE [--hub ADDRESS]\n"
    "                        [--seats N] [--frames N] [--seed N] [--input FILE|-] [--record FILE]\n"
    "                        [--drop-at FRAME:SECONDS]\n"
    "  --joystick   pad 1 is plugged in from the start; --pads N: pads 1 to N (at most 8)\n"
    "  --config     reads a settings file as daubrix reads daubrix.conf (without it: the defaults)\n"
    "  --nosound, --nomusic as daubrix's; --no-soundfont leaves the sequencer without one\n"
    "  --sync-test N  after every frame of a match, go back N frames (1 to 8), play them again\n"
    "               without drawing or sound and compare the match's state with the first time;\n"
    "               a difference ends the run with exit code 3, the frame and the part of the\n"
    "               state that differs on standard error\n"
    "  --state-hash K  the trace gives the match's state hash every K frames of a match and at\n"
    "               its last (\"matchFrame\":M,\"stateHash\":\"16 hex digits\")\n"
    "  --record FILE  each match that ends is written to FILE as a replay (the last one stays)\n"
    "  --replay FILE  plays the match recorded in FILE instead of the title screen, as\n"
    "                 daubrix --replay does (the script's P pauses, its Escape ends)\n"
    "  --net-sim SPEC  online play without sockets: a hub and N games (--seats, 2 to 4,\n"
    "               default 4), each a game of its own in this process, play one battle for\n"
    "               --frames frames (default 2000) over a simulated network, each pressing\n"
    "               keys of its own (from --seed); SPEC is delay=MS,jitter=MS,loss=PERCENT,\n"
    "               burst=PERCENT:COUNT,reorder=PERCENT,dup=PERCENT,seed=N (any may be left\n"
    "               out). A JSON line for the network, one per game and one for the result;\n"
    "               exit code 3 unless every game ends in the same state with the same replay\n"
    "               and that replay played offline ends there too. --record FILE writes it.\n"
    "               --pull G:F:S: once game G (0 is the host) has run frame F its link drops\n"
    "               for S seconds, then it comes back to its room by itself; --pull-restart\n"
    "               the same, the game started again with the room's code and its token.\n"
    "               --watch-from MS: a game watches the room from MS milliseconds on. When a\n"
    "               seat changed hands the replay cannot be played offline (the file keeps\n"
    "               no seat changes): then only the games must agree\n"
    "  --host, --join CODE  one game in a room on the hub at --hub (HOST:PORT, default\n"
    "               127.0.0.1:7777, over UDP): it hosts (and starts a battle of --seats\n"
    "               players, default 2, once they are seated) or joins the room CODE, then plays\n"
    "               --frames frames with keys of its own (from --seed, or PLAYER 1's keys, P and\n"
    "               Escape from the --input script, its frames the match's) on the wall clock. The\n"
    "               room's code as {\"room\":\"CODE\"} once known, then the seat, frames, state\n"
    "               hash and rollbacks; exit code 3 if the match stopped or never came.\n"
    "               {\"token\":\"T\"} is the rejoin token: --join CODE --token T brings a game\n"
    "               started again back to its seats, caught up from the hub's log.\n"
    "               --watch CODE watches the room to the end of --frames (no seat).\n"
    "               --drop-at F:S: at frame F the link drops and the game stands still for S\n"
    "               seconds, then comes back to its room by itself\n"
    "input script lines (F: the frame before which the event arrives):\n"
    "  F key NAME down|up|repeat   F tap NAME   F type TEXT   F focus lost|gained   F close\n"
    "  F joy [PAD] X Y BUTTONS     pad PAD (1 to 8, default 1): stick 0..65535 on both axes,\n"
    "                              BUTTONS bits 1 A, 2 B, 4 X, 8 Y, 16 Back, 32 Start,\n"
    "                              64 up, 128 down, 256 left, 512 right (the d-pad)\n"
    "  F plug PAD   F unplug PAD   a pad is plugged in (centred, nothing pressed) or pulled out\n";

// One --shot: the frame is the Driver's count, whose first finished frame is 1.
struct Shot {
    unsigned frame = 0;
    std::string path;
};

// What the command line asked for, filled by parseOptions() and then only read. The Driver keeps a
// reference to it, so it has to outlive the run. limited and seeded tell an option that was given
// from its value: --frames 0 is a limit of no frames, no --frames is no limit.
struct Options {
    bool limited = false;
    unsigned frames = 0;
    bool seeded = false;
    unsigned seed = 0;
    std::string input;
    std::vector<Shot> shots;
    bool trace = false;
    std::string dataDir;
    std::string config;
    std::string record, replay;
    bool noSound = false, noMusic = false;
    bool help = false;
    int syncTest = 0;  // frames to roll back after every frame of a match; 0: no sync test
    unsigned stateHashEvery = 0;          // 0: the trace gives no state hashes
    std::string netSim;                   // --net-sim SPEC
    std::vector<NetSimPlay::Pull> pulls;  // --pull, --pull-restart
    std::vector<uint32_t> watchFrom;      // --watch-from MS
    std::string watch;                    // --watch CODE
    std::string token;                    // --token T (with --join: come back to the seats)
    // The option gives seconds, dropFor holds milliseconds: --drop-at 100:5 becomes 100 and 5000.
    uint32_t dropAt = 0, dropFor = 0;     // --drop-at FRAME:SECONDS
    bool host = false;
    std::string join, hub;  // --join CODE, --hub ADDRESS
    // The default number of seats depends on the mode, 4 in --net-sim and 2 in a room, so a room
    // has to know whether 4 was asked for or is just the default below.
    bool seatsGiven = false;
    unsigned seats = 4;
    platform::HeadlessOptions platform;
};

// Digits are checked by hand because strtoull also takes leading blanks and a sign, and would turn
// -1 into a huge number. errno catches a value too large for the type, max the option's own limit.
// On false out may already hold the refused number, so callers use it only on true.
bool readUnsigned(const char* text, unsigned long long max, unsigned long long& out) {
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    errno = 0;
    out = std::strtoull(text, nullptr, 10);
    return errno == 0 && out <= max;
}

// Reads the words in order and stops at the first bad one, with the reason in error. A second
// --seed or --input replaces the first, while --shot, --pull, --pull-restart and --watch-from add
// to lists. Combinations are not judged here; main() settles which mode wins. The failing returns
// use the comma operator: error is set, then false is returned.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves on to the next word and hands it out. At the end of the line it returns false with
        // out and i untouched, so v stays null. The word may begin with a dash and still counts as
        // the value.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        unsigned long long n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--no-sound-device") {
            o.platform.noSoundDevice = true;
        } else if (arg == "--joystick") {
            // Raises the count to 1 but never lowers it, so --pads 3 --joystick keeps three pads.
            if (o.platform.pads < 1) o.platform.pads = 1;
        } else if (arg == "--pads") {
            if (!value(v) || !readUnsigned(v, 8, n) || n < 1)
                return error = "--pads needs a number from 1 to 8", false;
            o.platform.pads = static_cast<int>(n);
        } else if (arg == "--nosound") {
            o.noSound = true;
        } else if (arg == "--nomusic") {
            o.noMusic = true;
        } else if (arg == "--no-soundfont") {
            o.platform.noSoundFont = true;
        } else if (arg == "--sync-test") {
            if (!value(v) || !readUnsigned(v, SyncTest::MaxRollback, n) || n < 1)
                return error = "--sync-test needs a number of frames from 1 to 8", false;
            o.syncTest = static_cast<int>(n);
        } else if (arg == "--state-hash") {
            if (!value(v) || !readUnsigned(v, 0xFFFFFFFFull, n) || n < 1)
                return error = "--state-hash needs a number of frames", false;
            o.stateHashEvery = static_cast<unsigned>(n);
        } else if (arg == "--net-sim") {
            if (!value(v)) return error = "--net-sim needs a network, e.g. delay=50,loss=2", false;
            o.netSim = v;
            // An empty netSim means the mode was not asked for, so an empty SPEC is replaced by a
            // delay of 0 to keep the mode on.
            if (o.netSim.empty()) o.netSim = "delay=0";
        } else if (arg == "--pull" || arg == "--pull-restart") {
            NetSimPlay::Pull pull;
            if (!value(v) || !parsePull(v, pull, error)) {
                // v tells the two failures apart: set, parsePull() has the reason; null, there was
                // no word to parse.
                error = arg + ": " + (v ? error : "needs GAME:FRAME:SECONDS");
                return false;
            }
            pull.restart = arg == "--pull-restart";
            o.pulls.push_back(pull);
        } else if (arg == "--watch-from") {
            // 3600000 ms is one hour; 0 lets the watcher come at the very start.
            if (!value(v) || !readUnsigned(v, 3600000, n))
                return error = "--watch-from needs the milliseconds the watcher comes at", false;
            if (o.watchFrom.size() >= 8) return error = "--watch-from: 8 watchers at most", false;
            o.watchFrom.push_back(static_cast<uint32_t>(n));
        } else if (arg == "--watch") {
            if (!value(v) || !*v) return error = "--watch needs a room code", false;
            o.watch = v;
        } else if (arg == "--token") {
            if (!value(v) || !*v) return error = "--token needs the room's rejoin token", false;
            o.token = v;
        } else if (arg == "--drop-at") {
            unsigned f = 0, sec = 0;
            char end = 0;
            // The extra %c catches what follows the numbers: 100:5 converts two fields and passes,
            // 100:5x converts three and is refused. At 600 seconds the product below is 600000,
            // well inside 32 bits.
            if (!value(v) || std::sscanf(v, "%u:%u%c", &f, &sec, &end) != 2 || f == 0 || sec == 0 ||
                sec > 600)
                return error = "--drop-at needs FRAME:SECONDS (1 to 600 seconds)", false;
            o.dropAt = f;
            o.dropFor = sec * 1000;
        } else if (arg == "--seats") {
            if (!value(v) || !readUnsigned(v, 4, n) || n < 2)
                return error = "--seats needs a number from 2 to 4", false;
            o.seats = static_cast<unsigned>(n);
            o.seatsGiven = true;
        } else if (arg == "--host") {
            o.host = true;
        } else if (arg == "--join") {
            if (!value(v) || !*v) return error = "--join needs a room code", false;
            o.join = v;
        } else if (arg == "--hub") {
            if (!value(v) || !*v) return error = "--hub needs an address, HOST:PORT", false;
            o.hub = v;
        } else if (arg == "--config") {
            if (!value(v) || !*v) return error = "--config needs a file", false;
            o.config = v;
        } else if (arg == "--record") {
            if (!value(v) || !*v) return error = "--record needs a file", false;
            o.record = v;
        } else if (arg == "--replay") {
            if (!value(v) || !*v) return error = "--replay needs a replay file", false;
            o.replay = v;
        } else if (arg == "--frames") {
            if (!value(v) || !readUnsigned(v, 0xFFFFFFFFull, n))
                return error = "--frames needs a number", false;
            o.limited = true;
            o.frames = static_cast<unsigned>(n);
        } else if (arg == "--seed") {
            if (!value(v) || !readUnsigned(v, 0xFFFFFFFFull, n))
                return error = "--seed needs a number", false;
            o.seeded = true;
            o.seed = static_cast<unsigned>(n);
        } else if (arg == "--clock-start") {
            if (!value(v) || !readUnsigned(v, 0xFFFFFFFFull, n))
                return error = "--clock-start needs a number of milliseconds below 2^32", false;
            o.platform.clockStart = static_cast<uint32_t>(n);
        } else if (arg == "--input") {
            if (!value(v)) return error = "--input needs a file or -", false;
            o.input = v;
        } else if (arg == "--data-dir") {
            if (!value(v) || !*v) return error = "--data-dir needs a folder", false;
            o.dataDir = v;
        } else if (arg == "--fail") {
            if (!value(v) || !platform::parseFailStep(v, o.platform.fail))
                return error = "--fail takes display, surfaces, palette, input or restore", false;
        } else if (arg == "--shot") {
            // Only the first colon splits, so the file name may contain others: 12:a:b.png is
            // frame 12 and the file a:b.png. A missing value becomes an empty text, which has no
            // colon and is refused; an empty frame is refused by readUnsigned().
            std::string s = value(v) ? v : "";
            size_t colon = s.find(':');
            Shot shot;
            if (colon == std::string::npos || colon + 1 == s.size() ||
                !readUnsigned(s.substr(0, colon).c_str(), 0xFFFFFFFFull, n))
                return error = "--shot needs FRAME:FILE.png", false;
            shot.frame = static_cast<unsigned>(n);
            shot.path = s.substr(colon + 1);
            o.shots.push_back(shot);
        } else {
            return error = "unknown option " + arg, false;
        }
    }
    return true;
}

bool readScript(const std::string& name, std::string& text) {
    std::stringstream all;
    // The source stream is tested, not all: inserting an empty buffer sets the fail bit of all,
    // yet an empty script counts as read and gives an empty text.
    if (name == "-") {
        all << std::cin.rdbuf();
        text = all.str();
        return !std::cin.bad();
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

// Reads and parses --input's script, saying on standard error why it cannot.
bool loadScript(const std::string& name, platform::InputScript& script) {
    std::string text, error;
    if (!readScript(name, text)) {
        std::fprintf(stderr, "daubrix-headless: cannot read the input script %s\n", name.c_str());
        return false;
    }
    if (!script.parse(text, error)) {
        std::fprintf(stderr, "daubrix-headless: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Delivers the script at the right moments and reports every frame.
class Driver : public FrameObserver {
public:
    // Platform and options are kept by reference and must outlive the Driver.
    Driver(platform::HeadlessPlatform& platform, const Options& options,
           const std::vector<platform::ScriptEvent>& events)
        : platform_(platform), options_(options), script_(platform.scriptedInput(), events) {
        if (options.syncTest > 0) syncTest_ = std::make_unique<SyncTest>(options.syncTest);
    }

    unsigned framesRun() const { return framesRun_; }
    bool syncFailed() const { return syncFailed_; }

    // The game is about to sleep: a running game gets what is due before its next frame;
    // a paused one gets the next event whatever its frame. A line that tells the window
    // nothing (a pad that is not plugged in moved) is passed over to the one after it, or
    // the game would be taken for one with nothing left to come and closed.
    void waiting(int timeoutMs) {
        // A timeout of 0 or more means the loop is running. After 9 frames it delivers up to frame
        // 10, because a script line's number is the frame it must precede. A negative one means
        // the wait has no end, so the script has to supply what wakes the game.
        if (timeoutMs >= 0) {
            deliverUpTo(framesRun_ + 1);
            return;
        }
        script_.deliverWhilePaused([this] { return platform_.eventsWaiting(); });
    }

    void deliverUpTo(unsigned frame) { script_.deliverUpTo(frame); }

    void frameDone(GameApp& app) override {
        // The count goes up first, so the rest of this function speaks of the frame just finished,
        // the first being 1.
        framesRun_ += 1;
        std::string failure;
        // The check runs before the trace line is built and the shots are written. Only the first
        // difference is reported: syncFailed_ stops later checks, the platform is closed, and
        // main() turns the flag into exit code 3.
        if (syncTest_ && !syncFailed_ && !syncTest_->check(app, framesRun_, failure)) {
            std::fprintf(stderr, "daubrix-headless: sync test: %s\n", failure.c_str());
            syncFailed_ = true;
            platform_.close();
        }
        std::vector<int> sounds = platform_.takeSounds();
        std::vector<std::string> music = platform_.takeMusic();
        if (options_.trace) {
            std::string line = traceFrameLine(app, framesRun_, sounds, music);
            addStateHash(app, line);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        for (const Shot& shot : options_.shots)
            if (shot.frame == framesRun_) writeShot(shot);
        // Equality is enough, since the count rises by one a frame.
        if (options_.limited && framesRun_ == options_.frames) platform_.close();
    }

private:
    // Every K frames of a match and at its last: which frame of the match, its state's hash.
    void addStateHash(GameApp& app, std::string& line) {
        const MatchScene* match = app.sceneAs<MatchScene>();
        // The line must be a finished JSON object, since its closing brace is taken off and put
        // back below.
        if (options_.stateHashEvery == 0 || !match || line.empty() || line.back() != '}') return;
        const uint32_t f = match->framesRun();
        // The same frame number as last time means the match did not move on in this tick, so its
        // hash is not given twice.
        if (f == 0 || f == hashedFrame_) return;
        hashedFrame_ = f;
        // With K at 50, frames 50 and 100 are hashed, and a match that finishes at 130 adds 130.
        if (f % options_.stateHashEvery != 0 && match->phase() != PhaseFinished) return;
        // The longest text needs 57 bytes: 14 for the first label with its comma and colon, up to
        // 10 digits, 14 for the second label with its opening quote, 16 hex digits, a quote, a
        // brace and the ending zero.
        char text[64];
        std::snprintf(text, sizeof text, ",\"matchFrame\":%u,\"stateHash\":\"%016llx\"}",
                      static_cast<unsigned>(f),
                      static_cast<unsigned long long>(match->stateHash()));
        line.pop_back();
        line += text;
    }

    void writeShot(const Shot& shot) {
        // A shot that cannot be written is reported and does not change the exit code.
        const platform::HeadlessFrame& f = platform_.presentedFrame();
        if (!platform::writePng(shot.path, f.pixels.data(), f.width, f.height, f.width,
                                platform_.palette()))
            std::fprintf(stderr, "daubrix-headless: cannot write %s\n", shot.path.c_str());
    }

    platform::HeadlessPlatform& platform_;
    const Options& options_;
    platform::ScriptPlayer script_;
    unsigned framesRun_ = 0;
    std::unique_ptr<SyncTest> syncTest_;
    uint32_t hashedFrame_ = 0;
    bool syncFailed_ = false;
};

// --net-sim: a game per seat and one more for the offline replay, each on a headless
// platform of its own, none with a data folder of the player's.
int playOnlineWithoutSockets(const Options& options) {
    // Returns 2 for a bad SPEC or a pull of a game that is not there, 1 when a game does not
    // start, and otherwise what playNetSim() decides.
    NetSimPlay play;
    std::string error;
    if (!net::parseNetSimSpec(options.netSim, play.network, error)) {
        std::fprintf(stderr, "daubrix-headless: --net-sim: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    play.seats = static_cast<int>(options.seats);
    if (options.limited) play.frames = options.frames;
    // Without --seed the run still has a fixed seed, 1, so the games press the same keys from run
    // to run.
    play.seed = options.seeded ? options.seed : 1;
    play.record = options.record;
    play.pulls = options.pulls;
    play.watchFromMs = options.watchFrom;
    // Games count from 0 and --pull can name seated ones only: with --seats 2, games 0 and 1 can
    // be pulled and 2 is refused, even if a watcher is there.
    for (const NetSimPlay::Pull& pull : play.pulls)
        if (pull.game >= play.seats) {
            std::fprintf(stderr, "daubrix-headless: --pull: there is no game %d of %d\n", pull.game,
                         play.seats);
            return 2;
        }
    play.clockUs = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    if (!options.dataDir.empty()) platform::setRegistryDirectory(options.dataDir);
    // Declared before apps, so destroyed after them: each GameApp keeps a reference to its
    // platform and uses it in its destructor. unique_ptr keeps the objects in place while the
    // vectors grow, which those references and the pointers in games rely on.
    std::vector<std::unique_ptr<platform::HeadlessPlatform>> platforms;
    std::vector<std::unique_ptr<GameApp>> apps;
    std::vector<GameApp*> games;
    // One set of options for all the games, seed included; music is off whatever the options say.
    RunOptions run;
    run.seeded = true;
    run.seed = play.seed;
    run.sound = !options.noSound;
    run.music = false;
    const int everyone = play.seats + static_cast<int>(play.watchFromMs.size());
    // The <= makes one game more than everyone, for the offline replay: 4 seats and 1 watcher give
    // 6 games.
    for (int i = 0; i <= everyone; ++i) {
        platforms.push_back(std::make_unique<platform::HeadlessPlatform>(options.platform));
        apps.push_back(std::make_unique<GameApp>(*platforms.back()));
        if (!startUp(*apps.back(), run)) return 1;
        games.push_back(apps.back().get());
    }
    std::string report;
    // Each game has a clock of its own, moved by its frame length before the tick, so a game's
    // time passes without real waiting.
    const auto frame = [&](size_t i) {
        platforms[i]->advanceClock(static_cast<uint32_t>(apps[i]->loop().frameInterval));
        frameTick(*apps[i]);
    };
    const int result = playNetSim(games, frame, play, report);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    for (auto& app : apps) shutDown(*app, nullptr);
    return result;
}

// --host / --join: one game in a room on a real hub, on the wall clock.
int playInARoom(const Options& options) {
    // Turns the options into a HubPlay, checking the texts before a game is made; such a refusal
    // returns 2, a game that does not start 1, and otherwise the result is playOverHub()'s.
    HubPlay play;
    play.host = options.host;
    play.watch = !options.watch.empty();
    // --watch comes first when both codes are given. A host has no code yet, so an empty one is
    // not an error here.
    const std::string& code = play.watch ? options.watch : options.join;
    if (!code.empty() && !net::parseRoomCode(code, play.code)) {
        std::fprintf(stderr, "daubrix-headless: %s: \"%s\" is no room code (ABCD-EFGH)\n",
                     play.watch ? "--watch" : "--join", printableText(code).c_str());
        return 2;
    }
    if (!options.token.empty()) {
        unsigned long long token = 0;
        char end = 0;
        // Up to 16 hex digits fill the 64 bits; the %c catches what comes after them, so a 17th
        // digit or a stray letter is refused. Zero is refused as well.
        if (std::sscanf(options.token.c_str(), "%16llx%c", &token, &end) != 1 || token == 0) {
            std::fprintf(stderr, "daubrix-headless: --token: \"%s\" is no rejoin token\n",
                         printableText(options.token).c_str());
            return 2;
        }
        play.token = token;
    }
    play.dropAt = options.dropAt;
    play.dropForMs = options.dropFor;
    net::HubAddress address;
    if (!options.hub.empty() && !net::parseHubAddress(options.hub, address)) {
        std::fprintf(stderr, "daubrix-headless: --hub: \"%s\" is no address (HOST:PORT)\n",
                     printableText(options.hub).c_str());
        return 2;
    }
    // options.seats is 4 unless set, so it counts only when --seats was given; a room otherwise
    // has 2.
    play.seats = options.seatsGiven ? static_cast<int>(options.seats) : 2;
    if (options.limited) play.frames = options.frames;
    play.seed = options.seeded ? options.seed : 1;
    play.record = options.record;
    // --input: the seat's keys from a script, its frames counted in the match's frames.
    std::vector<ScriptKey> changes;
    if (!options.input.empty()) {
        platform::InputScript script;
        if (!loadScript(options.input, script)) return 2;
        for (const platform::ScriptEvent& e : script.events()) {
            // A repeat changes nothing for a key already down, so it is passed over. Other events
            // than key down and key up are refused, because ScriptedKeys is given key changes
            // alone.
            if (e.action == platform::ScriptAction::KeyRepeat) continue;
            if (e.action != platform::ScriptAction::KeyDown &&
                e.action != platform::ScriptAction::KeyUp) {
                std::fprintf(stderr,
                             "daubrix-headless: %s: in a room the script has key and tap lines "
                             "only\n",
                             options.input.c_str());
                return 2;
            }
            changes.push_back({e.frame, e.key, e.action == platform::ScriptAction::KeyDown});
        }
    }
#ifdef DAUBRIX_HAVE_NET_LINKS
    // address is captured by reference, which holds because it lives until after playOverHub()
    // returns.
    const auto openLink = [&] { return platform_net::openUdpHubLink(address); };
    // Has to come before the GameApp, whose constructor already loads the ranking table.
    if (!options.dataDir.empty()) platform::setRegistryDirectory(options.dataDir);
    platform::HeadlessPlatform platform(options.platform);
    GameApp app(platform);
    RunOptions run;
    run.seeded = true;
    run.seed = play.seed;
    run.sound = false;
    run.music = false;
    if (!startUp(app, run)) return 1;
    std::unique_ptr<ScriptedKeys> scripted;
    if (!options.input.empty()) {
        // Made after startUp(), so that it gets player 1's keys as the started game has them.
        // changes is moved from and must not be read again. The lambda below refers to scripted,
        // which has to live until playOverHub() returns.
        scripted = std::make_unique<ScriptedKeys>(std::move(changes), app.config().keys[0],
                                                  platform::scriptKeyCode("P"),
                                                  platform::scriptKeyCode("ESCAPE"));
        play.keys = [&](uint32_t f) { return scripted->at(f); };
    }
    const auto frame = [&] {
        // The headless clock moves by frame lengths, while now() and sleep() below use real time:
        // the hub lives by the wall clock, the game by its frames.
        platform.advanceClock(static_cast<uint32_t>(app.loop().frameInterval));
        frameTick(app);
    };
    const auto start = std::chrono::steady_clock::now();
    const auto now = [&] {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
    };
    const auto sleep = [](uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    const auto say = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        // Flushed each time, so that a program reading the output gets the room's code while the
        // room is still waiting for players.
        std::fflush(stdout);
    };
    const int result = playOverHub(app, frame, openLink, play, now, sleep, say);
    shutDown(app, nullptr);
    return result;
#else
    (void)address;
    std::fprintf(stderr, "daubrix-headless: this build has no links to a hub\n");
    return 2;
#endif
}

}  // namespace

// Chooses the mode and runs it. --net-sim comes before a room, a room before the offline game, and
// each of the first two returns its own exit code. Offline, 2 means bad options or a bad script, 1
// a replay or lock that failed, 3 a sync test difference; a second game on the same data folder
// ends with 0.
int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    // Under node (the WebAssembly build, to compare matches) the end signals are node's.
    SignalWatch signals;
#endif
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "daubrix-headless: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    if (options.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (!options.netSim.empty()) return playOnlineWithoutSockets(options);
    if (options.host || !options.join.empty() || !options.watch.empty())
        return playInARoom(options);
    // A replay that cannot be played is refused before anything of the game starts.
    Replay replay;
    if (!options.replay.empty()) {
        std::string problem;
        if (!loadReplayFile(options.replay, replay, problem)) {
            std::fprintf(stderr, "daubrix-headless: %s\n", printableText(problem).c_str());
            return 1;
        }
    }
    platform::InputScript script;
    if (!options.input.empty()) {
        if (!loadScript(options.input, script)) return 2;
        // Without a pad the game never reads one: a joy line would test nothing.
        bool anyPad = options.platform.pads > 0, joyLines = false;
        // A plug line counts wherever it stands in the script, even after the joy line.
        for (const platform::ScriptEvent& e : script.events()) {
            anyPad = anyPad || e.action == platform::ScriptAction::PadPlug;
            joyLines = joyLines || e.action == platform::ScriptAction::Joystick;
        }
        if (joyLines && !anyPad) {
            std::fprintf(stderr,
                         "daubrix-headless: %s: joy lines need --joystick, --pads or a plug line\n",
                         options.input.c_str());
            return 2;
        }
    }
    // Must come before the lock and the GameApp: the lock is for the data folder, and the
    // constructor loads the table kept there.
    if (!options.dataDir.empty()) platform::setRegistryDirectory(options.dataDir);

    platform::HeadlessPlatform platform(options.platform);
    // Runs side by side are fine, but one data folder has one game, as in the real one.
    if (!platform.acquireSingleInstance()) return 0;
    std::string lockProblem;
    switch (platform::takeDataFolderLock(lockProblem)) {
        case platform::LockResult::Taken: break;
        // Ends quietly with 0, the same as when the instance check above fails.
        case platform::LockResult::Held: return 0;
        case platform::LockResult::Failed:
            // Unlocked, a second game could save over this one's table: not started.
            std::fprintf(
                stderr,
                "daubrix-headless: cannot lock the data folder: %s; so that no two games use it at "
                "once, the game does not start\n",
                printableText(lockProblem).c_str());
            return 1;
    }
    Driver driver(platform, options, script.events());
    platform.setWaitHook([&driver](int timeoutMs) { driver.waiting(timeoutMs); });
    // What is due before frame 1 is there before the loop starts: with a late clock start
    // frame 1 runs before the game first waits.
    driver.deliverUpTo(1);
    // The Driver compares after counting, so its first look is at 1; a limit of 0 has to close the
    // platform here, before the loop.
    if (options.limited && options.frames == 0) platform.close();

    RunOptions run;
    if (!options.replay.empty()) {
        run.watch = &replay;
        run.watchName = options.replay;
    }
    run.seeded = options.seeded;
    run.seed = options.seed;
    run.sound = !options.noSound;
    run.music = !options.noMusic;
    // With a settings file the options screen writes its changes there, as daubrix does.
    std::unique_ptr<SettingsStore> settings;
    // Without --config settings stays null, run.config keeps its defaults, and the app has no
    // store to write to. The app does not own the store, so it is declared outside the block
    // below.
    if (!options.config.empty()) {
        std::vector<std::string> messages;
        settings = std::make_unique<SettingsStore>(options.config);
        run.config = settings->load(messages);
        for (const std::string& m : messages)
            std::fprintf(stderr, "daubrix-headless: %s\n", m.c_str());
    }

    int result;
    // Filled inside the block and printed after it: the app's destructor saves the ranking table
    // at the closing brace, so whatever that reports comes before the trace's last line.
    std::string last;
    {
        GameApp app(platform);
        app.setSettingsStore(settings.get());
        app.replays().setRecordFile(options.record);
        result = runGame(app, run, &driver);
        const ReplayDesk& replays = app.replays();
        // A watched match that went another way than recorded is a failed run.
        if (replays.parted()) result = 1;
        // The destructor saves the table as it is now.
        last = traceLastLine(result, driver.framesRun(), app.highScores());
        // Only a watched run gets the replay part. It goes in before the line's last character,
        // its closing brace: {"a":1} grows to {"a":1,"replay":{"parted":0,"endHash":null}}.
        if (replays.watching()) {
            // null without quotes means the replay did not reach its end; otherwise 16 hex digits
            // in quotes take its place, 19 bytes with the ending zero.
            char hash[40] = "null";
            if (replays.reachedEnd())
                std::snprintf(hash, sizeof hash, "\"%016llx\"",
                              static_cast<unsigned long long>(replays.endHash()));
            last.insert(last.size() - 1, std::string(",\"replay\":{\"parted\":") +
                                             (replays.parted() ? "1" : "0") +
                                             ",\"endHash\":" + hash + "}");
        }
    }
    if (options.trace) std::printf("%s\n", last.c_str());
    std::fflush(stdout);
    // The sync test's 3 wins over the game's own result, even over the 1 of a parted replay.
    return driver.syncFailed() ? 3 : result;
}

/*
 * Plays online matches with no player at the keys, either as a whole room in one process
 * (playNetSim) or as one game talking to a hub (playOverHub). Both make the match with
 * startBattle, start its random numbers with startFrom, and only then wrap it for a rollback
 * session. Input comes from Player or a key callback, and after a session frame the confirmed
 * frames are drained into a ReplayWriter, so guessed input never reaches the file. At the end they
 * report JSON lines and return 0, 1 or 3; playNetSim also compares state hashes and replay files
 * and plays the first file offline.
 */
#include "app/net_sim_play.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/game_app.h"
#include "app/online_play.h"
#include "match/frame_input.h"
#include "match/match_scene.h"
#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "menus/match_settings.h"
#include "net/match_target.h"
#include "net/client_session.h"
#include "net/droppable_link.h"
#include "net/room_code.h"
#include "net/sim_room.h"
#include "net/rollback_session.h"
#include "platform/file_store.h"

#ifndef DAUBRIX_VERSION
#define DAUBRIX_VERSION "unknown"
#endif

namespace {

// Scrambles 64 bits by an addition, then xor-shifts and odd multiplications, each of which can be
// undone, so different inputs never collide. The addition keeps 0 from mapping to itself. Unsigned
// wraparound makes the result the same on every platform.
uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A player who holds a key (or none, or both) for 1 to 32 frames, then another.
class Player {
public:
    // The seat fills the low 8 bits under the seed: seed 1, seat 2 gives 258. Widening before the
    // shift keeps the seed's top bits.
    Player(unsigned seed, int seat) : state_(mix(uint64_t(seed) << 8 | unsigned(seat))) {}
    net::SeatInput next() {
        // The first call lands here too, since left_ starts at 0. Bits 0 and 1 choose the keys and
        // bits 8 to 12 the length: a state ending in 0x2105 gives keys 1 and 0x21 % 32 + 1 = 2
        // frames.
        if (left_ == 0) {
            state_ = mix(state_);
            keys_ = static_cast<uint8_t>(state_ & 3);
            left_ = 1 + static_cast<int>((state_ >> 8) % 32);
        }
        // The frame that drew the keys counts as the first of the hold.
        left_ -= 1;
        net::SeatInput in;
        in.turns = keys_;
        return in;
    }

private:
    uint64_t state_;
    uint8_t keys_ = 0;
    int left_ = 0;
};

// The match the settings say, made as the game makes it after its setup screen.
MatchScene* startBattle(GameApp& app, const std::function<void()>& frame,
                        const ReplaySettings& settings) {
    // The settings go in before the frame that builds the match. The match stays owned by the app,
    // and callers test the result for null.
    applyReplaySettings(app.settings(), settings);
    app.setSceneId(SceneMatchStart);
    frame();  // makes the match; its first frame is the session's
    return app.sceneAs<MatchScene>();
}

// False when the recorded start cannot be used; the match's random source is then left as it was.
bool startFrom(MatchScene& match, const ReplayStart& start) { return startMatchFrom(match, start); }

// A battle to two wins of `seats` players, the others' brushes off the canvas.
ReplaySettings battleOf(int seats) {
    ReplaySettings settings;
    settings.battleMode = 1;
    settings.singleBattle = 1;
    settings.winsNeeded = 2;
    // With 2 seats the kinds are HUMAN, HUMAN, DISABLED, DISABLED. Seats fill from 0 up, so seat
    // numbers and game indexes line up in playNetSim.
    for (int i = 0; i < 4; ++i)
        settings.kinds[i] = static_cast<uint8_t>(i < seats ? HUMAN : DISABLED);
    return settings;
}

// Bit s stands for seat s, so 0b0110 gives 1. A mask with none of the low four bits set gives -1,
// which the reports print as it is.
int lowestSeat(uint8_t seats) {
    for (int s = 0; s < 4; ++s)
        if (seats & (1u << s)) return s;
    return -1;
}

// Zero-padded to 16 digits, so 255 becomes 00000000000000ff; with the terminator that takes 17 of
// the 20 bytes. The cast matches %llx wherever uint64_t is another type.
std::string hex(uint64_t h) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// What one game needs during a run, for seats and watchers alike. The match is borrowed from its
// GameApp; target and replay stay null until makeMatch has succeeded for that game.
struct Seat {
    MatchScene* match = nullptr;
    std::unique_ptr<net::MatchTarget> target;
    std::unique_ptr<ReplayWriter> replay;
    std::unique_ptr<Player> player;
};

}  // namespace

bool parsePull(const std::string& text, NetSimPlay::Pull& out, std::string& error) {
    unsigned game = 0, frame = 0, seconds = 0;
    char end = 0;
    // The trailing %c is there to fail: "1:300:5" converts 3 fields, "1:300:5x" converts 4 and
    // "1:300" only 2, so just the exact shape passes.
    if (std::sscanf(text.c_str(), "%u:%u:%u%c", &game, &frame, &seconds, &end) != 3 || game > 3 ||
        frame == 0 || seconds == 0 || seconds > 600) {
        error = "\"" + text +
                "\" is not GAME:FRAME:SECONDS (a game 0 to 3, a frame from 1, 1 to 600 seconds)";
        return false;
    }
    // Written only after the checks, so a refused text leaves `out` untouched. `restart` is not
    // part of the text and keeps the caller's value; 600 seconds becomes 600000 ms.
    out.game = static_cast<int>(game);
    out.atFrame = frame;
    out.awayMs = seconds * 1000;
    return true;
}

// Sets up the room and its callbacks, lets playTo run the match, then gathers hashes and files
// game by game before the offline check. Bad arguments return 1 before anything runs; a game
// without a match returns 3 with the report cut short there.
int playNetSim(const std::vector<GameApp*>& games, const std::function<void(size_t)>& frame,
               const NetSimPlay& play, std::string& report) {
    // Indexes follow from this: seats first, then watchers, and the game at index `everyone` is
    // kept for the offline replay. Two seats and one watcher therefore need four games.
    const int seats = std::max(2, std::min(4, play.seats));
    const int watchers = static_cast<int>(play.watchFromMs.size());
    const int everyone = seats + watchers;
    if (games.size() < static_cast<size_t>(everyone) + 1) return 1;
    // Only seats can be pulled: with 2 seats, a pull of game 2 is refused even though parsePull
    // accepts it.
    for (const NetSimPlay::Pull& pull : play.pulls)
        if (pull.game >= seats) return 1;
    // Sized once and never resized, because the callbacks below hold references into it while the
    // room runs.
    std::vector<Seat> seat(static_cast<size_t>(everyone));
    for (int i = 0; i < everyone; ++i)
        seat[static_cast<size_t>(i)].player = std::make_unique<Player>(play.seed, i);
    // The callback can only answer null to the room, so this flag carries the failure to the final
    // result.
    bool unmade = false;
    // Each game makes the match the hub started, from the hub's seed and the host's settings.
    const auto makeMatch = [&](int i, const net::MatchStart& start) -> net::RollbackTarget* {
        Seat& s = seat[static_cast<size_t>(i)];
        s.match = startBattle(
            *games[static_cast<size_t>(i)], [&] { frame(static_cast<size_t>(i)); }, start.settings);
        if (s.match == nullptr || !startFrom(*s.match, start.start)) {
            unmade = true;
            return nullptr;
        }
        // The room gets a bare pointer while Seat keeps ownership. Should a game make its match
        // again, target and replay are replaced together, so the new file begins at the match's
        // start.
        s.target = std::make_unique<net::MatchTarget>(*s.match);
        s.replay = std::make_unique<ReplayWriter>(DAUBRIX_VERSION, start.start, start.settings,
                                                  SimulationVersion);
        return s.target.get();
    };
    // The frame number is ignored: a player moves on by one step per call, whichever frame is
    // asked for.
    const auto keys = [&](int i, uint32_t) { return seat[static_cast<size_t>(i)].player->next(); };
    // When each game that came back had caught up (ms after it came back).
    std::vector<uint32_t> caughtUpMs(static_cast<size_t>(everyone), 0);
    // Declared ahead of afterFrame, which reads the room through this pointer, while the room
    // needs afterFrame to be built. Coming after `seat`, it is also destroyed first, while the
    // targets still exist.
    std::unique_ptr<net::SimRoom> roomPtr;
    const auto afterFrame = [&](int i, net::RollbackSession& session) {
        Seat& s = seat[static_cast<size_t>(i)];
        // Taken and thrown away, as nothing is played aloud here.
        s.target->takeShownSounds();
        net::RollbackSession::ConfirmedFrame f;
        // Drained until empty, so the replay gets confirmed frames in order. addFrame returns true
        // for the frames whose hash the file should hold.
        while (session.takeConfirmedFrame(f))
            if (s.replay->addFrame(f.input)) s.replay->addHash(f.hash);
        // Caught up: level with the furthest of the others, give or take the frames a game
        // may run ahead on its guesses.
        const uint32_t back = i < seats ? roomPtr->backAtMs(i) : 0;
        // 0 serves as "never came back" in `back` and as "not yet noted" in caughtUpMs, so the
        // time is noted once.
        if (back != 0 && caughtUpMs[static_cast<size_t>(i)] == 0 && session.frame() > 0 &&
            !session.catchingUp()) {
            uint32_t furthest = 0;
            for (int j = 0; j < seats; ++j)
                if (j != i && roomPtr->hasGame(j) && roomPtr->game(j).session())
                    furthest = std::max(furthest, roomPtr->game(j).session()->frame());
            // If maxAhead is 8 and the furthest other seat is at frame 100, frame 91 counts as
            // level (91 + 1 + 8 = 100) and frame 90 does not. With no other session, furthest is 0
            // and the test passes.
            if (session.frame() + 1 + static_cast<uint32_t>(session.setup().maxAhead) >= furthest)
                caughtUpMs[static_cast<size_t>(i)] = roomPtr->now() - back;
        }
    };
    roomPtr = std::make_unique<net::SimRoom>(play.network, seats, battleOf(seats), makeMatch, keys,
                                             afterFrame);
    net::SimRoom& room = *roomPtr;
    // Pulls, watchers and the clock are handed over before playTo, which runs the whole match in
    // one call.
    for (const NetSimPlay::Pull& pull : play.pulls)
        room.pull(pull.game, pull.atFrame, pull.awayMs, pull.restart);
    for (uint32_t at : play.watchFromMs) room.addWatcher(at);
    if (play.clockUs) room.setClock(play.clockUs);
    uint32_t away = 0;
    for (const NetSimPlay::Pull& pull : play.pulls) away += pull.awayMs;
    // The time allowed grows with the frames and the time spent away: 2000 frames without pulls
    // give 640000 + 60000 = 700000. `unmade` must be read after playTo, because makeMatch sets it
    // during the run.
    const bool done = room.playTo(play.frames, play.frames * 40 * 8 + 60000 + away) && !unmade;
    bool stopped = false, handedOver = false;
    for (int i = 0; i < everyone; ++i) {
        const net::RollbackSession* s = room.hasGame(i) ? room.game(i).session() : nullptr;
        // A game without a session counts as stopped; testing that first also keeps the status
        // call off a null pointer.
        stopped = stopped || !s || s->status() == net::RollbackSession::Status::Stopped;
        // One seat change seen by one session is enough, and it later switches the offline check
        // off.
        for (int k = 0; s && k < net::MaxSeats; ++k)
            handedOver = handedOver || !s->steerChanges(k).empty();
    }
    const net::NetSim& network = room.network();
    const uint32_t now = room.now();
    const int delay = room.game(0).session() ? room.game(0).session()->setup().inputDelay : 0;

    const net::NetSimStats& n = network.stats();
    char line[512];
    std::snprintf(
        line, sizeof line,
        "{\"netSim\":{\"through\":\"hub\",\"seats\":%d,\"frames\":%u,\"inputDelay\":%d,\"ms\":%u,\"sent\":%llu,"
        "\"lost\":%llu,\"duplicated\":%llu,\"reordered\":%llu}}\n",
        seats, play.frames, delay, now, static_cast<unsigned long long>(n.sent),
        static_cast<unsigned long long>(n.lost), static_cast<unsigned long long>(n.duplicated),
        static_cast<unsigned long long>(n.reordered));
    report += line;
    // Starts from how the run went and can only turn false from here on.
    bool agree = done && !stopped;
    std::vector<std::string> files;
    for (int i = 0; i < everyone; ++i) {
        Seat& s = seat[static_cast<size_t>(i)];
        // Guards the dereferences below. Since game 0 passes here first, seat[0].target is sure to
        // exist when later games are compared with it.
        if (!room.hasGame(i) || !room.game(i).session() || !s.target) {
            report += "{\"game\":" + std::to_string(i) + ",\"noMatch\":\"" +
                      (room.hasGame(i) ? room.game(i).message() : std::string()) + "\"}\n";
            return 3;
        }
        net::ClientSession& client = room.game(i);
        const net::RollbackSession& session = *client.session();
        const net::SessionStats& st = session.stats();
        const uint64_t hash = s.target->stateHash();
        // Added in game order, so files[i] is game i's replay, closed with the hash of its last
        // state.
        files.push_back(s.replay->finish(hash));
        // The last two %s make one optional field: both are empty, or together they give
        // ,"stopped":"message". The temporary strings live until the call returns. The mean is
        // 0.00 without rollbacks; 10 frames replayed over 4 rollbacks print 2.50.
        std::snprintf(
            line, sizeof line,
            "{\"game\":%d,\"seat\":%d,\"frame\":%u,\"stateHash\":\"%s\",\"rollbacks\":%u,\"framesReplayed\":%u,"
            "\"meanRollback\":%.2f,\"longestRollback\":%u,\"stalls\":%u,\"stalledTicks\":%u,"
            "\"hashesCompared\":%u,\"slowestFrameUs\":%llu,\"replayBytes\":%zu,\"watching\":%s,"
            "\"cameBack\":%s,\"caughtUpMs\":%u%s%s}\n",
            i, lowestSeat(client.localSeats()), session.frame(), hex(hash).c_str(), st.rollbacks,
            st.framesReplayed, st.rollbacks ? double(st.framesReplayed) / st.rollbacks : 0.0,
            st.longestRollback, st.stalls, st.stalledTicks, st.hashesCompared,
            static_cast<unsigned long long>(room.slowestFrameUs(i)), files.back().size(),
            client.watching() ? "true" : "false",
            i < seats && room.backAtMs(i) != 0 ? "true" : "false",
            caughtUpMs[static_cast<size_t>(i)],
            session.stopMessage().empty() ? "" : ",\"stopped\":\"",
            session.stopMessage().empty() ? "" : (session.stopMessage() + "\"").c_str());
        report += line;
        // Comparing with game 0 alone is enough, as equality with it makes the others equal to one
        // another.
        agree = agree && hash == seat[0].target->stateHash();
    }
    // The first file must hold something, or a set of empty files would pass as identical.
    const bool sameFiles =
        !files[0].empty() && std::all_of(files.begin(), files.end(),
                                         [&](const std::string& f) { return f == files[0]; });

    // The first seat's replay, read back and played offline from its own start.
    uint64_t offline = 0;
    Replay replay;
    ReplayRefusal refusal;
    bool offlineAgrees = false;
    // A file that does not decode leaves offlineAgrees false and the hash 0, which fails the run
    // below unless a seat changed hands.
    if (!handedOver && decodeReplay(files[0], replay, refusal, SimulationVersion)) {
        GameApp& game = *games[static_cast<size_t>(everyone)];
        // Settings and start both come from the decoded file rather than from `play`, so this
        // tests that the file alone can rebuild the match.
        MatchScene* match = startBattle(
            game, [&] { frame(static_cast<size_t>(everyone)); }, replay.settings);
        if (match && startFrom(*match, replay.start)) {
            ReplayPlayback playback(replay);
            offlineAgrees = true;
            while (!playback.finished()) {
                match->simulate(playback.next());
                // A mismatch does not end the loop: the match plays on, so the report still shows
                // the hash it finished with.
                if (playback.hashDue() && !playback.checkHash(match->stateHash(), refusal))
                    offlineAgrees = false;
            }
            offline = match->stateHash();
            offlineAgrees = offlineAgrees && offline == replay.finalHash;
        }
    }
    // With a seat handed over, the offline result is left out of the verdict. Otherwise the
    // offline hash must match both the file's final hash and game 0's live state.
    if (handedOver)
        agree = agree && sameFiles;
    else
        agree = agree && sameFiles && offlineAgrees && offline == seat[0].target->stateHash();
    std::snprintf(line, sizeof line,
                  "{\"offlineHash\":\"%s\",\"offlineChecked\":%s,\"replaysIdentical\":%s,"
                  "\"agree\":%s}\n",
                  hex(offline).c_str(), handedOver ? "false" : "true", sameFiles ? "true" : "false",
                  agree ? "true" : "false");
    report += line;
    std::string error;
    // The file is written even when the games disagree, and a failed write returns 1 in place of
    // the verdict.
    if (!play.record.empty() && !platform::replaceFile(play.record, files[0], error)) {
        report += "{\"recordFailed\":\"" + error + "\"}\n";
        return 1;
    }
    return agree ? 0 : 3;
}

ScriptedKeys::ScriptedKeys(std::vector<ScriptKey> changes, TurnKeys turns, int pauseKey,
                           int leaveKey)
    : changes_(std::move(changes)), turns_(std::move(turns)), pauseKey_(pauseKey),
      leaveKey_(leaveKey) {}

// Walks the changes forward once, keeping the keys that are down in held_ between calls. Turns are
// read from that set and last as long as the key; commands are raised only by the change that
// presses the key.
net::SeatInput ScriptedKeys::at(uint32_t frame) {
    // A stalled frame is asked again: its presses stay its own until a later frame is asked.
    if (frame == askedFrame_) return asked_;
    net::SeatInput in;
    // Takes in changes of skipped frames as well: after frame 4, asking for frame 8 applies
    // changes at 5 and 7 together. A pause key pressed and released in between still asks for its
    // pause.
    for (; next_ < changes_.size() && changes_[next_].frame <= frame; ++next_) {
        const ScriptKey& c = changes_[next_];
        const auto it = std::find(held_.begin(), held_.end(), c.key);
        // A second press of a held key changes nothing, so it cannot ask for another pause; a
        // release of a key that is not held is ignored.
        if (c.down && it == held_.end()) {
            held_.push_back(c.key);
            if (c.key == pauseKey_) in.commands |= FrameInput::Pause;
            if (c.key == leaveKey_) in.commands |= FrameInput::Leave;
        } else if (!c.down && it != held_.end()) {
            held_.erase(it);
        }
    }
    const auto anyHeld = [&](const KeyList& codes) {
        return std::any_of(codes.begin(), codes.end(), [&](int code) {
            return std::find(held_.begin(), held_.end(), code) != held_.end();
        });
    };
    // A turn may have several keys, and one held is enough. Left and right are tested apart, so
    // both bits can be set.
    if (anyHeld(turns_.left)) in.turns |= net::SeatInput::Left;
    if (anyHeld(turns_.right)) in.turns |= net::SeatInput::Right;
    askedFrame_ = frame;
    asked_ = in;
    return in;
}

// Runs a timed loop in which one tick services the client, moves the lobby along, makes the match
// when it is due and plays a session frame. The outcome is worked out after the loop from the
// session's own state, whichever exit was taken.
int playOverHub(GameApp& game, const std::function<void()>& frame,
                const std::function<std::unique_ptr<net::HubLink>()>& openLink, const HubPlay& play,
                const std::function<uint32_t()>& nowMs,
                const std::function<void(uint32_t)>& sleepMs,
                const std::function<void(const std::string&)>& say) {
    net::ClientSession::Setup setup;
    // Later lines win: a token beats watch, and watch beats host or join. This matters because
    // `host` is true by default.
    setup.role = play.host ? net::Hello::Host : net::Hello::Join;
    if (play.watch) setup.role = net::Hello::Watch;
    if (play.token != 0) setup.role = net::Hello::Rejoin;
    setup.roomCode = play.code;
    setup.rejoinToken = play.token;
    setup.names = {play.host ? "HOST" : "GUEST"};
    // Every link the game has goes through one that can be dropped (--drop-at).
    net::DroppableLink* current = nullptr;
    // The client owns the link; `current` only points at the newest one, so a drop hits the link
    // in use after a relink too.
    const auto link = [&]() -> std::unique_ptr<net::HubLink> {
        auto made = std::make_unique<net::DroppableLink>(openLink());
        current = made.get();
        return made;
    };
    net::ClientSession client(link(), setup);
    client.setRelink(link);
    bool dropped = false, toldToken = false;
    // Host and guest given the same seed still press different keys.
    Player player(play.seed, play.host ? 0 : 1);
    std::unique_ptr<net::MatchTarget> target;
    std::unique_ptr<ReplayWriter> replay;
    MatchScene* match = nullptr;
    bool toldCode = false, started = false;
    const uint32_t begin = nowMs();
    uint32_t next = begin;
    while (nowMs() - begin < play.limitMs) {
        const uint32_t now = nowMs();
        // `next` moves by tick lengths, not from the current time, so a late loop catches up
        // without sleeping: at 1090 with 40 ms ticks, those due at 1000, 1040 and 1080 run back to
        // back.
        if (now < next) {
            sleepMs(next - now);
            continue;
        }
        client.service(now);
        if (!toldCode && !client.roomCode().empty()) {
            say("{\"room\":\"" + client.roomCode() + "\"}\n");
            toldCode = true;
        }
        if (!toldToken && client.rejoinToken() != 0) {
            say("{\"token\":\"" + hex(client.rejoinToken()) + "\"}\n");
            toldToken = true;
        }
        if (client.phase() == net::OnlineLobby::Phase::Failed) break;
        // `started` keeps the host from asking again on the ticks before the match arrives.
        if (play.host && !started && client.phase() == net::OnlineLobby::Phase::InRoom &&
            client.roundTripKnown()) {
            int seated = 0;
            // Seats that are not Empty add 1, the host's own among them, so a two-seat battle
            // waits for one guest.
            for (const net::SeatView& seat : client.seats())
                seated += seat.kind != net::SeatKind::Empty;
            if (seated >= play.seats) {
                client.startMatch(battleOf(play.seats));
                started = true;
            }
        }
        if (client.matchWaiting()) {
            const net::MatchStart& start = client.matchStart();
            match = startBattle(game, frame, start.settings);
            if (!match || !startFrom(*match, start.start)) break;
            // Target and replay must exist before beginMatch: once there is a session, the code
            // below uses both without a null test.
            target = std::make_unique<net::MatchTarget>(*match);
            replay = std::make_unique<ReplayWriter>(DAUBRIX_VERSION, start.start, start.settings,
                                                    SimulationVersion);
            client.beginMatch(*target);
        }
        net::RollbackSession* session = client.session();
        uint32_t length = net::RollbackSession::FrameMs;
        if (session) {
            // Asks for the input of the frame about to run: at frame 1999 of 2000 that is
            // keys(2000). Seats played elsewhere keep an empty input.
            if (session->frame() < play.frames) {
                net::SeatInput local[net::MaxSeats];
                for (int s = 0; s < net::MaxSeats; ++s)
                    if (client.localSeats() & (1u << s))
                        local[s] = play.keys ? play.keys(session->frame() + 1) : player.next();
                client.frame(local);
            } else {
                // Past the last frame no new input is given, but the session is still driven so
                // that late input can confirm the final frames.
                client.catchUp();
            }
            target->takeShownSounds();
            net::RollbackSession::ConfirmedFrame f;
            while (session->takeConfirmedFrame(f))
                if (replay->addFrame(f.input)) replay->addHash(f.hash);
            if (session->status() == net::RollbackSession::Status::Stopped) break;
            // Done once every input up to the last frame is known here and this game's own
            // are all at the hub (the others need them after it leaves).
            if (session->frame() >= play.frames && session->confirmedFrame() >= play.frames &&
                (client.watching() || client.framesAtHub() >= play.frames))
                break;
            if (play.dropAt != 0 && !dropped && session->frame() >= play.dropAt && current) {
                // The network goes: the link closes and the game stands still a while.
                say("{\"dropped\":" + std::to_string(session->frame()) + "}\n");
                current->drop();
                dropped = true;
                sleepMs(play.dropForMs);
                // The schedule restarts from now, or the ticks missed while standing still would
                // run in one burst. `continue` skips adding a length to it.
                next = nowMs();
                continue;
            }
            length = session->nextFrameMs(client.roundTripMs());
        }
        next += length;
    }
    net::RollbackSession* session = client.session();
    // Checked afresh because the loop also ends on a time limit, a failed lobby or a stopped
    // session.
    const bool done = session && session->frame() >= play.frames &&
                      session->confirmedFrame() >= play.frames &&
                      session->status() != net::RollbackSession::Status::Stopped;
    char line[512];
    // Must come before the hash and the replay are used, since without a session there may be no
    // target or writer.
    if (!session) {
        say("{\"noMatch\":\"" + client.message() + "\"}\n");
        return 3;
    }
    const net::SessionStats& st = session->stats();
    const uint64_t hash = target->stateHash();
    const std::string file = replay->finish(hash);
    std::snprintf(line, sizeof line,
                  "{\"seat\":%d,\"frame\":%u,\"stateHash\":\"%s\",\"rollbacks\":%u,"
                  "\"longestRollback\":%u,\"stalls\":%u,\"roundTripMs\":%u,\"rejoins\":%u,"
                  "\"watching\":%s,\"done\":%s,\"framesReplayed\":%u,\"stalledTicks\":%u,"
                  "\"hashesCompared\":%u,\"inputDelay\":%d}\n",
                  lowestSeat(client.localSeats()), session->frame(), hex(hash).c_str(),
                  st.rollbacks, st.longestRollback, st.stalls, client.roundTripMs(),
                  client.rejoins(), client.watching() ? "true" : "false", done ? "true" : "false",
                  st.framesReplayed, st.stalledTicks, st.hashesCompared,
                  session->setup().inputDelay);
    std::string out = line;
    if (!session->stopMessage().empty())
        out += "{\"stopped\":\"" + session->stopMessage() + "\"}\n";
    say(out);
    std::string error;
    if (!play.record.empty() && !platform::replaceFile(play.record, file, error)) {
        say("{\"recordFailed\":\"" + error + "\"}\n");
        return 1;
    }
    // Leaving comes before one more service call, as the loop that used to service the client has
    // ended.
    client.leave();
    client.service(nowMs());
    return done ? 0 : 3;
}

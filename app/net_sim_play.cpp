#include "app/net_sim_play.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/game_app.h"
#include "match/match_scene.h"
#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "menus/match_settings.h"
#include "net/match_target.h"
#include "net/peer_carrier.h"
#include "net/rollback_session.h"
#include "platform/file_store.h"

#ifndef DAUBRIX_VERSION
#define DAUBRIX_VERSION "unknown"
#endif

namespace {

uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A player who holds a key (or none, or both) for 1 to 32 frames, then another.
class Player {
public:
    Player(unsigned seed, int seat) : state_(mix(uint64_t(seed) << 8 | unsigned(seat))) {}
    net::SeatInput next() {
        if (left_ == 0) {
            state_ = mix(state_);
            keys_ = static_cast<uint8_t>(state_ & 3);
            left_ = 1 + static_cast<int>((state_ >> 8) % 32);
        }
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

// A battle to two wins of `seats` players, the others' brushes off the canvas.
MatchScene* startBattle(GameApp& app, const std::function<void()>& frame, int seats) {
    MatchSettings& s = app.settings();
    s.reset();
    s.setBattleMode(true);
    while (s.winsNeeded() != 2) s.cycleWinsNeeded();
    for (int i = 0; i < 4; ++i) {
        const int kind = i < seats ? HUMAN : DISABLED;
        while (s.playerKind(i) != kind) s.cyclePlayerKind(i);
    }
    app.setSceneId(SceneMatchStart);
    frame();  // makes the match; its first frame is the session's
    return app.sceneAs<MatchScene>();
}

ReplayStart startOf(const RandomSource& r) {
    ReplayStart start;
    start.kind = ReplayStart::GeneratorState;
    for (int i = 0; i < RandomSource::Degree; ++i)
        start.words.push_back(static_cast<uint32_t>(r.words()[i]));
    start.words.push_back(static_cast<uint32_t>(r.front()));
    start.words.push_back(static_cast<uint32_t>(r.rear()));
    return start;
}

ReplaySettings settingsOf(const GameApp& app, int seats) {
    ReplaySettings settings;
    settings.battleMode = 1;
    settings.singleBattle = 1;
    settings.winsNeeded = 2;
    for (int i = 0; i < 4; ++i)
        settings.kinds[i] = static_cast<uint8_t>(i < seats ? HUMAN : DISABLED);
    (void)app;
    return settings;
}

std::string hex(uint64_t h) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

struct Seat {
    MatchScene* match = nullptr;
    std::unique_ptr<net::MatchTarget> target;
    std::unique_ptr<net::RollbackSession> session;
    std::unique_ptr<net::PeerCarrier> carrier;
    std::unique_ptr<ReplayWriter> replay;
    std::unique_ptr<Player> player;
    uint32_t startMs = 0;
};

}  // namespace

int playNetSim(const std::vector<GameApp*>& games, const std::function<void(size_t)>& frame,
               const NetSimPlay& play, std::string& report) {
    const int seats = std::max(2, std::min(4, play.seats));
    if (games.size() < static_cast<size_t>(seats) + 1) return 1;
    net::NetSim network(play.network);
    // The input delay each game would take from the round trip it measures: the one-way
    // time in whole frames, 1 or 2.
    const uint32_t oneWay = play.network.delayMs + play.network.jitterMs / 2;
    const int delay = oneWay <= 40 ? 1 : 2;
    std::vector<int> endpoints;
    for (int i = 0; i < seats; ++i) endpoints.push_back(network.addEndpoint());
    std::vector<Seat> seat(static_cast<size_t>(seats));
    const ReplaySettings settings = settingsOf(*games[0], seats);
    for (int i = 0; i < seats; ++i) {
        Seat& s = seat[static_cast<size_t>(i)];
        s.match = startBattle(
            *games[static_cast<size_t>(i)], [&] { frame(static_cast<size_t>(i)); }, seats);
        if (s.match == nullptr) return 1;
        s.target = std::make_unique<net::MatchTarget>(*s.match);
        net::SessionSetup setup;
        setup.playing = static_cast<uint8_t>((1u << seats) - 1);
        setup.local = static_cast<uint8_t>(1u << i);
        setup.inputDelay = delay;
        s.session = std::make_unique<net::RollbackSession>(*s.target, setup);
        s.carrier = std::make_unique<net::PeerCarrier>(network, *s.session, i, endpoints);
        s.replay = std::make_unique<ReplayWriter>(DAUBRIX_VERSION, startOf(s.match->randomSource()),
                                                  settings, SimulationVersion);
        s.player = std::make_unique<Player>(play.seed, i);
        s.startMs = static_cast<uint32_t>(i) * 13;  // the games did not start together
    }

    // Every millisecond, each game whose 40 ms frame is due: what came, a frame (or only
    // the catching up, once it has played its frames), what to send.
    const uint32_t limitMs = play.frames * 40 * 8 + 60000;
    bool stopped = false, done = false;
    uint32_t now = 0;
    for (; now < limitMs && !done && !stopped; ++now) {
        done = true;
        for (int i = 0; i < seats; ++i) {
            Seat& s = seat[static_cast<size_t>(i)];
            if (now >= s.startMs && (now - s.startMs) % 40 == 0) {
                s.carrier->receive(now);
                net::SeatInput local[net::MaxSeats];
                if (s.session->frame() < play.frames) {
                    local[i] = s.player->next();
                    s.session->advance(local);
                } else {
                    s.session->catchUp();
                }
                s.target->takeShownSounds();
                net::RollbackSession::ConfirmedFrame f;
                while (s.session->takeConfirmedFrame(f))
                    if (s.replay->addFrame(f.input)) s.replay->addHash(f.after->hash());
                s.carrier->send(now);
            }
            stopped = stopped || s.session->status() == net::RollbackSession::Status::Stopped;
            done = done && s.session->frame() >= play.frames &&
                   s.session->confirmedFrame() >= play.frames;
        }
    }

    const net::NetSimStats& n = network.stats();
    char line[512];
    std::snprintf(
        line, sizeof line,
        "{\"netSim\":{\"seats\":%d,\"frames\":%u,\"inputDelay\":%d,\"ms\":%u,\"sent\":%llu,"
        "\"lost\":%llu,\"duplicated\":%llu,\"reordered\":%llu}}\n",
        seats, play.frames, delay, now, static_cast<unsigned long long>(n.sent),
        static_cast<unsigned long long>(n.lost), static_cast<unsigned long long>(n.duplicated),
        static_cast<unsigned long long>(n.reordered));
    report += line;
    bool agree = done && !stopped;
    std::vector<std::string> files;
    for (int i = 0; i < seats; ++i) {
        Seat& s = seat[static_cast<size_t>(i)];
        const net::SessionStats& st = s.session->stats();
        const uint64_t hash = s.target->stateHash();
        files.push_back(s.replay->finish(hash));
        std::snprintf(
            line, sizeof line,
            "{\"seat\":%d,\"frame\":%u,\"stateHash\":\"%s\",\"rollbacks\":%u,\"framesReplayed\":%u,"
            "\"meanRollback\":%.2f,\"longestRollback\":%u,\"stalls\":%u,\"stalledTicks\":%u,"
            "\"hashesCompared\":%u,\"replayBytes\":%zu%s%s}\n",
            i, s.session->frame(), hex(hash).c_str(), st.rollbacks, st.framesReplayed,
            st.rollbacks ? double(st.framesReplayed) / st.rollbacks : 0.0, st.longestRollback,
            st.stalls, st.stalledTicks, st.hashesCompared, files.back().size(),
            s.session->stopMessage().empty() ? "" : ",\"stopped\":\"",
            s.session->stopMessage().empty() ? "" : (s.session->stopMessage() + "\"").c_str());
        report += line;
        agree = agree && hash == seat[0].target->stateHash();
    }
    const bool sameFiles =
        !files[0].empty() && std::all_of(files.begin(), files.end(),
                                         [&](const std::string& f) { return f == files[0]; });

    // The first seat's replay, read back and played offline from its own start.
    uint64_t offline = 0;
    Replay replay;
    ReplayRefusal refusal;
    bool offlineAgrees = false;
    if (decodeReplay(files[0], replay, refusal, SimulationVersion)) {
        GameApp& game = *games[static_cast<size_t>(seats)];
        MatchScene* match = startBattle(
            game, [&] { frame(static_cast<size_t>(seats)); }, seats);
        RandomSource source;
        int32_t words[RandomSource::Degree];
        for (int i = 0; i < RandomSource::Degree; ++i)
            words[i] = static_cast<int32_t>(replay.start.words[static_cast<size_t>(i)]);
        if (match &&
            source.setState(words, static_cast<int>(replay.start.words[RandomSource::Degree]),
                            static_cast<int>(replay.start.words[RandomSource::Degree + 1]))) {
            match->startRandomFrom(source);
            ReplayPlayback playback(replay);
            offlineAgrees = true;
            while (!playback.finished()) {
                match->simulate(playback.next());
                if (playback.hashDue() && !playback.checkHash(match->stateHash(), refusal))
                    offlineAgrees = false;
            }
            offline = match->stateHash();
            offlineAgrees = offlineAgrees && offline == replay.finalHash;
        }
    }
    agree = agree && sameFiles && offlineAgrees && offline == seat[0].target->stateHash();
    std::snprintf(line, sizeof line,
                  "{\"offlineHash\":\"%s\",\"replaysIdentical\":%s,\"agree\":%s}\n",
                  hex(offline).c_str(), sameFiles ? "true" : "false", agree ? "true" : "false");
    report += line;
    std::string error;
    if (!play.record.empty() && !platform::replaceFile(play.record, files[0], error)) {
        report += "{\"recordFailed\":\"" + error + "\"}\n";
        return 1;
    }
    return agree ? 0 : 3;
}

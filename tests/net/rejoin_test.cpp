// Games that leave a match under way and come back, and games that watch one, in a room on
// the hub over the simulated network: a game whose link drops has its seat played by the
// computer once the hub has heard nothing of it for five seconds, at the same frame on
// every game; it comes back by itself (or is started again with the room's code and its
// token), plays the hub's log through silently and takes its seat back at a frame every
// game agrees on; every game, the watchers too, ends in the same state with the same
// frames for its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/client_session.h"
#include "net/sim_room.h"
#include "tests/net/tally_target.h"

namespace {

using net::RollbackSession;
using net::SeatInput;

SeatInput held(int game, uint32_t frame) {
    uint64_t h =
        (uint64_t(game) * 7919u + frame / (3u + 2u * unsigned(game))) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    SeatInput in;
    in.turns = static_cast<uint8_t>(h % 4);
    return in;
}

net::NetSimConfig network(const char* spec) {
    net::NetSimConfig c;
    std::string error;
    EXPECT_TRUE(net::parseNetSimSpec(spec, c, error)) << error;
    return c;
}

ReplaySettings humans(int n) {
    ReplaySettings s;
    for (int i = 0; i < 4; ++i) s.kinds[i] = i < n ? 0 : 2;
    return s;
}

struct Pull {
    int game;
    uint32_t atFrame;
    uint32_t awayMs;
    bool restart;  // started again with the code and token, rather than reconnecting
};

// What one game (player or watcher) saw: its match (made afresh each time the game makes
// it), the frames its replay is made of, when it first heard each seat change hands, and
// how long a game back in its room took to have its seats again.
struct Seen {
    std::unique_ptr<TallyTarget> target;
    std::vector<FrameInput> replay;
    std::vector<uint64_t> hashes;
    uint32_t firstChangeMs[4] = {0, 0, 0, 0};
    uint32_t caughtUpMs = 0;   // from coming back to being level with the others
    uint32_t seatsBackMs = 0;  // from coming back to playing its seats again
    uint32_t mostBehind = 0;   // a watcher: frames behind the host once level
    bool level = false;
};

struct World {
    World(int n, const char* spec, const std::vector<Pull>& pulls,
          const std::vector<uint32_t>& watchers)
        : seen(static_cast<size_t>(n + static_cast<int>(watchers.size()))) {
        room = std::make_unique<net::SimRoom>(
            network(spec), n, humans(n),
            [this](int game, const net::MatchStart&) {
                Seen& s = seen[static_cast<size_t>(game)];
                s.target = std::make_unique<TallyTarget>();
                s.replay.clear();
                s.hashes.clear();
                return s.target.get();
            },
            held, [this](int game, RollbackSession& session) { after(game, session); });
        for (const Pull& p : pulls) room->pull(p.game, p.atFrame, p.awayMs, p.restart);
        for (uint32_t at : watchers) room->addWatcher(at);
    }

    void after(int game, RollbackSession& session) {
        Seen& s = seen[static_cast<size_t>(game)];
        RollbackSession::ConfirmedFrame f;
        while (session.takeConfirmedFrame(f)) {
            s.replay.push_back(f.input);
            s.hashes.push_back(f.hash);
        }
        for (int seat = 0; seat < 4; ++seat)
            if (s.firstChangeMs[seat] == 0 && !session.steerChanges(seat).empty())
                s.firstChangeMs[seat] = room->now();
        const uint32_t own = session.firstOwnFrame();
        if (game < room->games() && room->backAtMs(game) != 0 && s.caughtUpMs == 0 &&
            session.frame() > 0 && !session.catchingUp() &&
            session.frame() + 1 + static_cast<uint32_t>(session.setup().maxAhead) >=
                furthestOther(game)) {
            s.caughtUpMs = room->now() - room->backAtMs(game);
        }
        if (game < room->games() && room->backAtMs(game) != 0 && s.seatsBackMs == 0 &&
            own != 0xFFFFFFFFu &&
            session.frame() + 1 + static_cast<uint32_t>(session.setup().inputDelay) >= own)
            s.seatsBackMs = room->now() - room->backAtMs(game);
        if (game >= room->games()) {
            s.level = s.level || (session.frame() > 0 && !session.catchingUp());
            const RollbackSession* host = room->game(0).session();
            if (s.level && host && host->frame() > session.frame() && host->frame() < frames)
                s.mostBehind = std::max(s.mostBehind, host->frame() - session.frame());
        }
    }

    // The most frames another player's game has run.
    uint32_t furthestOther(int game) {
        uint32_t most = 0;
        for (int g = 0; g < room->games(); ++g)
            if (g != game && room->hasGame(g) && room->game(g).session())
                most = std::max(most, room->game(g).session()->frame());
        return most;
    }

    // What each game says, to show why a match did not end.
    std::string says() {
        std::string out;
        for (size_t g = 0; g < seen.size(); ++g) {
            const int n = static_cast<int>(g);
            out += "game " + std::to_string(g) + ": ";
            if (room->hasGame(n)) {
                out += room->game(n).message();
                if (room->game(n).session())
                    out += " (frame " + std::to_string(room->game(n).session()->frame()) + ")";
            }
            out += "\n";
        }
        return out;
    }

    uint32_t frames = 0;
    std::vector<Seen> seen;
    std::unique_ptr<net::SimRoom> room;
};

// Every game ends in the same state, with the same frames and hashes for its replay, and
// agrees on every seat's changes of hands.
void expectAllAlike(World& w, int games, uint32_t frames) {
    const Seen& first = w.seen[0];
    ASSERT_TRUE(first.target);
    EXPECT_EQ(first.replay.size(), frames);
    for (size_t g = 1; g < w.seen.size(); ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        const Seen& s = w.seen[g];
        ASSERT_TRUE(s.target);
        EXPECT_EQ(s.target->value, first.target->value);
        EXPECT_EQ(s.replay, first.replay);
        EXPECT_EQ(s.hashes, first.hashes);
        const int n = static_cast<int>(g);
        const RollbackSession* session = w.room->hasGame(n) ? w.room->game(n).session() : nullptr;
        ASSERT_NE(session, nullptr);
        for (int seat = 0; seat < games; ++seat)
            EXPECT_EQ(session->steerChanges(seat), w.room->game(0).session()->steerChanges(seat))
                << "seat " << seat;
    }
}

TEST(Rejoin, ASeatPulledOutIsTheComputersAndComesBackAtAFrameEveryGameAgreesOn) {
    const struct {
        const char* name;
        int games;
        const char* network;
        std::vector<Pull> pulls;
    } cases[] = {
        {"the link drops for 7 s", 2, "delay=10,seed=3", {{1, 100, 7000, false}}},
        {"started again after 6 s, lossy",
         4,
         "delay=25,jitter=10,loss=1,seed=5",
         {{2, 200, 6000, true}}},
        {"the host back after 2 s, before the hub gave up on it",
         3,
         "delay=25,jitter=10,loss=2,seed=9",
         {{0, 150, 2000, false}}},
        {"two seats at once, one started again",
         4,
         "delay=20,jitter=5,loss=1,seed=11",
         {{1, 120, 8000, false}, {3, 160, 5500, true}}},
        {"away a minute", 2, "delay=30,jitter=10,loss=1,seed=13", {{1, 80, 60000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w(c.games, c.network, c.pulls, {});
        const uint32_t longestAway =
            std::max_element(c.pulls.begin(), c.pulls.end(), [](const Pull& a, const Pull& b) {
                return a.awayMs < b.awayMs;
            })->awayMs;
        const uint32_t frames = 700 + longestAway / 40;
        w.frames = frames;
        ASSERT_TRUE(w.room->playTo(frames, frames * 40 * 3 + 30000)) << w.says();
        expectAllAlike(w, c.games, frames);
        for (const Pull& p : c.pulls) {
            SCOPED_TRACE("pulled game " + std::to_string(p.game));
            net::ClientSession& back = w.room->game(p.game);
            EXPECT_NE(back.localSeats(), 0);
            int seat = 0;
            while (!(back.localSeats() & (1u << seat))) ++seat;
            const auto& changes = back.session()->steerChanges(seat);
            // The computer, then the player again, at frames the hub set for everyone.
            ASSERT_GE(changes.size(), 2u);
            EXPECT_TRUE(changes[changes.size() - 2].second);
            EXPECT_FALSE(changes.back().second);
            // Its game caught up within two seconds, and then played its seats again.
            const Seen& seen = w.seen[static_cast<size_t>(p.game)];
            EXPECT_GT(seen.caughtUpMs, 0u);
            EXPECT_LE(seen.caughtUpMs, 2000u);
            EXPECT_GT(seen.seatsBackMs, 0u);
            if (!p.restart) {
                EXPECT_EQ(back.rejoins(), 1u);
            }
            // Every game's match has the brush steered by its player again.
            for (int g = 0; g < c.games; ++g)
                EXPECT_EQ(w.seen[static_cast<size_t>(g)].target->computers & (1u << seat), 0u)
                    << "game " << g;
            // The others heard the computer take the seat five seconds after they last
            // heard from its game (or when it came back, if sooner).
            const uint32_t pulledAt = w.room->backAtMs(p.game) - p.awayMs;
            for (int other = 0; other < c.games; ++other) {
                if (other == p.game) continue;
                const uint32_t heard =
                    w.seen[static_cast<size_t>(other)].firstChangeMs[seat] - pulledAt;
                const uint32_t expected = std::min(p.awayMs, 5000u);
                EXPECT_GE(heard, expected - 200) << "game " << other;
                EXPECT_LE(heard, expected + 600) << "game " << other;
            }
        }
    }
}

TEST(Rejoin, AWatcherSeesTheMatchALittleBehindAndItsEndWithoutASeat) {
    const struct {
        const char* name;
        int games;
        const char* network;
        std::vector<uint32_t> watchers;  // when each starts watching, ms
        std::vector<Pull> pulls;
    } cases[] = {
        {"from before the start", 2, "delay=15,seed=21", {0}, {}},
        {"two, one coming mid-match, lossy",
         4,
         "delay=25,jitter=10,loss=2,seed=23",
         {0, 30000},
         {}},
        {"mid-match while a seat is away",
         3,
         "delay=20,jitter=5,loss=1,seed=25",
         {20000},
         {{1, 300, 7000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w(c.games, c.network, c.pulls, c.watchers);
        const uint32_t frames = 1500;
        w.frames = frames;
        ASSERT_TRUE(w.room->playTo(frames, frames * 40 * 3 + 30000)) << w.says();
        expectAllAlike(w, c.games, frames);
        int seats = 0;
        for (const net::SeatView& seat : w.room->game(0).seats())
            seats += seat.kind != net::SeatKind::Empty;
        EXPECT_EQ(seats, c.games);  // the watchers took none
        for (size_t k = 0; k < c.watchers.size(); ++k) {
            const int n = c.games + static_cast<int>(k);
            SCOPED_TRACE("watcher " + std::to_string(k));
            net::ClientSession& watcher = w.room->game(n);
            EXPECT_EQ(watcher.localSeats(), 0);
            EXPECT_EQ(watcher.session()->frame(), frames);
            // A little behind: a round trip and the input delay, never seconds.
            EXPECT_LE(w.seen[static_cast<size_t>(n)].mostBehind, 12u);
        }
    }
}

}  // namespace

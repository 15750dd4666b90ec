// Games in one room on the hub, over a lossy simulated network: they find each other by
// the host's code, play the match the host starts through their rollback sessions and the
// hub's relays, and end alike; a game whose link goes leaves its seat to the computer
// after the hub's five seconds; games whose states part are all stopped by the hub; a
// wrong code is refused with the hub's reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/client_session.h"
#include "net/sim_room.h"
#include "tests/net/tally_target.h"

namespace {

using net::OnlineLobby;
using net::RollbackSession;
using net::SeatInput;
using net::SeatKind;

// What a game's player holds at a frame comes from these two numbers alone, so asking twice gives
// the same answer. The division keeps one value for 3 + 2 * game frames: game 0 can change at
// frames 0, 3, 6 and game 1 at 0, 5, 10, so the players do not change in step.
SeatInput held(int game, uint32_t frame) {
    uint64_t h =
        (uint64_t(game) * 7919u + frame / (3u + 2u * unsigned(game))) * 0x9E3779B97F4A7C15ull;
    // The low bits of a product depend only on the low bits of its factors, so higher bits are
    // folded down before h % 4 takes the lowest two.
    h ^= h >> 31;
    SeatInput in;
    in.turns = static_cast<uint8_t>(h % 4);
    return in;
}

// EXPECT rather than ASSERT because a fatal assertion needs a void function; a spec that does not
// parse fails the test but still yields a config.
net::NetSimConfig network(const char* spec) {
    net::NetSimConfig c;
    std::string error;
    EXPECT_TRUE(net::parseNetSimSpec(spec, c, error)) << error;
    return c;
}

// Kind 0 fills the first n seats and 2 the rest: humans(3) gives {0, 0, 0, 2}, and the last seat
// is then expected to be Empty.
ReplaySettings humans(int n) {
    ReplaySettings s;
    for (int i = 0; i < 4; ++i) s.kinds[i] = i < n ? 0 : 2;
    return s;
}

// A room of `n` games, each with a TallyTarget made when the match starts.
struct Room {
    // The callbacks hold `this` and hand out pointers into targets, so a Room must stay where it
    // was built and targets must keep its size. The default faultyGame of 99 matches no game,
    // which leaves every target without a fault.
    Room(int n, const char* spec, uint32_t faultyGame = 99, uint32_t faultAt = 0)
        : targets(static_cast<size_t>(n)) {
        room = std::make_unique<net::SimRoom>(
            network(spec), n, humans(n),
            [this, faultyGame, faultAt](int game, const net::MatchStart& start) {
                starts.push_back(start);
                // A new match each time the hub starts one.
                TallyTarget& t = targets[static_cast<size_t>(game)];
                // Reset in place, so the address stays the same from match to match. The reset
                // also clears faultAt, which is why the fault is set after it.
                t = TallyTarget();
                if (static_cast<uint32_t>(game) == faultyGame) t.faultAt = faultAt;
                return &t;
            },
            held,
            [this](int game, RollbackSession& s) {
                RollbackSession::ConfirmedFrame f;
                // One step can confirm several frames, so the queue is emptied each time;
                // confirmed then holds a game's inputs in the order they were taken.
                while (s.takeConfirmedFrame(f))
                    confirmed[static_cast<size_t>(game)].push_back(f.input);
                if (s.status() == RollbackSession::Status::Stalled)
                    lastWait[static_cast<size_t>(game)] = room->game(game).message();
            });
        confirmed.resize(static_cast<size_t>(n));
        lastWait.resize(static_cast<size_t>(n));
    }
    std::vector<TallyTarget> targets;
    std::vector<net::MatchStart> starts;
    std::vector<std::vector<FrameInput>> confirmed;
    std::vector<std::string> lastWait;
    // Declared last so that it is destroyed first, while the vectors its callbacks write to still
    // exist.
    std::unique_ptr<net::SimRoom> room;
};

TEST(ClientSession, GamesFindEachOtherByTheCodeAndPlayTheHostsMatchAlike) {
    const struct {
        int games;
        const char* network;
    } cases[] = {
        {2, "delay=20,seed=1"},
        {3, "delay=50,jitter=20,loss=5,seed=2"},
        {4, "delay=60,jitter=20,loss=3,burst=20:3,reorder=2,seed=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        Room r(c.games, c.network);
        const bool played = r.room->playTo(600, 120000);
        // Runs only when playTo failed, to report where each game stood before the assertion below
        // ends the test.
        for (int g = 0; g < c.games && !played; ++g)
            ADD_FAILURE() << g << " phase " << int(r.room->game(g).phase()) << " "
                          << r.room->game(g).message() << " frame "
                          << (r.room->game(g).session() ? r.room->game(g).session()->frame() : 0)
                          << " at " << r.room->now();
        ASSERT_TRUE(played);
        ASSERT_EQ(r.starts.size(), static_cast<size_t>(c.games)) << "a match started twice";
        const std::string code = r.room->game(0).roomCode();
        EXPECT_EQ(code.size(), 9u);
        uint32_t rollbacks = 0;
        for (int g = 0; g < c.games; ++g) {
            net::ClientSession& s = r.room->game(g);
            EXPECT_EQ(s.roomCode(), code);
            EXPECT_EQ(s.isHost(), g == 0);
            EXPECT_EQ(s.phase(), OnlineLobby::Phase::Playing);
            const auto seats = s.seats();
            // localSeats is a mask with bit i for seat i. With three games seat 3 must be Empty,
            // and each other seat is Local to the game that holds it and Online to the rest.
            for (int seat = 0; seat < 4; ++seat) {
                // The guests take the lowest free seats in the order the hub hears them.
                const bool own = s.localSeats() & (1u << seat);
                const SeatKind want = seat >= c.games ? SeatKind::Empty
                                      : own           ? SeatKind::Local
                                                      : SeatKind::Online;
                EXPECT_EQ(seats[static_cast<size_t>(seat)].kind, want) << g << " seat " << seat;
            }
            EXPECT_EQ(r.targets[static_cast<size_t>(g)].stateHash(), r.targets[0].stateHash()) << g;
            EXPECT_TRUE(r.confirmed[static_cast<size_t>(g)] == r.confirmed[0]) << g;
            EXPECT_GT(s.session()->stats().hashesSent, 20u);
            rollbacks += s.session()->stats().rollbacks;
        }
        // Played straight through, the inputs every game kept give the same state.
        TallyTarget straight;
        // Comparing with game 0 is enough, as the loop above has matched every game's inputs and
        // state to its own. This run never rolls back, so a rollback that restored or replayed
        // wrongly would show as a different hash.
        for (const FrameInput& in : r.confirmed[0]) straight.runFrame(in, true);
        EXPECT_EQ(r.confirmed[0].size(), 600u);
        EXPECT_EQ(straight.stateHash(), r.targets[0].stateHash());
        // The two-game network has a short delay and no jitter or loss, so no rollback is demanded
        // of it.
        if (c.games > 2) {
            EXPECT_GT(rollbacks, 0u);
        }
    }
}

TEST(ClientSession, AGameWhoseLinkGoesLeavesItsSeatToTheComputer) {
    Room r(3, "delay=40,jitter=10,loss=2,seed=4");
    ASSERT_TRUE(r.room->playTo(200, 60000));
    r.room->cut(2);
    const uint8_t own = r.room->game(2).localSeats();
    // Clearing the lowest set bit leaves something only if there were more: 0b0110 & 0b0101 is
    // 0b0100, while 0b0100 & 0b0011 is 0. The seat is read from the mask because guests are seated
    // in the order the hub hears them, so game 2 need not hold seat 2.
    ASSERT_EQ(own & (own - 1), 0) << "one seat";
    const int seat = own == 1 ? 0 : own == 2 ? 1 : own == 4 ? 2 : 3;
    // The others wait for it; five seconds later the hub gives its seat to the computer.
    r.room->run(2000, 100000);
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(r.room->game(g).phase(), OnlineLobby::Phase::Stalled) << g;
        EXPECT_EQ(r.room->game(g).message(), "waiting for PLAYER " + std::to_string(seat + 1)) << g;
    }
    // The first 2000 fell short of the hub's five seconds; these 5000 more take the room past
    // them, and reaching frame 800 shows that the two remaining games go on.
    r.room->run(5000, 100000);
    ASSERT_TRUE(r.room->playTo(800, 200000));
    for (int g = 0; g < 2; ++g) {
        net::ClientSession& s = r.room->game(g);
        EXPECT_TRUE(s.session()->seatIsComputer(seat)) << g;
        EXPECT_EQ(s.seats()[static_cast<size_t>(seat)].kind, SeatKind::Computer) << g;
        EXPECT_EQ(s.message(), "") << g;
        // Fatal, because back() on an empty vector below would be undefined.
        ASSERT_FALSE(r.targets[static_cast<size_t>(g)].handedOverAt.empty());
    }
    EXPECT_EQ(r.targets[0].stateHash(), r.targets[1].stateHash());
    // Both games must hand the seat over at the same frame, or their states would part from there
    // on.
    EXPECT_EQ(r.targets[0].handedOverAt.back(), r.targets[1].handedOverAt.back());
}

// Only game 1 goes wrong, at frame 110, yet all three must end. The message names frame 125, where
// the difference was found, not the frame of the fault, and no game may get as far as frame 160.
TEST(ClientSession, GamesWhoseStatesPartAreAllStoppedWithTheReason) {
    Room r(3, "delay=30,jitter=10,loss=2,seed=5", 1, 110);
    EXPECT_FALSE(r.room->playTo(400, 60000));
    r.room->run(2000, 400);
    for (int g = 0; g < 3; ++g) {
        net::ClientSession& s = r.room->game(g);
        EXPECT_EQ(s.phase(), OnlineLobby::Phase::Ended) << g;
        EXPECT_NE(s.message().find("states differ after frame 125"), std::string::npos)
            << g << ": " << s.message();
        EXPECT_LT(s.session()->frame(), 160u) << g;
    }
}

TEST(ClientSession, AWrongCodeIsRefusedWithTheHubsReason) {
    net::NetSim sim(network("delay=10"));
    const int hubEnd = sim.addEndpoint(), gameEnd = sim.addEndpoint();
    // A counter stands in for random bytes, so each run of the test is the same. The hub's
    // callback refers to it, so it is declared before the hub.
    uint8_t next = 1;
    net::HubRooms hub([&](uint8_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = next++;
    });
    // The connection takes the endpoint's number as its id, which lets the loop below turn out.to
    // straight back into an endpoint.
    hub.connectionOpened(static_cast<net::ConnectionId>(gameEnd), 0);
    std::unique_ptr<net::HubLink> link = sim.link(gameEnd, hubEnd);
    net::ClientSession::Setup join;
    join.role = net::Hello::Join;
    // Well formed, but no room was ever opened on this hub, so the code can only be refused.
    ASSERT_TRUE(net::parseRoomCode("ABCD-EFGH", join.roomCode));
    net::ClientSession game(*link, join);
    EXPECT_EQ(game.phase(), OnlineLobby::Phase::Connecting);
    for (uint32_t now = 1; now < 500; ++now) {
        int from = -1;
        std::vector<uint8_t> bytes;
        while (sim.receive(hubEnd, now, from, bytes))
            hub.receive(static_cast<net::ConnectionId>(from), bytes.data(), bytes.size(), now);
        hub.tick(now);
        for (const net::Outgoing& out : hub.outbox())
            sim.send(hubEnd, static_cast<int>(out.to), out.bytes.data(), out.bytes.size(), now);
        // Without this the same answers would be sent again every millisecond.
        hub.outbox().clear();
        // The hub runs every millisecond but the game only at 40, 80 and so on to 480, twelve
        // times in all.
        if (now % 40 == 0) game.service(now);
    }
    EXPECT_EQ(game.phase(), OnlineLobby::Phase::Failed);
    EXPECT_FALSE(game.message().empty());
    // The code the game asked for is not reported as its room after a refusal.
    EXPECT_EQ(game.roomCode(), "");
}

}  // namespace

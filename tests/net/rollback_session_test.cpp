// Games playing one match over a lossy network: each guesses the others' keys, goes back
// when a guess was wrong, and all of them end where one game playing every seat's real
// inputs straight through ends. They wait only when too far ahead, hand a silent seat to
// the computer at the frame they are told, pause together, and stop when their states part.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menus/match_settings.h"
#include "net/match_target.h"
#include "net/rollback_session.h"
#include "tests/flow/match_fixture.h"
#include "tests/net/peer_mesh.h"
#include "tests/net/tally_target.h"

namespace {

using net::RollbackSession;
using net::SeatInput;

// Keys held for a few frames at a time, each seat changing at its own moments.
SeatInput heldKeys(int seat, uint32_t frame) {
    uint64_t h =
        (uint64_t(seat) * 1000003u + frame / (4u + 3u * unsigned(seat))) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    SeatInput in;
    in.turns = static_cast<uint8_t>(h % 4);
    return in;
}

// What the match is given in frame `frame`: every seat's keys, a seat's first frames (its
// input delay) empty, a seat given to the computer from `computerFrom` on left out.
FrameInput realInput(const PeerMesh::Keys& keys, const std::vector<int>& delays, uint32_t frame,
                     int computerSeat = -1, uint32_t computerFrom = 0) {
    FrameInput in;
    for (size_t s = 0; s < delays.size(); ++s) {
        if (frame <= static_cast<uint32_t>(delays[s])) continue;
        if (static_cast<int>(s) == computerSeat && frame >= computerFrom) continue;
        const SeatInput si = keys(static_cast<int>(s), frame);
        in.setTurn(static_cast<int>(s), si.turns & 1, si.turns & 2);
        in.commands = static_cast<uint8_t>(in.commands | si.commands);
    }
    return in;
}

net::NetSimConfig network(const char* spec) {
    net::NetSimConfig c;
    std::string error;
    EXPECT_TRUE(net::parseNetSimSpec(spec, c, error)) << error;
    return c;
}

struct LossyCase {
    const char* what;
    std::vector<int> delays;
    std::vector<uint32_t> startMs;
    const char* network;
};

const LossyCase lossyCases[] = {
    {"two games", {1, 2}, {0, 0}, "delay=30,jitter=10,loss=5,seed=3"},
    {"three games, reordered and doubled",
     {0, 1, 2},
     {0, 13, 27},
     "delay=50,jitter=20,loss=10,reorder=5,dup=2,seed=4"},
    {"four games, lost in bursts",
     {2, 2, 1, 1},
     {0, 7, 19, 33},
     "delay=50,jitter=20,loss=2,burst=30:5,seed=5"},
};

TEST(RollbackSession, GamesUnderLossEndAsOneGamePlayingEveryInputStraightThrough) {
    constexpr uint32_t Frames = 500;
    for (const LossyCase& c : lossyCases) {
        SCOPED_TRACE(c.what);
        std::vector<TallyTarget> targets(c.delays.size());
        PeerMesh mesh(network(c.network), heldKeys);
        for (size_t i = 0; i < targets.size(); ++i) mesh.add(targets[i], c.delays[i], c.startMs[i]);
        mesh.start();
        ASSERT_TRUE(mesh.playTo(Frames));

        TallyTarget straight;
        std::map<uint32_t, uint64_t> hashAfter;
        std::vector<FrameInput> inputs;
        for (uint32_t f = 1; f <= Frames; ++f) {
            inputs.push_back(realInput(heldKeys, c.delays, f));
            straight.runFrame(inputs.back(), true);
            if (f % 25 == 0) hashAfter[f] = straight.stateHash();
        }
        uint32_t rollbacks = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            const RollbackSession& s = *mesh.game(i).session;
            ASSERT_NE(s.status(), RollbackSession::Status::Stopped) << i << s.stopMessage();
            EXPECT_EQ(s.frame(), Frames);
            EXPECT_EQ(targets[i].stateHash(), straight.stateHash()) << i;
            EXPECT_TRUE(mesh.game(i).confirmed == inputs) << i << ": not the inputs played";
            // Every report agrees with the straight game at its frame.
            EXPECT_EQ(mesh.game(i).hashes().size(), Frames / 25) << i;
            for (const auto& [frame, hash] : mesh.game(i).hashes())
                EXPECT_EQ(hash, hashAfter[frame]) << i << " frame " << frame;
            // Each frame was shown once; everything else was the catching up.
            EXPECT_EQ(targets[i].shownFrames, static_cast<int>(Frames)) << i;
            EXPECT_EQ(targets[i].replayedFrames, static_cast<int>(s.stats().framesReplayed)) << i;
            EXPECT_LE(s.stats().longestRollback, 8u) << i;
            EXPECT_GT(s.stats().hashesCompared, 0u) << i;
            rollbacks += s.stats().rollbacks;
        }
        EXPECT_GT(rollbacks, 0u) << "no guess was ever wrong: the test shows nothing";
    }
}

// Four games of the real match (a battle of four players) under loss and jitter.
TEST(RollbackSession, FourRealMatchesUnderLossEndAsTheMatchPlayedStraightThrough) {
    constexpr uint32_t Frames = 700;  // the countdown, then about 24 s of play
    MatchSetup setup;
    setup.kinds = {{HUMAN, HUMAN, HUMAN, HUMAN}};
    const std::vector<int> delays = {2, 1, 2, 1};
    std::vector<std::unique_ptr<MatchGame>> games;
    std::vector<std::unique_ptr<net::MatchTarget>> targets;
    PeerMesh mesh(network("delay=50,jitter=20,loss=5,reorder=2,seed=11"), heldKeys);
    for (int i = 0; i < 4; ++i) {
        games.push_back(std::make_unique<MatchGame>(setup, 5));
        targets.push_back(std::make_unique<net::MatchTarget>(games.back()->scene()));
        mesh.add(*targets.back(), delays[static_cast<size_t>(i)], static_cast<uint32_t>(11 * i));
    }
    ASSERT_EQ(targets[0]->stateHash(), targets[3]->stateHash()) << "the games start apart";
    mesh.start();
    ASSERT_TRUE(mesh.playTo(Frames));

    MatchGame straight(setup, 5);
    for (uint32_t f = 1; f <= Frames; ++f)
        straight.scene().simulate(realInput(heldKeys, delays, f));
    ASSERT_EQ(straight.scene().phase(), PhasePlay) << "the frames should end in play";
    uint32_t rollbacks = 0, replayed = 0;
    for (int i = 0; i < 4; ++i) {
        const RollbackSession& s = *mesh.game(static_cast<size_t>(i)).session;
        ASSERT_NE(s.status(), RollbackSession::Status::Stopped) << s.stopMessage();
        EXPECT_EQ(targets[static_cast<size_t>(i)]->stateHash(), straight.scene().stateHash()) << i;
        EXPECT_LE(s.stats().longestRollback, 8u);
        rollbacks += s.stats().rollbacks;
        replayed += s.stats().framesReplayed;
    }
    EXPECT_GT(rollbacks, 0u);
    EXPECT_GT(replayed, rollbacks);
}

TEST(RollbackSession, AGameWaitsOnlyWhenTooFarAheadOfASeatsKnownInput) {
    const struct { int maxAhead, delay; } cases[] = {{8, 2}, {3, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxAhead);
        TallyTarget a, b;
        PeerMesh mesh(network("delay=20"), heldKeys);
        mesh.add(a, c.delay);
        mesh.add(b, c.delay);
        mesh.start(c.maxAhead);
        mesh.setSilent(1, true);
        for (int ms = 0; ms < 2000; ++ms) mesh.tick(1000);
        const RollbackSession& s = *mesh.game(0).session;
        EXPECT_EQ(s.frame(), static_cast<uint32_t>(c.maxAhead));
        EXPECT_EQ(s.status(), RollbackSession::Status::Stalled);
        EXPECT_EQ(s.waitingFor(), 1);
        EXPECT_EQ(s.stats().stalls, 1u);
        EXPECT_GT(s.stats().stalledTicks, 30u);
        // The seat's inputs come again: the game plays on, and both end alike.
        mesh.setSilent(1, false);
        ASSERT_TRUE(mesh.playTo(200));
        EXPECT_EQ(a.stateHash(), b.stateHash());
        EXPECT_EQ(s.waitingFor(), -1);
    }
}

TEST(RollbackSession, ASilentSeatGoesToTheComputerAtTheFrameEveryGameIsTold) {
    const std::vector<int> delays = {2, 1, 2};
    std::vector<TallyTarget> targets(3);
    PeerMesh mesh(network("delay=40,jitter=15,loss=5,seed=9"), heldKeys);
    for (size_t i = 0; i < 3; ++i) mesh.add(targets[i], delays[i], static_cast<uint32_t>(9 * i));
    mesh.start();
    // Seat 2's game goes at its frame 100; the others run on until they wait for it.
    while (mesh.game(2).session->frame() < 100 && mesh.now() < 60000) mesh.tick(1000);
    ASSERT_EQ(mesh.game(2).session->frame(), 100u);
    mesh.game(2).gone = true;
    for (int ms = 0; ms < 3000; ++ms) mesh.tick(1000);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(mesh.game(i).session->status(), RollbackSession::Status::Stalled) << i;
        ASSERT_EQ(mesh.game(i).session->waitingFor(), 2) << i;
    }
    // As the hub would: from the frame after the last of its inputs every game has.
    const uint32_t from = std::min(mesh.game(0).session->inputsKnownThrough(2),
                                   mesh.game(1).session->inputsKnownThrough(2)) +
                          1;
    for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(mesh.game(i).session->giveSeatToComputer(2, from));
    ASSERT_TRUE(mesh.playTo(400));

    TallyTarget straight;
    for (uint32_t f = 1; f <= 400; ++f) {
        if (f == from) straight.giveToComputer(2);
        straight.runFrame(realInput(heldKeys, delays, f, 2, from), true);
    }
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(targets[i].stateHash(), straight.stateHash()) << i;
        EXPECT_TRUE(mesh.game(i).session->seatIsComputer(2));
        // However often it was played again, the handover always came before frame `from`.
        ASSERT_FALSE(targets[i].handedOverAt.empty());
        for (uint32_t ranThen : targets[i].handedOverAt) EXPECT_EQ(ranThen, from - 1) << i;
    }
}

TEST(RollbackSession, APauseAskedByOneSeatStopsTheMatchForEveryGameAtTheSameFrame) {
    // Seat 1 asks at frames 200 and 260: the match stands still from 200 to 259.
    const PeerMesh::Keys keys = [](int seat, uint32_t frame) {
        SeatInput in = heldKeys(seat, frame);
        if (seat == 1 && (frame == 200 || frame == 260)) in.commands = FrameInput::Pause;
        return in;
    };
    const std::vector<int> delays = {1, 2, 2};
    std::vector<TallyTarget> targets(3);
    PeerMesh mesh(network("delay=60,jitter=20,loss=5,seed=2"), keys);
    for (size_t i = 0; i < 3; ++i) mesh.add(targets[i], delays[i], static_cast<uint32_t>(5 * i));
    mesh.start();
    ASSERT_TRUE(mesh.playTo(400));

    TallyTarget straight;
    std::vector<FrameInput> matchFrames;
    bool paused = false;
    for (uint32_t f = 1; f <= 400; ++f) {
        FrameInput in = realInput(keys, delays, f);
        if (in.commands & FrameInput::Pause) paused = !paused;
        in.commands = static_cast<uint8_t>(in.commands & ~FrameInput::Pause);
        if (paused) continue;
        straight.runFrame(in, true);
        matchFrames.push_back(in);
    }
    ASSERT_EQ(straight.ran, 400u - 60u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(targets[i].ran, straight.ran) << i;
        EXPECT_EQ(targets[i].stateHash(), straight.stateHash()) << i;
        EXPECT_FALSE(mesh.game(i).session->paused()) << i;
        // What the replay keeps: the frames the match ran, the pause itself left out.
        EXPECT_TRUE(mesh.game(i).confirmed == matchFrames) << i;
    }
}

TEST(RollbackSession, GamesWhoseStatesPartStopAtTheNextHash) {
    TallyTarget a, b;
    b.faultAt = 60;  // after frame 50's hash, before frame 75's
    PeerMesh mesh(network("delay=30,jitter=10,loss=5,seed=6"), heldKeys);
    mesh.add(a, 2);
    mesh.add(b, 1);
    mesh.start();
    mesh.playTo(300);
    for (size_t i = 0; i < 2; ++i) {
        const RollbackSession& s = *mesh.game(i).session;
        EXPECT_EQ(s.status(), RollbackSession::Status::Stopped) << i;
        EXPECT_NE(s.stopMessage().find("after frame 75"), std::string::npos) << s.stopMessage();
        EXPECT_LT(s.frame(), 75u + 20u) << "it ran on long after the difference was known";
    }
}

TEST(RollbackSession, InputsThatCannotBeASeatsOwnAreIgnored) {
    TallyTarget t;
    net::SessionSetup setup;
    setup.playing = 0x3;
    setup.local = 0x1;
    setup.inputDelay = 0;
    RollbackSession s(t, setup);
    const SeatInput nothing[net::MaxSeats];
    s.advance(nothing);  // frame 1, this game's seat pressing nothing
    SeatInput press[1];
    press[0].turns = SeatInput::Left;
    // Another game claiming this game's seat, a seat that does not play, a frame too far
    // ahead to be real: none of them counts as known.
    s.receiveInputs(0, 1, press, 1);
    s.receiveInputs(2, 1, press, 1);
    s.receiveInputs(1, 500, press, 1);
    EXPECT_EQ(s.inputsKnownThrough(1), 0u);
    EXPECT_EQ(s.localInput(0, 1).turns, 0);
    EXPECT_EQ(s.newestReceived(1), 0u);
    s.receiveInputs(1, 1, press, 1);
    EXPECT_EQ(s.inputsKnownThrough(1), 1u);
}

}  // namespace

namespace {

TEST(RollbackSession, AGameAheadOfAnotherStretchesItsFrames) {
    const struct {
        uint32_t theirNewest, framesRun, roundTripMs, wantMs;
    } cases[] = {
        {10, 10, 80, 40},   // level with it: their input for 10 came, sent 2 frames ago at 8
        {10, 11, 80, 40},   // one frame ahead is within what timing alone makes
        {10, 12, 80, 44},   // two ahead: this game waits a tenth of a frame longer
        {10, 12, 160, 40},  // the same input took longer to come: they are further on
        {0, 5, 80, 40},     // nothing heard yet: nothing to judge by
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesRun);
        TallyTarget t;
        net::SessionSetup setup;
        setup.playing = 0x3;
        setup.local = 0x1;
        setup.inputDelay = 2;
        RollbackSession s(t, setup);
        std::vector<SeatInput> theirs(c.theirNewest);
        s.receiveInputs(1, 1, theirs.data(), theirs.size());
        const SeatInput nothing[net::MaxSeats];
        for (uint32_t f = 0; f < c.framesRun; ++f)
            ASSERT_EQ(s.advance(nothing), RollbackSession::Status::Running);
        EXPECT_EQ(s.nextFrameMs(c.roundTripMs), c.wantMs);
    }
}

// A seat's player gives it up and takes it back (its game went and came back): every game
// is told the two frames, in whatever order the messages come and however often, and each
// ends as the match played straight through with the computer steering in between.
TEST(RollbackSession, ASeatTakenBackByItsPlayerIsTheComputersOnlyInBetween) {
    const struct {
        const char* what;
        bool returnFirst;
    } cases[] = {{"heard in order", false}, {"the return heard first, each twice", true}};
    const std::vector<int> delays = {2, 1, 2};
    const uint32_t from = 60, back = 140;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TallyTarget> targets(3);
        PeerMesh mesh(network("delay=40,jitter=15,loss=5,seed=19"), heldKeys);
        for (size_t i = 0; i < 3; ++i)
            mesh.add(targets[i], delays[i], static_cast<uint32_t>(7 * i));
        mesh.start();
        while (mesh.game(0).session->frame() < 20 && mesh.now() < 60000) mesh.tick(1000);
        for (size_t i = 0; i < 3; ++i) {
            RollbackSession& s = *mesh.game(i).session;
            if (c.returnFirst) {
                ASSERT_TRUE(s.giveSeatToPlayer(1, back));
                ASSERT_TRUE(s.giveSeatToComputer(1, from));
                ASSERT_TRUE(s.giveSeatToPlayer(1, back));
                ASSERT_TRUE(s.giveSeatToComputer(1, from));
            } else {
                ASSERT_TRUE(s.giveSeatToComputer(1, from));
                ASSERT_TRUE(s.giveSeatToPlayer(1, back));
            }
        }
        ASSERT_TRUE(mesh.playTo(300));

        TallyTarget straight;
        for (uint32_t f = 1; f <= 300; ++f) {
            if (f == from) straight.giveToComputer(1);
            if (f == back) straight.giveToPlayer(1);
            FrameInput in = realInput(heldKeys, delays, f);
            if (f >= from && f < back) in.setTurn(1, false, false);
            straight.runFrame(in, true);
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(targets[i].stateHash(), straight.stateHash()) << i;
            EXPECT_FALSE(mesh.game(i).session->seatIsComputer(1)) << i;
            const std::vector<std::pair<uint32_t, bool>> changes = {{from, true}, {back, false}};
            EXPECT_EQ(mesh.game(i).session->steerChanges(1), changes) << i;
        }
    }
}

}  // namespace

// Recording matches as they are played and handing a watched one its inputs back.
#include "match/replay_desk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "match/replay_store.h"
#include "match/simulation_version.h"
#include "tests/support/temp_folder.h"

namespace {

// The input depends on the frame number alone, so a test can work out what frame f must have held
// without keeping a list. Frame 15, for example, gives setTurn(2, true, true), since 15 / 7 % 4 is
// 2 and 15 divides by both 3 and 5.
FrameInput turning(int frame) {
    FrameInput in;
    in.setTurn(frame / 7 % 4, frame % 3 == 0, frame % 5 == 0);
    return in;
}

// Plays `frames` frames into the desk; the state hash is the frame number times a constant.
int play(ReplayDesk& desk, int frames) {
    // Counts how often the desk calls the hash function, which is what play() returns. Frames
    // start at 1 so that f is the number of frames played when the hash is taken.
    int hashed = 0;
    for (int f = 1; f <= frames; ++f)
        desk.frameSimulated(turning(f), [&] {
            hashed += 1;
            return uint64_t(f) * 1000003u;
        });
    return hashed;
}

TEST(ReplayDesk, EachFinishedMatchIsKeptInTheFolderAndTheRecordFile) {
    TempFolder root;
    ReplayDesk desk;
    desk.setFolder(root.file("replays"));
    desk.setRecordFile(root.file("last.replay"));
    desk.setGameVersion("1.2.3");
    ReplaySettings team;
    team.singleBattle = 0;
    desk.matchStarted(ReplayStart{ReplayStart::Seed, {77}}, team);
    EXPECT_TRUE(desk.recording());
    // Of 60 frames only 25 and 50 are due a hash. The closing one does not pass through the
    // callback: matchEnded() is handed it as 42.
    EXPECT_EQ(play(desk, 60), 2) << "the state is hashed only when a hash is due";
    desk.matchEnded(42, true);
    EXPECT_FALSE(desk.recording());
    EXPECT_EQ(desk.lastError(), "");

    Replay r;
    ReplayRefusal refusal;
    ASSERT_TRUE(decodeReplay(readFile(root.file("last.replay")), r, refusal, SimulationVersion))
        << refusal.message;
    EXPECT_EQ(r.gameVersion, "1.2.3");
    EXPECT_EQ(r.start.words, std::vector<uint32_t>{77});
    EXPECT_EQ(r.frames, 60u);
    // Both products fit in 32 bits (50 * 1000003 is 50000150), so the unsigned arithmetic here
    // equals the 64-bit products made in play().
    EXPECT_EQ(r.hashes, (std::vector<uint64_t>{25 * 1000003u, 50 * 1000003u}));
    EXPECT_EQ(r.finalHash, 42u);
    EXPECT_FALSE(r.enteredTable) << "a battle never enters the table";
    ReplayPlayback playback(r);
    for (int f = 1; f <= 60; ++f) EXPECT_EQ(playback.next(), turning(f)) << f;
    EXPECT_EQ(desk.lastReplay(), readFile(root.file("last.replay")));

    // A ranking round that entered the table: kept for good, and now the record file's.
    ReplaySettings ranking;
    ranking.battleMode = 0;
    desk.matchStarted(ReplayStart{ReplayStart::Seed, {78}}, ranking);
    play(desk, 10);
    desk.matchEnded(43, true);
    ASSERT_TRUE(decodeReplay(readFile(root.file("last.replay")), r, refusal, SimulationVersion));
    EXPECT_TRUE(r.enteredTable);
    EXPECT_EQ(r.frames, 10u);

    // The two may end in the same millisecond, so their names are told apart by the mode,
    // not by their order.
    std::vector<std::string> names = namesIn(root.file("replays"));
    ASSERT_EQ(names.size(), 2u);
    ReplayName first, second;
    ASSERT_TRUE(parseReplayName(names[0], first));
    ASSERT_TRUE(parseReplayName(names[1], second));
    // The parsed names and the file names are swapped together, because the last check compares
    // names[1] with the ranking match, the one that ended last.
    if (first.mode != "team") {
        std::swap(first, second);
        std::swap(names[0], names[1]);
    }
    EXPECT_EQ(first.mode, "team");
    EXPECT_FALSE(first.kept);
    EXPECT_EQ(second.mode, "ranking");
    EXPECT_TRUE(second.kept);
    EXPECT_EQ(desk.lastReplayName(), names[1]);
}

TEST(ReplayDesk, AWatchedMatchGetsItsInputsBackAndIsNotRecorded) {
    TempFolder root;
    ReplayDesk recorder;
    // No folder is set on this desk; the recording is taken from lastReplay() instead.
    recorder.matchStarted(ReplayStart{ReplayStart::Seed, {5}}, ReplaySettings());
    play(recorder, 80);
    // The closing hash follows the same formula as play(), so the undisturbed run below also
    // agrees at frame 80.
    recorder.matchEnded(80 * 1000003u, false);
    Replay r;
    ReplayRefusal refusal;
    ASSERT_TRUE(decodeReplay(recorder.lastReplay(), r, refusal, SimulationVersion));

    // 0 disturbs no frame, 50 is a regular hash frame, and 80 is the last frame, which is held
    // against the closing hash.
    for (int wrongAt : {0, 50, 80}) {
        ReplayDesk desk;
        desk.setFolder(root.file("replays"));
        desk.watch(r);
        desk.matchStarted(r.start, r.settings);
        EXPECT_FALSE(desk.recording());
        int f = 0, parted = 0;
        while (desk.inputsLeft()) {
            f += 1;
            EXPECT_EQ(desk.nextInput(), turning(f));
            ReplayRefusal why;
            if (!desk.checkFrame([&] { return uint64_t(f) * 1000003u + (f == wrongAt); }, why)) {
                parted += 1;
                EXPECT_NE(why.message.find("after frame " + std::to_string(f)), std::string::npos)
                    << why.message;
            }
        }
        // A mismatch does not end the watching: with frame 50 wrong, the inputs still run on to
        // frame 80.
        EXPECT_EQ(f, 80);
        EXPECT_TRUE(desk.playedOut());
        EXPECT_EQ(parted, wrongAt ? 1 : 0) << wrongAt;
        desk.matchEnded(0, false);
        EXPECT_FALSE(exists(root.file("replays"))) << "watching records nothing";
    }
}

}  // namespace

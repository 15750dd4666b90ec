// The match's state: what a save keeps is all a frame needs (a restored match, even in
// another scene object, plays on exactly as the first), bytes that are not a whole state
// are refused, and the sync test finds state changed outside the frame.
#include <gtest/gtest.h>

#include <string>

#include "app/sync_test.h"
#include "match/effect_list.h"
#include "match/match_state.h"
#include "match/painter.h"
#include "tests/flow/match_fixture.h"

namespace {

MatchSetup fourComputers() { return MatchSetup(); }

// A battle of four computers run `frames` frames into its first round (the item out and
// its effects going from about frame 650).
void runInto(MatchGame& m, int frames) {
    for (int n = 0; n < frames && m.inMatch(); ++n) m.game.frame();
    ASSERT_TRUE(m.inMatch());
}

TEST(MatchState, ARestoredMatchPlaysOnAsTheFirst) {
    for (int into : {1, 120, 700, 1300}) {
        MatchGame first(fourComputers(), 3);
        runInto(first, into);
        MatchSnapshot saved;
        first.scene().saveState(saved);
        const uint64_t savedHash = first.scene().stateHash();
        ASSERT_EQ(saved.hash(), savedHash) << into;
        // The first plays on as a game frame by frame, drawing as it goes.
        for (int n = 0; n < 300; ++n) first.game.frame();
        ASSERT_TRUE(first.inMatch()) << into;
        const uint64_t later = first.scene().stateHash();

        // Another match, elsewhere in its own round, takes the saved state and runs the same
        // frames from their records alone.
        MatchGame second(fourComputers(), 9);
        runInto(second, 40);
        ASSERT_NE(second.scene().stateHash(), savedHash);
        ASSERT_TRUE(second.scene().restoreState(saved)) << into;
        EXPECT_EQ(second.scene().stateHash(), savedHash) << into;
        for (int n = 0; n < 300; ++n) second.scene().simulate(FrameInput());
        EXPECT_EQ(second.scene().stateHash(), later) << into;
        EXPECT_EQ(second.scene().painter(2).getX(), first.scene().painter(2).getX()) << into;
        EXPECT_EQ(second.scene().effects().liveCount(), first.scene().effects().liveCount())
            << into;
    }
}

TEST(MatchState, BytesThatAreNotAWholeStateAreRefused) {
    MatchGame m(fourComputers(), 3);
    runInto(m, 700);
    MatchSnapshot saved;
    m.scene().saveState(saved);
    const struct {
        const char* what;
        int part;
        int shift;  // moves where the part ends
    } cases[] = {
        {"the effects cut short", StateEffects, -1},
        {"a byte too many in the painters", StatePainters, +1},
        {"the random numbers cut short", StateRandom, -4},
    };
    for (const auto& c : cases) {
        MatchSnapshot bad = saved;
        bad.partEnd[c.part] = static_cast<size_t>(static_cast<long>(bad.partEnd[c.part]) + c.shift);
        EXPECT_FALSE(m.scene().restoreState(bad)) << c.what;
    }
    // Random words whose places are no pair the generator can be in.
    MatchSnapshot bad = saved;
    bad.bytes[bad.partEnd[StateRandom] - 4] = 7;
    EXPECT_FALSE(m.scene().restoreState(bad));
    EXPECT_TRUE(m.scene().restoreState(saved));
}

TEST(MatchState, PartHashesNameWhatChanged) {
    MatchGame m(fourComputers(), 3);
    runInto(m, 700);
    uint64_t before[StatePartCount], after[StatePartCount];
    m.scene().statePartHashes(before);
    m.scene().painter(1).setWins(2);
    m.scene().statePartHashes(after);
    for (int p = 0; p < StatePartCount; ++p)
        EXPECT_EQ(before[p] != after[p], p == StatePainters) << statePartName(p);
}

TEST(SyncTest, PassesAMatchAndFindsStateChangedOutsideTheFrame) {
    for (int rollback : {1, 4, 8}) {
        MatchGame m(fourComputers(), 5);
        SyncTest sync(rollback);
        std::string failure;
        for (unsigned f = 1; f <= 900; ++f) {
            m.game.frame();
            ASSERT_TRUE(sync.check(m.game.app(), f, failure)) << failure;
        }
        EXPECT_EQ(sync.framesChecked(), 900u - rollback) << rollback;
        // A change no frame made: going back and playing again loses it.
        m.scene().painter(3).setWins(5);
        m.game.frame();
        EXPECT_FALSE(sync.check(m.game.app(), 901, failure)) << rollback;
        EXPECT_NE(failure.find("painters"), std::string::npos) << failure;
        EXPECT_NE(failure.find("frame 901"), std::string::npos) << failure;
    }
}

TEST(MatchRandom, TheGamesNumbersGoOnFromWhereTheMatchLeftThem) {
    MatchGame m(fourComputers(), 3);
    runInto(m, 700);
    const RandomSource atEnd = m.scene().randomSource();
    ASSERT_NE(atEnd, RandomSource(3));
    m.game.app().destroyScenes();
    EXPECT_EQ(m.game.app().randomSource(), atEnd);

    // A match given numbers of its own leaves the game's alone.
    MatchGame replayed(fourComputers(), 3);
    const RandomSource before = replayed.game.app().randomSource();
    replayed.scene().startRandomFrom(RandomSource(77));
    runInto(replayed, 700);
    replayed.game.app().destroyScenes();
    EXPECT_EQ(replayed.game.app().randomSource(), before);
}

}  // namespace

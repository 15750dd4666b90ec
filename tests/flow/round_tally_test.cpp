// Deciding a round, the tally's phases and durations, and the round clock.
#include <gtest/gtest.h>

#include <vector>

#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "tests/flow/match_fixture.h"

namespace {

struct DecisionCase {
    const char* what;
    bool single;
    int coverage[4];
    int winner;
};

TEST(RoundDecision, BattleCases) {
    const DecisionCase cases[] = {
        {"two lead together", true, {30, 30, 20, 20}, -1},
        {"a tie behind a zero", true, {0, 40, 40, 20}, -1},
        {"one point decides", true, {0, 40, 39, 21}, 1},
        {"disabled zeros do not tie with the best", true, {0, 50, 0, 49}, 1},
        {"all zero is a draw", true, {0, 0, 0, 0}, -1},
        {"the last painter can win", true, {10, 20, 30, 31}, 3},
        {"the first painter keeps a lead", true, {60, 10, 10, 10}, 0},
        {"teams level", false, {20, 30, 25, 25}, -1},
        {"first side ahead", false, {20, 31, 25, 25}, 0},
        {"second side credited to painter 2", false, {10, 10, 1, 20}, 2},
    };
    for (const DecisionCase& c : cases)
        EXPECT_EQ(decideRoundWinner(c.coverage, true, c.single), c.winner) << c.what;
}

TEST(RoundDecision, RankingAlwaysPainterZero) {
    const int coverage[4] = {0, 900, 900, 900};
    EXPECT_EQ(decideRoundWinner(coverage, false, true), 0);
}

// A scoreboard over four painters of a headless game, outside any scene.
class TallyTest : public ::testing::Test {
protected:
    void build(const MatchSetup& setup) {
        applySetup(*game.app().settings, setup);
        board = std::make_unique<Scoreboard>(&game.app());
        const int bodies[4][5] = {{109, 110, 246, 160, 126}, {114, 116, 247, 161, 127},
                                  {115, 112, 248, 162, 128}, {111, 113, 249, 163, 129}};
        for (int i = 0; i < 4; ++i) {
            const int* b = bodies[i];
            painters[i] = std::make_unique<Painter>(&game.app(), b[0], b[1], b[2], b[3], b[4]);
            board->setPainter(painters[i].get(), i);
        }
    }
    void setCoverage(const std::vector<int>& c) {
        for (int i = 0; i < 4; ++i) painters[i]->setCoverage(c[i]);
    }
    // Steps from start to TallyDone, recording the phase at every step.
    int runTally(std::vector<int>* phases = nullptr, std::vector<int>* soundSteps = nullptr) {
        board->start();
        game.sounds();
        int steps = 0;
        while (board->phase() != TallyDone && steps < 10000) {
            board->step();
            ++steps;
            if (phases) phases->push_back(board->phase());
            if (soundSteps)
                for (int s : game.sounds()) soundSteps->push_back(s * 10000 + steps);
        }
        return steps;
    }
    TestGame game;
    std::unique_ptr<Scoreboard> board;
    std::unique_ptr<Painter> painters[4];
};

TEST_F(TallyTest, SingleBattleLasts270AndCreditsTheWinner) {
    build(MatchSetup());
    setCoverage({10, 40, 30, 20});
    painters[1]->setWins(1);
    std::vector<int> sounds;
    EXPECT_EQ(runTally(nullptr, &sounds), 270);
    EXPECT_EQ(board->roundWinner(), 1);
    EXPECT_EQ(painters[1]->wins(), 2);
    EXPECT_EQ(painters[0]->wins() + painters[2]->wins() + painters[3]->wins(), 0);
    // Slide at 10, four reveals 20 frames apart after the 80 of the slide, the winner's
    // fanfare on the first step of its phase.
    const std::vector<int> expected = {179 * 10000 + 10, 220 * 10000 + 100, 220 * 10000 + 120,
                                       220 * 10000 + 140, 220 * 10000 + 160, 184 * 10000 + 181};
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(board->y(), 59);
}

TEST_F(TallyTest, TeamBattleLasts285AndCreditsTheSidesFirstPainter) {
    MatchSetup s;
    s.single = false;
    build(s);
    setCoverage({10, 20, 25, 30});
    EXPECT_EQ(runTally(), 285);
    EXPECT_EQ(board->roundWinner(), 2);
    EXPECT_EQ(painters[2]->wins(), 1);
    EXPECT_EQ(painters[3]->wins(), 0);
}

TEST_F(TallyTest, DrawnRoundTakesAsLongAndCreditsNobody) {
    build(MatchSetup());
    setCoverage({30, 30, 20, 20});
    std::vector<int> phases;
    EXPECT_EQ(runTally(&phases), 270);
    EXPECT_EQ(board->roundWinner(), -1);
    EXPECT_EQ(phases[80 + 100 - 1], TallyDraw);
    for (auto& p : painters) EXPECT_EQ(p->wins(), 0);
}

TEST_F(TallyTest, RankingCountUpTimes) {
    MatchSetup s;
    s.battle = false;
    build(s);
    for (int score : {0, 5, 6, 7, 734, 970}) {
        setCoverage({score, 0, 0, 0});
        EXPECT_EQ(runTally(), 80 + 12 + score / 6 + 80) << score;
        EXPECT_EQ(board->countUp(), score) << score;
        EXPECT_EQ(painters[0]->wins(), 0);
    }
}

TEST_F(TallyTest, HiddenAgainWhenTheSceneSaysSo) {
    build(MatchSetup());
    setCoverage({1, 2, 3, 4});
    runTally();
    board->setPhase(TallyHidden);
    EXPECT_EQ(board->phase(), TallyHidden);
    EXPECT_EQ(board->phaseCounter(), 0u);
}

// Ticks of a whole round at which an item falls due.
std::vector<int> dueTicks(StatusBar& bar, std::vector<int>* spawnedAtDue = nullptr) {
    std::vector<int> due;
    bar.reset();
    for (int n = 1; bar.timeLeft() > 0; ++n) {
        bar.tick();
        if (bar.itemDue()) {
            due.push_back(n);
            if (spawnedAtDue) spawnedAtDue->push_back(bar.itemsSpawned());
        }
    }
    return due;
}

TEST(RoundClock, ItemTimesInBothModes) {
    struct Case {
        bool battle;
        unsigned length;
        std::vector<int> due;
        int firstTicks;
    };
    // The tick that ends the round also raises the flag, too late for an item.
    const Case cases[] = {{true, 2200, {550, 1100, 1650, 2200}, 0}, {false, 1650, {550, 1100, 1650}, 5}};
    for (const Case& c : cases) {
        TestGame game;
        MatchSetup s;
        s.battle = c.battle;
        applySetup(*game.app().settings, s);
        StatusBar bar(&game.app());
        bar.reset();
        EXPECT_EQ(bar.timeLeft(), c.length);
        EXPECT_EQ(bar.ticks(), c.firstTicks);
        std::vector<int> spawned;
        EXPECT_EQ(dueTicks(bar, &spawned), c.due) << c.battle;
        for (size_t k = 0; k < spawned.size(); ++k) EXPECT_EQ(spawned[k], static_cast<int>(k) + 1);
        // A second round starts afresh.
        bar.reset();
        EXPECT_EQ(bar.itemsSpawned(), 0);
        EXPECT_FALSE(bar.itemDue());
    }
}

TEST(RoundClock, SegmentsUsedOneEvery110Ticks) {
    TestGame game;
    applySetup(*game.app().settings, MatchSetup());
    StatusBar bar(&game.app());
    bar.reset();
    bar.tick();
    EXPECT_EQ(bar.ticks(), 0);
    for (int n = 2; n <= 110; ++n) bar.tick();
    EXPECT_EQ(bar.ticks(), 1);
    EXPECT_FALSE(bar.itemDue());
}

}  // namespace

// Deciding a round, the tally's phases and durations, and the round clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/number_display.h"
#include "gfx/sprite.h"
#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "tests/flow/match_fixture.h"

namespace {

// Whether the w x h block at (x, y) is the same on both surfaces.
bool sameBlock(const Surface& a, const Surface& b, int x, int y, int w, int h) {
    // Each surface is indexed with its own pitch, so the two may differ in it. Nothing is clipped:
    // the block must lie inside both surfaces. An empty block counts as the same.
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            if (a.pixels()[row * a.pitch() + col] != b.pixels()[row * b.pitch() + col])
                return false;
    return true;
}

// The size comes from the first surface, so the second must be at least as large.
bool samePicture(const Surface& a, const Surface& b) {
    return sameBlock(a, b, 0, 0, a.width(), a.height());
}

// The expected winner is a painter's index, or -1 for a draw. In a team battle it can only be 0 or
// 2, the first painter of each side.
struct DecisionCase {
    const char* what;
    bool single;
    int coverage[4];
    int winner;
};

TEST(RoundDecision, BattleCases) {
    // Team cases compare sums: 20 + 31 = 51 beats 25 + 25 = 50, so side one wins. In the last, 10
    // + 10 = 20 loses to 1 + 20 = 21, and the answer is 2 although painter 3 did nearly all of it.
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
    // By the battle rules three painters level at 900 would be a draw. Getting 0 here shows that a
    // ranking round does not look at the coverage.
    const int coverage[4] = {0, 900, 900, 900};
    EXPECT_EQ(decideRoundWinner(coverage, false, true), 0);
}

// A scoreboard over four painters of a headless game, outside any scene.
class TallyTest : public ::testing::Test {
protected:
    // May be called again within a test to start afresh. The settings are applied before the board
    // is made, and the board is replaced before the painters, so the old board is gone before the
    // painters it was given. The fixture keeps ownership; the board is handed plain pointers.
    void build(const MatchSetup& setup) {
        applySetup(game.app().settings(), setup);
        board = std::make_unique<Scoreboard>(&game.app());
        // One row per painter, in index order. The five ids in a row go to the Painter constructor
        // by position, so their order must stay as it is.
        const int bodies[4][5] = {
            {bitmaps::PinkBrush.id, bitmaps::PinkDot.id, bitmaps::PinkBigDot.id,
             bitmaps::PinkSplash.id, bitmaps::PinkTumble.id},
            {bitmaps::BlueBrush.id, bitmaps::BlueDot.id, bitmaps::BlueBigDot.id,
             bitmaps::BlueSplash.id, bitmaps::BlueTumble.id},
            {bitmaps::OrangeBrush.id, bitmaps::OrangeDot.id, bitmaps::OrangeBigDot.id,
             bitmaps::OrangeSplash.id, bitmaps::OrangeTumble.id},
            {bitmaps::GreenBrush.id, bitmaps::GreenDot.id, bitmaps::GreenBigDot.id,
             bitmaps::GreenSplash.id, bitmaps::GreenTumble.id},
        };
        for (int i = 0; i < 4; ++i) {
            const int* b = bodies[i];
            painters[i] = std::make_unique<Painter>(&game.app(), b[0], b[1], b[2], b[3], b[4]);
            board->setPainter(painters[i].get(), i);
        }
    }
    // Needs at least four values, one for each painter.
    void setCoverage(const std::vector<int>& c) {
        for (int i = 0; i < 4; ++i) painters[i]->setCoverage(c[i]);
    }
    // Steps from start to TallyDone, recording the phase at every step.
    int runTally(std::vector<int>* phases = nullptr, std::vector<int>* soundSteps = nullptr) {
        // Sounds left from before or made by the start itself are dropped, so those recorded below
        // belong to a step.
        board->start();
        game.sounds();
        int steps = 0;
        // The limit turns a tally that never finishes into a wrong step count instead of a hang.
        while (board->phase() != TallyDone && steps < 10000) {
            board->step();
            ++steps;
            // Recorded after the step, so phases[k] is the phase that step k + 1 left behind.
            if (phases) phases->push_back(board->phase());
            // Sound and step are packed into one number: sound 179 at step 10 becomes 1790010.
            // This holds them apart as long as steps stay below 10000.
            if (soundSteps)
                for (int s : game.sounds()) soundSteps->push_back(s * 10000 + steps);
        }
        return steps;
    }
    // The tally started afresh, stepped until it is in `phase` with counter c, and drawn.
    std::unique_ptr<Surface> pictureAt(int phase, unsigned c) {
        // Every call replays the tally from the start, with its side effects: a picture taken
        // after the winner's phase credits the winner once more. The position is tested before
        // stepping, so count 0 of a phase can be asked for. If the position is never reached, the
        // two expectations below fail.
        board->start();
        for (int n = 0; n < 10000; ++n) {
            if (board->phase() == phase && board->phaseCounter() == c) break;
            board->step();
        }
        EXPECT_EQ(board->phase(), phase);
        EXPECT_EQ(board->phaseCounter(), c);
        auto picture = std::make_unique<Surface>(640, 480);
        board->draw(picture.get());
        return picture;
    }
    TestGame game;
    std::unique_ptr<Scoreboard> board;
    std::unique_ptr<Painter> painters[4];
};

TEST_F(TallyTest, SingleBattleLasts270AndCreditsTheWinner) {
    build(MatchSetup());
    setCoverage({10, 40, 30, 20});
    // Starting from one win shows that the credit adds to the count instead of setting it.
    painters[1]->setWins(1);
    std::vector<int> sounds;
    // That is 80 steps of slide, 100 of reveals, and 90 for the winner and the pause together.
    EXPECT_EQ(runTally(nullptr, &sounds), 270);
    EXPECT_EQ(board->roundWinner(), 1);
    EXPECT_EQ(painters[1]->wins(), 2);
    EXPECT_EQ(painters[0]->wins() + painters[2]->wins() + painters[3]->wins(), 0);
    // Slide at 10, four reveals 20 frames apart after the 80 of the slide, the winner's
    // fanfare on the first step of its phase.
    const std::vector<int> expected = {179 * 10000 + 10,  220 * 10000 + 100, 220 * 10000 + 120,
                                       220 * 10000 + 140, 220 * 10000 + 160, 184 * 10000 + 181};
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(board->y(), 59);
}

TEST_F(TallyTest, TeamBattleLasts285AndCreditsTheSidesFirstPainter) {
    MatchSetup s;
    s.single = false;
    build(s);
    // The sides stand at 30 and 55. Painter 3 has more than painter 2, yet the win goes to painter
    // 2, who stands for the side.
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
    // Index 179 is the phase after step 180, the point where a decided round would turn to its
    // winner instead.
    EXPECT_EQ(phases[80 + 100 - 1], TallyDraw);
    for (auto& p : painters) EXPECT_EQ(p->wins(), 0);
}

TEST_F(TallyTest, RankingCountUpTimes) {
    MatchSetup s;
    s.battle = false;
    build(s);
    // The scores sit around the steps of the division by 6: 0 and 5 add no step, 6 and 7 add one.
    // For 734 the whole takes 80 + 12 + 122 + 80 = 294 steps, and the count must still end on 734,
    // not on 122 * 6 = 732.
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
    // Setting the phase from outside must also put its counter back to 0.
    board->setPhase(TallyHidden);
    EXPECT_EQ(board->phase(), TallyHidden);
    EXPECT_EQ(board->phaseCounter(), 0u);
}

TEST_F(TallyTest, DrawGameUnfoldsStandsFoldsAndStaysAway) {
    build(MatchSetup());
    setCoverage({30, 30, 20, 20});
    struct Pair {
        unsigned a, b;
        bool same;
    };
    // 10 points of height a step up to full, full until 60, down again 10 a step.
    const Pair pairs[] = {
        {0, 70, true},  {0, 79, true},  {3, 67, true},   {9, 61, true},
        {10, 60, true}, {10, 35, true}, {10, 55, true},  {0, 1, false},
        {3, 4, false},  {9, 10, false}, {60, 61, false}, {69, 70, false},
    };
    for (const Pair& p : pairs) {
        const auto a = pictureAt(TallyDraw, p.a);
        const auto b = pictureAt(TallyDraw, p.b);
        EXPECT_EQ(samePicture(*a, *b), p.same) << "steps " << p.a << " and " << p.b;
    }
    // Before it unfolds there is nothing of it: the panel as the pause shows it.
    EXPECT_TRUE(samePicture(*pictureAt(TallyDraw, 0), *pictureAt(TallyPause, 1)));
}

TEST_F(TallyTest, TheNewTrophyShrinksOntoThePlaceItKeeps) {
    struct Case {
        const char* what;
        bool single;
        std::vector<int> coverage;
        int winner;
    };
    const Case cases[] = {
        {"single battle", true, {10, 20, 40, 30}, 2},
        {"first side", false, {30, 20, 25, 24}, 0},
        {"second side", false, {10, 20, 25, 24}, 2},
    };
    for (const Case& c : cases) {
        MatchSetup s;
        s.single = c.single;
        // A new board and new painters for each case, as the mode changes and the wins must not
        // carry over.
        build(s);
        setCoverage(c.coverage);
        // One earlier win puts a trophy in the row already, so the new one has to land beside it
        // and not in an empty row.
        painters[c.winner]->setWins(1);
        const auto large = pictureAt(TallyWinner, 0);
        // Steps 24 and 25 pin the landing: still moving at the first, at rest from the second
        // until the phase ends.
        const auto almost = pictureAt(TallyWinner, 24);
        const auto landed = pictureAt(TallyWinner, 25);
        const auto later = pictureAt(TallyWinner, 79);
        EXPECT_FALSE(samePicture(*large, *almost)) << c.what;
        EXPECT_FALSE(samePicture(*almost, *landed)) << c.what;
        EXPECT_TRUE(samePicture(*landed, *later)) << c.what;
        // Once credited, the row's own trophies take its place exactly.
        const auto credited = pictureAt(TallyPause, 1);
        // The four pictures above all stop inside the winner's phase, before the credit, so only
        // the replay into the pause has added a win: 1 + 1 = 2. Another picture from the pause
        // would make it 3.
        EXPECT_EQ(painters[c.winner]->wins(), 2) << c.what;
        EXPECT_TRUE(samePicture(*landed, *credited)) << c.what;
    }
}

TEST_F(TallyTest, ASidesTotalShowsAtMost99) {
    MatchSetup s;
    s.single = false;
    build(s);
    // The first side's total when the panel rests at (70, 59): the bracket 48 pixels
    // right of the 140-pixel labels at x + 80, the two big digits 22 right of it.
    const int x = 70 + 80 + 140 + 48 + 22, y = 59 + 99, w = 2 * 22, h = 34;
    // The second side stays at 20, so pictures differ only through the first side's sum.
    auto totalOf = [&](int a, int b) {
        setCoverage({a, b, 10, 10});
        return pictureAt(TallyReveal, 100);  // both totals shown, the round not yet decided
    };
    // The sums are 110, 99 and 98. The first two must look alike; the third must differ, which
    // proves that the block compared really holds the digits.
    const auto over = totalOf(60, 50);
    const auto capped = totalOf(50, 49);
    const auto below = totalOf(50, 48);
    EXPECT_TRUE(sameBlock(*over, *capped, x, y, w, h));
    EXPECT_FALSE(sameBlock(*capped, *below, x, y, w, h));
}

// Ticks of a whole round at which an item falls due.
std::vector<int> dueTicks(StatusBar& bar, std::vector<int>* spawnedAtDue = nullptr) {
    // Ticks are numbered from 1 after the reset. The flag is read after each tick and before the
    // time is tested again, so the tick that ends the round is included.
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
    const Case cases[] = {{true, 2200, {550, 1100, 1650, 2200}, 0},
                          {false, 1650, {550, 1100, 1650}, 5}};
    for (const Case& c : cases) {
        TestGame game;
        MatchSetup s;
        s.battle = c.battle;
        applySetup(game.app().settings(), s);
        StatusBar bar(&game.app());
        bar.reset();
        EXPECT_EQ(bar.timeLeft(), c.length);
        EXPECT_EQ(bar.ticks(), c.firstTicks);
        std::vector<int> spawned;
        EXPECT_EQ(dueTicks(bar, &spawned), c.due) << c.battle;
        // The count of items has already gone up when the flag is seen: 1 at the first, 2 at the
        // second, and so on.
        for (size_t k = 0; k < spawned.size(); ++k) EXPECT_EQ(spawned[k], static_cast<int>(k) + 1);
        // A second round starts afresh.
        bar.reset();
        EXPECT_EQ(bar.itemsSpawned(), 0);
        // The flag was raised by the last tick of the round before, so this shows that the reset
        // clears it.
        EXPECT_FALSE(bar.itemDue());
    }
}

TEST(RoundClock, SegmentsUsedOneEvery110Ticks) {
    TestGame game;
    applySetup(game.app().settings(), MatchSetup());
    StatusBar bar(&game.app());
    bar.reset();
    bar.tick();
    EXPECT_EQ(bar.ticks(), 0);
    // Starts at 2 because one tick has been made above; after the loop there have been 110.
    for (int n = 2; n <= 110; ++n) bar.tick();
    EXPECT_EQ(bar.ticks(), 1);
    // One segment is not enough for an item, which takes five: 5 * 110 = 550 ticks.
    EXPECT_FALSE(bar.itemDue());
}

TEST(RoundClock, TheBarShowsSegmentsRoundAndMode) {
    struct Case {
        const char* what;
        bool battle, single;
        int ticks;              // clock ticks after the reset
        std::vector<int> used;  // segments shown as time used
        int round;
        int label;  // mode label frame
    };
    // Segments are used up from the right, 19 first. After 1100 ticks 1100 / 110 = 10 are gone, 10
    // to 19; the ranking round has lost 15 to 19 before its first tick.
    const Case cases[] = {
        {"battle, first tick", true, true, 1, {}, 1, 0},
        {"battle, 110th tick", true, true, 110, {19}, 1, 0},
        {"battle, half time", true, true, 1100, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 12, 0},
        {"team battle", true, false, 0, {}, 3, 1},
        {"ranking starts a quarter used", false, true, 0, {15, 16, 17, 18, 19}, 1, 2},
    };
    for (const Case& c : cases) {
        TestGame game;
        MatchSetup s;
        s.battle = c.battle;
        s.single = c.single;
        applySetup(game.app().settings(), s);
        StatusBar bar(&game.app());
        bar.reset();
        bar.setRound(c.round);
        for (int n = 0; n < c.ticks; ++n) bar.tick();
        Surface shown(640, 480);
        bar.draw(&shown);

        // Each piece on its own over the plain bar, where the bar should put it.
        Sprite plain(202, 1);
        plain.setTransparent(0);
        // Each expected picture holds the bare bar and one piece. Only that piece's block is
        // compared, so the pieces left out do not matter and a failure names the one that is
        // wrong.
        auto barWith = [&](const std::function<void(Surface*)>& piece) {
            auto picture = std::make_unique<Surface>(640, 480);
            plain.drawAt(0, 448, picture.get());
            piece(picture.get());
            return picture;
        };
        Sprite segment(131, 2), marker(207, 2);
        // Segments lie 17 pixels apart and are compared 16 wide, from x = 152 for the first to 475
        // for the last. Those at 5, 10 and 15, the quarters of the bar, have a look of their own,
        // with the same two frames: 0 for time left, 1 for time used.
        for (int i = 0; i < 20; ++i) {
            Sprite& look = (i == 5 || i == 10 || i == 15) ? marker : segment;
            look.setFrame(std::find(c.used.begin(), c.used.end(), i) != c.used.end() ? 1 : 0);
            const auto expected = barWith([&](Surface* t) { look.drawAt(152 + 17 * i, 457, t); });
            EXPECT_TRUE(sameBlock(shown, *expected, 152 + 17 * i, 457, 16, 16))
                << c.what << ", segment " << i;
        }
        NumberDisplay digits(206);
        const auto round = barWith([&](Surface* t) {
            // The display draws onto its target, so this has to be set before the number is drawn.
            digits.setTarget(t);
            digits.drawNumber(67, 456, static_cast<unsigned>(c.round), 2);
        });
        EXPECT_TRUE(sameBlock(shown, *round, 67, 456, 24, 18)) << c.what << ", round";
        Sprite label(205, 3);
        // Frame 0 is for a single battle, 1 for a team battle and 2 for ranking.
        label.setFrame(c.label);
        const auto mode = barWith([&](Surface* t) { label.drawAt(507, 456, t); });
        EXPECT_TRUE(sameBlock(shown, *mode, 507, 456, 128, 18)) << c.what << ", mode";
    }
}

}  // namespace

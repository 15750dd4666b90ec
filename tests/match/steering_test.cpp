#include <gtest/gtest.h>

#include <set>

#include "gfx/direction.h"
#include "tests/match/world_fixture.h"

namespace {

// Painter 0 is the computer under test; the rivals are parked far away in the other
// quarters unless a case moves them. No item lies on the canvas.
class Steering : public ::testing::Test {
protected:
    World w;
    Painter& p = w.p(0);
    void SetUp() override { w.place(0, 300, 200, 0); }
    void disableRivals() {
        for (int i = 1; i < 4; ++i) w.p(i).setKind(DISABLED);
    }
};

TEST_F(Steering, OnlyComputersAreSteered) {
    for (int kind : {HUMAN, DISABLED}) {
        p.setKind(kind);
        w.place(1, 330, 200, 128);  // a threat straight ahead
        w.putItem(ItemShoe, 100, 50);
        for (unsigned f = 0; f < 30; ++f) p.steer(f);
        EXPECT_EQ(p.getHeading(), 0) << kind;
        EXPECT_EQ(p.isTurning(), 0) << kind;
    }
}

TEST_F(Steering, WeavesWithoutChangingItsMeanHeading) {
    disableRivals();
    const int start = 40;
    w.place(0, 300, 200, start);
    std::vector<int> offsets;
    for (unsigned f = 0; f < 48; ++f) {
        p.steer(f);
        offsets.push_back(wrapDirection(p.getHeading() - start + 128) - 128);
    }
    // Left for 6, right for 12, left for 6.
    const int expected[24] = {4,  8,  12,  16,  20,  24,  20,  16,  12,  8,  4,  0,
                              -4, -8, -12, -16, -20, -24, -20, -16, -12, -8, -4, 0};
    for (int f = 0; f < 48; ++f) EXPECT_EQ(offsets[f], expected[f % 24]) << "frame " << f;
    // And moving too, through stepPainters: the heading is back every 24 frames.
    World v;
    for (int i = 1; i < 4; ++i) v.p(i).setKind(DISABLED);
    v.place(0, 150, 300, start);
    for (unsigned f = 0; f < 48; ++f) {
        stepPainters(v.painters, f);
        if (f % 24 == 23) {
            EXPECT_EQ(v.p(0).getHeading(), start) << f;
        }
    }
}

TEST_F(Steering, ARivalCloseByStartsASwerve) {
    // Heading 0. Rival positions relative to the centre and the swerve expected.
    const struct {
        const char* name;
        int dx, dy;
        bool threat;
        int target;
    } cases[] = {
        {"ahead within 130", 120, 0, true, 244},     // straight ahead: swerve right
        {"ahead to the left", 110, -30, true, 244},  // counter-clockwise side: right
        {"ahead to the right", 110, 30, true, 12},   // clockwise side: left
        {"behind within 80", -70, 0, true, 244},
        {"beside within 80", 0, -75, true, 244},
        {"below within 80", 0, 75, true, 12},
        {"ahead beyond 130", 135, 0, false, -1},
        {"behind beyond 80", -90, 0, false, -1},
        {"outside the cone", 60, -100, false, -1},  // 65 steps off the heading
    };
    for (const auto& c : cases) {
        World v;
        Painter& q = v.p(0);
        v.place(0, 300, 200, 0);
        v.place(1, 300 + c.dx, 200 + c.dy, 128);
        q.steer(100);  // 100/6 = 16, q 0: weave left
        EXPECT_EQ(q.isTurning(), c.threat ? 1 : 0) << c.name;
        if (c.threat) {
            EXPECT_EQ(q.steerTarget(), c.target) << c.name;
        }
    }
}

TEST_F(Steering, ThreatIsTheNearestAndBumpedRivalsCount) {
    w.place(1, 370, 200, 0);  // 70 ahead
    w.place(2, 300, 140, 0);  // 60 above: nearer
    w.p(1).setCondition(ConditionBumped);
    EXPECT_EQ(p.findThreat(), 1);  // rivals index 1 is painter 2
    w.p(2).setKind(DISABLED);
    EXPECT_EQ(p.findThreat(), 0);  // painter 1, bumped, still counts
    w.p(1).setKind(DISABLED);
    EXPECT_EQ(p.findThreat(), -1);
}

TEST_F(Steering, ConeAheadWrapsAroundZero) {
    // Heading 8: the cone runs 232..40 through 0. A rival at direction 250, 100 away.
    w.place(0, 300, 200, 8);
    int dx = roundToInt(100 * cosOf(250)), dy = -roundToInt(100 * sinOf(250));
    w.place(1, 300 + dx, 200 + dy, 0);
    EXPECT_EQ(p.findThreat(), 0);
    w.place(0, 300, 200, 100);
    EXPECT_EQ(p.findThreat(), -1);
}

TEST_F(Steering, ATurnInProgressIgnoresEverything) {
    disableRivals();
    w.place(0, 1, 200, 128);  // at the left wall going left
    p.setReactionDelay(50);
    p.steer(0);
    ASSERT_EQ(p.isTurning(), 1);
    int target = p.steerTarget();
    const int delay = p.reactionDelay();  // counted down once before the wall was seen
    // Now an item, the delay run out and a rival close: all ignored until the turn ends.
    w.p(1).setKind(COMPUTER);
    w.place(1, 40, 200, 0);
    w.putItem(ItemShoe, 300, 400);
    int frames = 0, heading = p.getHeading();
    while (p.isTurning() && frames < 64) {
        p.steer(static_cast<unsigned>(frames));
        int change = wrapDirection(p.getHeading() - heading + 128) - 128;
        EXPECT_EQ(std::abs(change), 4) << "frame " << frames;
        heading = p.getHeading();
        EXPECT_EQ(p.reactionDelay(), delay) << "frame " << frames;
        ++frames;
    }
    EXPECT_EQ(p.getHeading(), target);
    EXPECT_EQ(frames, std::abs(wrapDirection(target - 128 + 128) - 128) / 4);
}

TEST_F(Steering, GoesForTheItemOnceTheDelayHasRunOut) {
    disableRivals();
    w.place(0, 300, 200, 0);
    w.putItem(ItemBrushes, 100, 30);  // up and to the left
    p.setReactionDelay(5);
    for (unsigned f = 0; f < 5; ++f) {
        p.steer(f);
        EXPECT_EQ(p.reactionDelay(), 4 - static_cast<int>(f));
    }
    // The fifth frame ran the delay out and already aimed: from here only left turns until
    // the item lies within 10 steps, then the heading holds.
    int want =
        directionTo(p.getCentreX(), p.getCentreY(), w.item.getCentreX(), w.item.getCentreY());
    int last = p.getHeading();
    for (unsigned f = 5; f < 60; ++f) {
        p.steer(f);
        int diff = wrapDirection(want - last);
        if (diff > 10 && diff <= 128)
            EXPECT_EQ(p.getHeading(), addDirection(last, 4)) << f;
        else
            EXPECT_EQ(p.getHeading(), last) << f;
        last = p.getHeading();
    }
    int off = wrapDirection(want - p.getHeading() + 128) - 128;
    EXPECT_LE(std::abs(off), 10);
}

TEST_F(Steering, AimsRightWhenTheGoalIsClockwise) {
    disableRivals();
    w.place(0, 300, 100, 0);
    w.putItem(ItemShoe, 300, 350);  // straight below: direction 192, diff 192
    p.steer(0);
    EXPECT_EQ(p.getHeading(), 252);
}

TEST_F(Steering, DryPaintersChaseTheNearestRivalAndDoNotSwerve) {
    p.setCondition(ConditionDry);
    p.setReactionDelay(0);
    w.place(0, 300, 200, 0);
    w.place(1, 350, 200, 128);  // a threat 50 ahead: no swerve when dry
    w.place(2, 300, 100, 0);
    w.place(3, 100, 400, 0);
    EXPECT_EQ(p.nearestRival(), 0);
    p.steer(0);
    EXPECT_EQ(p.isTurning(), 0);
    EXPECT_EQ(p.getHeading(), 0);  // straight at painter 1: no turn
    // With painter 1 out of the game, painter 2 above is the goal: a left turn.
    w.p(1).setKind(DISABLED);
    p.steer(0);
    EXPECT_EQ(p.getHeading(), 4);
}

TEST_F(Steering, DryWithNoRivalMakesNoTurnNotEvenAtAWall) {
    disableRivals();
    p.setCondition(ConditionDry);
    w.place(0, 1, 200, 128);
    for (unsigned f = 0; f < 30; ++f) p.steer(f);
    EXPECT_EQ(p.getHeading(), 128);
    EXPECT_EQ(p.isTurning(), 0);
    // While the delay runs it still handles walls.
    p.setReactionDelay(10);
    p.steer(0);
    EXPECT_EQ(p.isTurning(), 1);
}

TEST_F(Steering, DryStillWeavesWhileItsDelayRuns) {
    disableRivals();
    p.setCondition(ConditionDry);
    p.setReactionDelay(30);
    w.place(0, 300, 200, 0);
    p.steer(0);
    EXPECT_EQ(p.getHeading(), 4);
    p.steer(6);
    EXPECT_EQ(p.getHeading(), 0);
}

// Which walls reflect which headings. Move bounds: x 1..601, y -13..393.
TEST_F(Steering, WallRules) {
    const struct {
        const char* name;
        int x, y, heading;
        bool reflects;
        int mirrored;  // the reflected heading before the spread
    } cases[] = {
        {"left wall going left", 1, 200, 128, true, 0},
        {"left wall going up-left", 1, 200, 96, true, 32},
        {"right wall going right", 601, 200, 0, true, 128},
        {"left wall going up", 1, 200, 64, false, 0},
        {"right wall going down", 601, 200, 192, false, 0},
        {"top wall going up", 300, -13, 64, true, 192},
        {"bottom wall going down-right", 300, 393, 224, true, 32},
        {"top wall going right", 300, -13, 0, false, 0},
        {"bottom wall going left", 300, 393, 128, false, 0},
        {"top-left corner going up", 1, -13, 64, true, 192},  // the side wall is skipped
        {"inside", 300, 200, 128, false, 0},
    };
    for (const auto& c : cases) {
        std::set<int> spreads;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            World v(seed);
            for (int i = 1; i < 4; ++i) v.p(i).setKind(DISABLED);
            v.place(0, c.x, c.y, c.heading);
            v.p(0).steer(0);
            EXPECT_EQ(v.p(0).isTurning(), c.reflects ? 1 : 0) << c.name;
            if (!c.reflects) {
                EXPECT_EQ(v.p(0).getHeading(), addDirection(c.heading, 4)) << c.name << ": weaves";
                break;
            }
            EXPECT_EQ(v.p(0).getHeading(), c.heading)
                << c.name << ": turns only from the next frame";
            spreads.insert(wrapDirection(v.p(0).steerTarget() - c.mirrored + 128) - 128);
        }
        if (c.reflects) {
            EXPECT_EQ(spreads, (std::set<int>{-8, -4, 0, 4, 8})) << c.name;
        }
    }
}

TEST_F(Steering, APainterAtAWallTurnsAwayAndLeaves) {
    disableRivals();
    w.place(0, 1, 200, 128);
    for (unsigned f = 0; f < 80; ++f) stepPainters(w.painters, f);
    EXPECT_GT(p.getX(), 40);
}

TEST_F(Steering, TwoComputersHeadingAtEachOtherSwerve) {
    w.p(2).setKind(DISABLED);
    w.p(3).setKind(DISABLED);
    w.place(0, 100, 200, 0);
    w.place(1, 400, 200, 128);
    int frame = 0, before = 0;
    while (!p.isTurning() && frame < 100) {
        before = p.getHeading();
        stepPainters(w.painters, static_cast<unsigned>(frame++));
    }
    ASSERT_TRUE(p.isTurning());
    ASSERT_TRUE(w.p(1).isTurning());
    double d =
        distanceBetween(p.getCentreX(), p.getCentreY(), w.p(1).getCentreX(), w.p(1).getCentreY());
    EXPECT_LT(d, 130.0);
    EXPECT_GT(d, 110.0);
    // 12 steps from the heading it had when it saw the rival (the weave still turned it by 4
    // in that frame).
    EXPECT_EQ(std::abs(wrapDirection(p.steerTarget() - before + 128) - 128), 12);
}

// Where the aim turns: more than 10 steps to the left up to straight behind turns left,
// more than 10 to the right turns right, within 10 either side holds.
TEST_F(Steering, AimTurnsOnlyBeyondTenSteps) {
    const struct {
        int diff;  // goal direction minus heading, 0..255
        int turn;
    } cases[] = {{0, 0},    {10, 0},   {11, 4},  {127, 4}, {128, 4},
                 {129, -4}, {245, -4}, {246, 0}, {255, 0}};
    disableRivals();
    w.putItem(ItemShoe, 100, 50);
    const int goal =
        directionTo(p.getCentreX(), p.getCentreY(), w.item.getCentreX(), w.item.getCentreY());
    for (const auto& c : cases) {
        const int heading = wrapDirection(goal - c.diff);
        w.place(0, 300, 200, heading);
        p.steer(0);  // weaving would turn left
        EXPECT_EQ(p.getHeading(), wrapDirection(heading + c.turn)) << "diff " << c.diff;
        EXPECT_EQ(p.isTurning(), 0) << "diff " << c.diff;
    }
}

// The reaction delay counts down to 0 and no further; whatever it was set to, once it is
// 0 the item is the goal.
TEST_F(Steering, ReactionDelayEndsAtZero) {
    const struct {
        int set, after;
        bool aims;  // at the item straight below: a right turn instead of the weave's left
    } cases[] = {{3, 2, false}, {1, 0, true}, {0, 0, true}, {-5, 0, true}};
    disableRivals();
    w.putItem(ItemShoe, 300, 350);
    for (const auto& c : cases) {
        w.place(0, 300, 100, 0);
        p.setReactionDelay(c.set);
        p.steer(0);
        EXPECT_EQ(p.reactionDelay(), c.after) << "set " << c.set;
        EXPECT_EQ(p.getHeading(), c.aims ? 252 : 4) << "set " << c.set;
    }
}

// The edges of the threat test: under 80 anywhere, under 130 inside the cone of 32 steps
// either side of the heading (edges included), the nearest wins and ties go to the
// earlier rival.
TEST_F(Steering, ThreatEdges) {
    const struct {
        const char* name;
        int heading;
        int rivals[3][2];  // offsets of rivals 0..2 (painters 1..3); {999, 999}: left out
        int threat;
    } cases[] = {
        {"behind at 79", 0, {{-79, 0}, {999, 999}, {999, 999}}, 0},
        {"behind at 80", 0, {{-80, 0}, {999, 999}, {999, 999}}, -1},
        {"ahead at 129", 0, {{129, 0}, {999, 999}, {999, 999}}, 0},
        {"ahead at 130", 0, {{130, 0}, {999, 999}, {999, 999}}, -1},
        {"on the cone's lower edge", 32, {{100, 0}, {999, 999}, {999, 999}}, 0},
        {"just below the cone", 33, {{100, 0}, {999, 999}, {999, 999}}, -1},
        {"on the upper edge of a cone through 0", 224, {{100, 0}, {999, 999}, {999, 999}}, 0},
        {"just above the cone", 223, {{100, 0}, {999, 999}, {999, 999}}, -1},
        {"equal distances: the earlier", 0, {{999, 999}, {0, -60}, {0, 60}}, 1},
        {"equal distances ahead: the earlier", 0, {{80, 60}, {80, -60}, {999, 999}}, 0},
        {"a later, nearer one", 0, {{100, 0}, {-70, 0}, {999, 999}}, 1},
        {"a later, farther one ahead", 0, {{-70, 0}, {100, 0}, {999, 999}}, 0},
    };
    for (const auto& c : cases) {
        World v;
        Painter& q = v.p(0);
        v.place(0, 300, 200, c.heading);
        for (int i = 0; i < 3; ++i) {
            if (c.rivals[i][0] == 999)
                v.p(i + 1).setKind(DISABLED);
            else
                v.place(i + 1, 300 + c.rivals[i][0], 200 + c.rivals[i][1], 0);
        }
        EXPECT_EQ(q.findThreat(), c.threat) << c.name;
    }
}

TEST_F(Steering, NearestRivalTiesGoToTheEarlier) {
    w.place(1, 300, 100, 0);  // 100 above
    w.place(2, 400, 200, 0);  // 100 to the right
    w.place(3, 300, 300, 0);  // 100 below
    EXPECT_EQ(p.nearestRival(), 0);
    w.p(1).setKind(DISABLED);
    EXPECT_EQ(p.nearestRival(), 1);
    w.place(3, 300, 299, 0);
    EXPECT_EQ(p.nearestRival(), 2);
}

}  // namespace

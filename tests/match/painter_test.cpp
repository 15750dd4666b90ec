/*
 * Drives Painter through its public calls inside a World, which supplies the painters, effects,
 * canvas, items and sound counts that the expectations read back. Most tests walk a table of
 * conditions or positions and build a new World for each row, so nothing carries over between
 * rows. Positions are the body's top-left corner, with the centre 19 right and 20 down. Headings
 * run 0 to 255 counter-clockwise from the right, so 64 is up although y grows downwards. The
 * drawing tests render onto blank surfaces and compare pixels, either between two drawings or with
 * one put together by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/direction.h"
#include "tests/match/world_fixture.h"

namespace {

// How many animate calls each frame is held for, measured from the body's frames.
int measuredFrameDelay(Painter& p) {
    // Restarting puts the counter in a known state, whatever was animated before. The body needs
    // at least two frames that follow each other, or the loops here would not end.
    p.restartAnimation();
    int calls = 0, first = p.getFrame();
    // The first frame is one call short (the counter starts at 0), so time the second.
    while (p.animate() == first) {
    }
    // The call that ended the loop above already showed this frame once, and that showing isn't
    // counted. With a delay of 2 the frame is returned three times: once there and twice in the
    // loop below, which gives 2.
    int second = p.getFrame();
    while (p.animate() == second) ++calls;
    return calls;  // frame delay + 1 calls show a frame: the last one already moved on
}

// One row: what a painter must show right after setCondition, before any further update.
struct Entry {
    int condition;
    float speed;
    int frameDelay;  // -1: kept from before
    int bursts;      // effects spawned on entry
};

TEST(Painter, EntryActionsOfEveryCondition) {
    const Entry table[] = {
        {ConditionNormal, 4.0f, 3, 0},  {ConditionFast, 6.0f, 2, 0},
        {ConditionSlow, 2.0f, 4, 0},    {ConditionFrozen, 0.0f, -1, 1},
        {ConditionDry, 3.0f, 3, 1},     {ConditionBigBrush, 4.0f, 3, 0},
        {ConditionBumped, 4.0f, -1, 0},
    };
    for (const Entry& e : table) {
        World w;
        Painter& p = w.p(0);
        p.setCondition(ConditionFast);  // a delay of 2 that the kept cases must not lose
        // Start from an empty list, so that the live count further down is the number of effects
        // spawned by entering the tested condition.
        w.effects.clear();
        // One update under Fast lets its timer run, so the 0 expected below has to come from
        // entering the condition. The Fast row checks that entering the same condition again
        // restarts it too. A single update spawns no sparkle, as the first comes with the fourth.
        p.updateEffect();
        p.setCondition(e.condition);
        EXPECT_EQ(p.condition(), e.condition);
        EXPECT_EQ(p.conditionTimer(), 0) << e.condition;
        EXPECT_FLOAT_EQ(p.getSpeed(), e.speed) << e.condition;
        // Frozen and Bumped set no delay of their own, so they must still show the 2 left by Fast.
        EXPECT_EQ(measuredFrameDelay(p), e.frameDelay < 0 ? 2 : e.frameDelay) << e.condition;
        EXPECT_EQ(w.effects.liveCount(), e.bursts) << e.condition;
        if (e.bursts) {
            EXPECT_NE(dynamic_cast<const BurstEffect*>(w.effects.at(0)), nullptr);
        }
    }
}

// Only step is called, not updateEffect, so no condition can run out during the ten steps. Normal
// at heading 32 covers 10 * 4 * 0.70711 = 28.28 on each axis, from (300, 200) to about (328.28,
// 171.72). The tolerance of 1 leaves room for whole-pixel positions.
TEST(Painter, MovesAlongItsHeadingAtItsConditionsSpeed) {
    const int conditions[] = {ConditionNormal, ConditionFast,     ConditionSlow,  ConditionFrozen,
                              ConditionDry,    ConditionBigBrush, ConditionBumped};
    const struct {
        int heading;
        float dx, dy;  // per unit of speed
    } headings[] = {{0, 1, 0},
                    {64, 0, -1},
                    {128, -1, 0},
                    {192, 0, 1},
                    {32, 0.70711f, -0.70711f},
                    {160, -0.70711f, 0.70711f}};
    for (int c : conditions) {
        for (const auto& h : headings) {
            World w;
            Painter& p = w.p(0);
            p.setCondition(c);
            float v = p.getSpeed();
            w.place(0, 300, 200, h.heading);
            for (int i = 0; i < 10; ++i) p.step();
            EXPECT_NEAR(p.getX(), 300 + 10 * v * h.dx, 1.0)
                << "condition " << c << " heading " << h.heading;
            EXPECT_NEAR(p.getY(), 200 + 10 * v * h.dy, 1.0)
                << "condition " << c << " heading " << h.heading;
            // Collisions are decided by the mask, so it has to move along with the body on each
            // step.
            EXPECT_EQ(p.collisionMask().getX(), p.getX());
            EXPECT_EQ(p.collisionMask().getY(), p.getY());
        }
    }
}

TEST(Painter, BoundsFromTheCanvasMargins) {
    World w;
    // These limits apply to the body's top-left corner, which is why minY can be negative. At y =
    // -13 the centre is at 7 and the stamp 14 below it at 21, so a 32 pixel disc starts at row 5,
    // still on the canvas.
    const PainterBounds& m = w.p(0).moveBounds();
    EXPECT_EQ(m.minX, 1);
    EXPECT_EQ(m.maxX, 601);
    EXPECT_EQ(m.minY, -13);
    EXPECT_EQ(m.maxY, 393);
    const PainterBounds& s = w.p(0).sprayBounds();
    EXPECT_EQ(s.minX, 5);
    EXPECT_EQ(s.maxX, 604);
    EXPECT_EQ(s.minY, 5);
    EXPECT_EQ(s.maxY, 412);
}

// The rows cover each wall alone, two corners where both axes are corrected at once, a position
// exactly on the limits and one well inside, which must both stay as they are.
TEST(Painter, ClampKeepsTheHeading) {
    const struct {
        int x, y, heading, wantX, wantY;
    } cases[] = {
        {-3, 200, 128, 1, 200},    {620, 200, 0, 601, 200},  {300, -20, 64, 300, -13},
        {300, 400, 192, 300, 393}, {-9, -40, 96, 1, -13},    {700, 500, 224, 601, 393},
        {1, -13, 128, 1, -13},     {300, 200, 40, 300, 200},
    };
    for (const auto& c : cases) {
        World w;
        Painter& p = w.p(0);
        w.place(0, c.x, c.y, c.heading);
        p.clampToCanvas();
        EXPECT_EQ(p.getX(), c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.getY(), c.wantY) << c.x << "," << c.y;
        EXPECT_EQ(p.getHeading(), c.heading);
    }
    // Pinned at the left wall going left: it stays there, painting, heading unchanged.
    World w;
    Painter& p = w.p(0);
    w.place(0, 1, 200, 128);
    // Each step takes the painter 4 to the left, from 1 to -3, and the clamp returns it to 1
    // before it paints. Painting ahead of the clamp would stamp from outside the limits.
    for (int f = 0; f < 20; ++f) {
        p.step();
        p.clampToCanvas();
        p.paint();
    }
    EXPECT_EQ(p.getX(), 1);
    EXPECT_EQ(p.getHeading(), 128);
    // At (1, 200) the stamp is centred on (20, 234) and reaches from column 4 to 35 and row 218 to
    // 249, nearly all of it inside the counted rectangle.
    EXPECT_GT(w.countOnCanvas(192, 5, 200, 40, 260), 0);
}

// The frame at which each condition hands over to the next when left alone.
TEST(Painter, ConditionsEndAfterTheirFrames) {
    const struct {
        int condition;
        int frames;  // updates until the change; 0: never by itself
        int next;
    } table[] = {
        {ConditionBumped, 34, ConditionSlow},
        {ConditionSlow, 110, ConditionNormal},
        {ConditionFrozen, 385, ConditionNormal},
        {ConditionFast, 0, 0},
        {ConditionDry, 0, 0},
        {ConditionBigBrush, 0, 0},
        {ConditionNormal, 0, 0},
    };
    for (const auto& t : table) {
        World w;
        Painter& p = w.p(0);
        p.setCondition(t.condition);
        // Stop one update short of the change to prove that it isn't early; the single update
        // after the loop must then make it. Bumped still holds after 33 updates and turns Slow on
        // the 34th. Conditions without an end are watched for 2000 updates.
        int limit = t.frames ? t.frames - 1 : 2000;
        for (int f = 0; f < limit; ++f) {
            p.updateEffect();
            // Fast spawns an effect every 4 updates, 500 over the long run, so the effects get
            // their own updates alongside the painter.
            w.effects.update();
        }
        EXPECT_EQ(p.condition(), t.condition) << "condition " << t.condition << " ended early";
        if (!t.frames) continue;
        p.updateEffect();
        EXPECT_EQ(p.condition(), t.next) << "condition " << t.condition;
    }
}

TEST(Painter, BumpedThenSlowThenNormal) {
    World w;
    Painter& p = w.p(0);
    p.setCondition(ConditionBumped);
    // Slow starts its 110 updates afresh on the 34th update of Bumped, so the two lengths simply
    // add up to 144, and Normal with its speed of 4 is back on the last one.
    for (int f = 0; f < 34 + 110; ++f) p.updateEffect();
    EXPECT_EQ(p.condition(), ConditionNormal);
    EXPECT_FLOAT_EQ(p.getSpeed(), 4.0f);
}

// The 17 rises add up to 68: the peak of the jump.
TEST(Painter, JumpRisesTo68AndComesBack) {
    World w;
    Painter& p = w.p(0);
    p.setCondition(ConditionBumped);
    std::vector<int> lifts;
    for (int f = 0; f < 34; ++f) {
        p.updateEffect();
        lifts.push_back(p.lift());
    }
    // Each entry holds the lift after an update, so the first is already 8, not 0.
    EXPECT_EQ(lifts[0], 8);
    EXPECT_EQ(lifts[16], 68);
    EXPECT_EQ(*std::max_element(lifts.begin(), lifts.end()), 68);
    // Entries 0 to 16 are the rise and 17 to 33 the fall. The fall takes the rises back in reverse
    // order, so entry 17 equals entry 15 and entry 32 equals entry 0, which is 8. The last update
    // brings the lift to 0 and changes the condition to Slow at once.
    for (int f = 1; f < 17; ++f) EXPECT_GE(lifts[f], lifts[f - 1]) << f;
    for (int f = 17; f < 34; ++f) EXPECT_LE(lifts[f], lifts[f - 1]) << f;
    // Going up and coming down mirror each other.
    for (int f = 0; f < 16; ++f) EXPECT_EQ(lifts[f], lifts[32 - f]) << f;
    EXPECT_EQ(lifts[33], 0);
    EXPECT_EQ(p.condition(), ConditionSlow);
}

TEST(Painter, FastSparklesAndBigBrushRipples) {
    const struct {
        int condition, every, kind;
    } table[] = {{ConditionFast, 4, EffectSparkle}, {ConditionBigBrush, 6, EffectRipple}};
    for (const auto& t : table) {
        World w;
        Painter& p = w.p(0);
        p.setCondition(t.condition);
        int spawned = 0;
        for (int f = 1; f <= 3 * t.every; ++f) {
            // The effects themselves are not updated here, so none can leave the list and a
            // difference in the live count is exactly what this update spawned. Fast must spawn on
            // frames 4, 8 and 12, Big Brush on 6, 12 and 18.
            int before = w.effects.liveCount();
            p.updateEffect();
            bool expect = f % t.every == 0;
            EXPECT_EQ(w.effects.liveCount() - before, expect ? 1 : 0) << "frame " << f;
            spawned += w.effects.liveCount() - before;
        }
        EXPECT_EQ(spawned, 3);
        const Effect* first = w.effects.at(0);
        bool rightKind = t.kind == EffectSparkle
                             ? dynamic_cast<const SparkleEffect*>(first) != nullptr
                             : dynamic_cast<const RippleEffect*>(first) != nullptr;
        EXPECT_TRUE(rightKind) << t.condition;
    }
}

// Sparkles, ripples and bursts rise from the painter's centre; a burst's five sparkles
// start there together, four to fly off along the diagonals at 1.6 and one to stay.
TEST(Painter, EffectsRiseFromTheCentre) {
    const struct {
        int condition, updates;  // after entering it, until the effect
    } table[] = {
        {ConditionFast, 4}, {ConditionBigBrush, 6}, {ConditionFrozen, 0}, {ConditionDry, 0}};
    for (const auto& t : table) {
        World w;
        Painter& p = w.p(3);
        // Placed before the condition is set, because the bursts of Frozen and Dry are created
        // during setCondition and take their position then: 211 + 19 and 137 + 20.
        w.place(3, 211, 137, 0);  // centre (230, 157)
        p.setCondition(t.condition);
        for (int u = 0; u < t.updates; ++u) p.updateEffect();
        ASSERT_EQ(w.effects.liveCount(), 1) << t.condition;
        const Effect* e = w.effects.at(0);
        // Sparkles and ripples hold a single sprite and are finished here; what is left must be a
        // burst with its five.
        if (const auto* one = dynamic_cast<const SpriteEffect*>(e)) {
            EXPECT_EQ(one->sprite().getCentreX(), 230) << t.condition;
            EXPECT_EQ(one->sprite().getCentreY(), 157) << t.condition;
            continue;
        }
        const auto* burst = dynamic_cast<const BurstEffect*>(e);
        ASSERT_NE(burst, nullptr) << t.condition;
        // Up-left, up-right, down-left and down-right, then -1 for the sparkle that stays. That
        // one has the speed of 1.6 as well, so only its heading tells it apart.
        const int headings[5] = {96, 32, 160, 224, -1};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(burst->sprite(i).getCentreX(), 230) << t.condition << " sparkle " << i;
            EXPECT_EQ(burst->sprite(i).getCentreY(), 157) << t.condition << " sparkle " << i;
            EXPECT_EQ(burst->sprite(i).getHeading(), headings[i])
                << t.condition << " sparkle " << i;
            EXPECT_FLOAT_EQ(burst->sprite(i).getSpeed(), 1.6f) << t.condition << " sparkle " << i;
        }
    }
}

TEST(Painter, ResetForRoundKeepsWinsAndSpray) {
    World w;
    Painter& p = w.p(0);
    p.setWins(2);
    p.setCoverage(40);
    p.setCondition(ConditionBumped);
    // One update into the jump the lift is 8, so the 0 expected after the reset is a real change.
    p.updateEffect();
    p.setReactionDelay(12);
    w.putItem(ItemRockets, 300, 200);
    p.applyItem();
    p.resetForRound();
    EXPECT_EQ(p.condition(), ConditionNormal);
    EXPECT_EQ(p.lift(), 0);
    EXPECT_EQ(p.coverage(), 0);
    EXPECT_EQ(p.reactionDelay(), 0);
    EXPECT_EQ(p.wins(), 2);
    EXPECT_EQ(p.sprayCount(), 56);
}

// Right lowers the heading and left raises it, wrapping within 256: 0 - 4 gives 252, and two left
// turns from there give 4. The 64 left turns at the end add 256, one full circle.
TEST(Painter, TurnsByFourSteps) {
    World w;
    Painter& p = w.p(0);
    p.setHeading(0);
    p.turnRight();
    EXPECT_EQ(p.getHeading(), 252);
    p.turnLeft();
    p.turnLeft();
    EXPECT_EQ(p.getHeading(), 4);
    for (int i = 0; i < 64; ++i) p.turnLeft();
    EXPECT_EQ(p.getHeading(), 4);
}

// ---- collisions --------------------------------------------------------------------

class Collisions : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each starts with its own World. Tests
    // that loop over cases make a local one per case instead.
    World w;
};

TEST_F(Collisions, TouchingPaintersSwapHeadingsAndBounceOnce) {
    w.place(0, 200, 200, 0);
    w.place(1, 220, 200, 128);
    // As the frame runs them: 0 bumps 1, then 1 is bumped already and tests nothing.
    for (Painter* q : w.painters) q->collide();
    // A second swap, when painter 1 had its turn, would put the headings back to 0 and 128 and
    // play the sound twice. The single sound proves that only one bump was handled.
    EXPECT_EQ(w.p(0).getHeading(), 128);
    EXPECT_EQ(w.p(1).getHeading(), 0);
    EXPECT_EQ(w.p(0).condition(), ConditionBumped);
    EXPECT_EQ(w.p(1).condition(), ConditionBumped);
    EXPECT_EQ(w.countSound(178), 1);
}

TEST_F(Collisions, BodiesOverlappingAboveTheMasksDoNotCollide) {
    w.place(0, 200, 200, 0);
    w.place(1, 200, 225, 64);
    // Both conditions are asserted first because the test means nothing without them: the whole
    // bodies overlap at 25 rows apart, yet the masks don't, and the masks decide.
    ASSERT_TRUE(w.p(0).overlaps(w.p(1)));
    ASSERT_FALSE(w.p(0).collisionMask().overlaps(w.p(1).collisionMask()));
    w.p(0).collide();
    EXPECT_EQ(w.p(0).condition(), ConditionNormal);
    EXPECT_EQ(w.p(1).condition(), ConditionNormal);
    EXPECT_EQ(w.countSound(178), 0);
}

TEST_F(Collisions, BumpedAndDisabledPaintersAreLeftOut) {
    const struct {
        const char* name;
        int kind0, condition0, kind1, condition1;
    } cases[] = {
        {"rival bumped", COMPUTER, ConditionNormal, COMPUTER, ConditionBumped},
        {"self bumped", COMPUTER, ConditionBumped, COMPUTER, ConditionNormal},
        {"rival disabled", COMPUTER, ConditionNormal, DISABLED, ConditionNormal},
        {"self disabled", DISABLED, ConditionNormal, COMPUTER, ConditionNormal},
    };
    for (const auto& c : cases) {
        World v;
        v.place(0, 200, 200, 0);
        v.place(1, 205, 200, 128);
        v.p(0).setKind(c.kind0);
        v.p(1).setKind(c.kind1);
        v.p(0).setCondition(c.condition0);
        v.p(1).setCondition(c.condition1);
        // Both painters get their turn, so each case is tried from either side: the one left out
        // must neither start a bump nor receive one.
        v.p(0).collide();
        v.p(1).collide();
        EXPECT_EQ(v.p(0).getHeading(), 0) << c.name;
        EXPECT_EQ(v.p(1).getHeading(), 128) << c.name;
        EXPECT_EQ(v.p(0).condition(), c.condition0) << c.name;
        EXPECT_EQ(v.p(1).condition(), c.condition1) << c.name;
        EXPECT_EQ(v.countSound(178), 0) << c.name;
    }
}

TEST_F(Collisions, AtMostOneRivalPerCallTheFirstInRivalsOrder) {
    // Painter 3 touches 1 and 2 at once; 0 is far away. Its rivals are 0, 1, 2.
    w.place(1, 200, 200, 0);
    // Painter 3 stands 15 from each of the two. It swaps with painter 1, giving away 128 and
    // taking 0, and is bumped from then on, so painter 2 keeps its heading of 64.
    w.place(2, 230, 200, 64);
    w.place(3, 215, 200, 128);
    w.p(3).collide();
    EXPECT_EQ(w.p(3).condition(), ConditionBumped);
    EXPECT_EQ(w.p(1).condition(), ConditionBumped);
    EXPECT_EQ(w.p(2).condition(), ConditionNormal);
    EXPECT_EQ(w.p(3).getHeading(), 0);
    EXPECT_EQ(w.p(1).getHeading(), 128);
    EXPECT_EQ(w.p(2).getHeading(), 64);
    EXPECT_EQ(w.countSound(178), 1);
}

TEST_F(Collisions, EachPainterStepsAndCollidesBeforeTheNextMoves) {
    // Painter 0 catches up with painter 1 only if it collides before painter 1 moves on.
    for (Painter* q : w.painters) q->setKind(HUMAN);
    w.place(0, 200, 200, 0);
    // At 32 apart the masks just miss each other. Painter 0 steps to 204, which leaves 28, and
    // they touch. If all painters moved before colliding, they would stand at 204 and 236, again
    // 32 apart, and nothing would happen. Both head right, so swapping headings doesn't change
    // where painter 1 goes.
    w.place(1, 232, 200, 0);
    ASSERT_FALSE(w.p(0).collisionMask().overlaps(w.p(1).collisionMask()));
    stepPainters(w.painters, 0);
    EXPECT_EQ(w.p(0).condition(), ConditionBumped);
    EXPECT_EQ(w.p(1).condition(), ConditionBumped);
    EXPECT_EQ(w.p(0).getX(), 204);
    EXPECT_EQ(w.p(1).getX(), 236);  // bumped before its own step, which then still ran at 4
}

TEST_F(Collisions, FrozenPainterIsFreedByABump) {
    w.p(1).setCondition(ConditionFrozen);
    w.place(0, 200, 200, 0);
    w.place(1, 215, 200, 128);
    w.p(0).collide();
    EXPECT_EQ(w.p(1).condition(), ConditionBumped);
    // The bump replaces Frozen for good: after Bumped and Slow the painter is Normal, and the rest
    // of its 385 frozen updates is not resumed.
    for (int f = 0; f < 34 + 110; ++f) w.p(1).updateEffect();
    EXPECT_EQ(w.p(1).condition(), ConditionNormal);
}

TEST_F(Collisions, FastDryAndBigBrushAreLostToABump) {
    for (int c : {ConditionFast, ConditionDry, ConditionBigBrush}) {
        World v;
        v.p(0).setCondition(c);
        v.place(0, 200, 200, 0);
        v.place(1, 215, 200, 128);
        // The rival makes the call, so the painter that loses its condition is the one being hit.
        v.p(1).collide();
        EXPECT_EQ(v.p(0).condition(), ConditionBumped) << c;
    }
}

// ---- drawing ----------------------------------------------------------------------

TEST(PainterDrawing, ArrowAheadAndHiddenWhenAsked) {
    World w;
    Painter& p = w.p(0);
    w.place(0, 300, 200, 0);  // arrow centred 20 to the right of the centre: x 339, y 220
    // The same painter without its arrow is the reference: whatever differs from it later was
    // drawn by the arrow.
    auto bodyOnly = blankTarget(640, 480, 0);
    p.setArrowVisible(0);
    p.draw(bodyOnly.get());
    auto withArrow = blankTarget(640, 480, 0);
    p.setArrowVisible(1);
    p.draw(withArrow.get());
    int ahead = 0, elsewhere = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool differs = withArrow->pixels()[y * 640 + x] != bodyOnly->pixels()[y * 640 + x];
            // A box of 17 by 17 pixels around the arrow's centre. Differences outside it would
            // mean that showing the arrow changed the body too.
            bool inArrow = x >= 339 - 8 && x <= 339 + 8 && y >= 220 - 8 && y <= 220 + 8;
            (inArrow ? ahead : elsewhere) += differs;
        }
    EXPECT_GT(ahead, 0);
    EXPECT_EQ(elsewhere, 0);
    // Hidden: nothing beyond the body.
    auto hidden = blankTarget(640, 480, 0);
    p.setArrowVisible(0x100);  // only the low 8 bits count
    p.draw(hidden.get());
    EXPECT_EQ(countDifferent(*hidden, *bodyOnly), 0);
}

TEST(PainterDrawing, ArrowStripsAlternateEverySixFrames) {
    World w;
    Painter& p = w.p(0);
    // Counts 0 to 5 are on, 6 to 11 off, and so on through four full cycles. The state follows
    // from the count passed in, so blink(0) and blink(6) below pick one strip each.
    for (unsigned c = 0; c < 48; ++c) {
        p.blink(c);
        EXPECT_EQ(p.isBlinkOn(), (c / 6) % 2 == 0 ? 1 : 0) << c;
    }
    // The two strips look different.
    w.place(0, 300, 200, 0);
    auto a = blankTarget(640, 480, 0), b = blankTarget(640, 480, 0);
    p.blink(0);
    p.draw(a.get());
    p.blink(6);
    p.draw(b.get());
    EXPECT_GT(countDifferent(*a, *b), 0);
}

TEST(PainterDrawing, ShadowStaysDownWhileTheBodyJumps) {
    World w;
    Painter& p = w.p(0);
    w.place(0, 300, 200, 0);
    auto ground = blankTarget(640, 480, 0);
    p.drawShadow(ground.get());
    EXPECT_GT(countDifferent(*ground, *blankTarget(640, 480, 0)), 0);
    p.setCondition(ConditionBumped);
    // Ten updates are still on the way up, with a lift of at least the 50 reached after nine, so a
    // shadow that followed the body would clearly differ.
    for (int f = 0; f < 10; ++f) p.updateEffect();
    auto jumping = blankTarget(640, 480, 0);
    p.drawShadow(jumping.get());
    EXPECT_EQ(countDifferent(*ground, *jumping), 0);
    // The body goes up with the lift.
    auto body = blankTarget(640, 480, 0);
    p.setArrowVisible(0);
    p.draw(body.get());
    int lowest = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (body->pixels()[y * 640 + x] != 0) lowest = y;
    // Rows are walked downwards, so the last hit is the lowest drawn row. With a lift of 50 or
    // more it must be above row 192, higher than the top of the body when it stands at 200.
    EXPECT_LT(lowest, 200 + 41 - p.lift() + 1);
}

TEST(PainterDrawing, FrozenAndDryPaintersKeepTheirHandleMarkAndColour) {
    World w;
    const int x = 300, y = 200;  // the body's top-left
    // Copies the body's 38 columns from row top up to, but not including, row bottom, counted from
    // the body's top. All four painters are placed on the same spot, so these copies can be
    // compared pixel by pixel.
    auto region = [&](const Surface& s, int top, int bottom) {
        std::vector<uint8_t> out;
        for (int yy = y + top; yy < y + bottom; ++yy)
            for (int xx = x; xx < x + 38; ++xx) out.push_back(s.pixels()[yy * s.pitch() + xx]);
        return out;
    };
    std::vector<std::vector<uint8_t>> frozenLooks;
    for (int i = 0; i < 4; ++i) {
        Painter& p = w.p(i);
        w.place(i, x, y, 0);
        p.setArrowVisible(0);
        auto normal = blankTarget(640, 480, 0);
        p.draw(normal.get());
        for (int condition : {ConditionFrozen, ConditionDry}) {
            p.setCondition(static_cast<PainterCondition>(condition));
            auto changed = blankTarget(640, 480, 0);
            p.draw(changed.get());
            // The handle and the mark above the metal band are the painter's own.
            EXPECT_EQ(region(*changed, 0, 13), region(*normal, 0, 13)) << i << " " << condition;
            // The bristles are iced or dried, not the body's.
            EXPECT_NE(region(*changed, 20, 40), region(*normal, 20, 40)) << i << " " << condition;
            // Their edge is drawn in the painter's paint colour.
            const std::vector<uint8_t> low = region(*changed, 20, 40);
            EXPECT_GT(std::count(low.begin(), low.end(), p.colourIndex()), 20)
                << i << " " << condition;
            if (condition == ConditionFrozen) frozenLooks.push_back(region(*changed, 0, 40));
        }
        p.setCondition(ConditionNormal);
    }
    // No two painters look alike frozen.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(frozenLooks[a], frozenLooks[b]) << a << " " << b;
}

TEST(PainterDrawing, EachConditionShowsItsPicture) {
    World w;
    Painter& p = w.p(0);
    w.place(0, 300, 200, 0);
    p.setArrowVisible(0);
    std::vector<std::unique_ptr<Surface>> pictures;
    for (int c : {ConditionNormal, ConditionSlow, ConditionFrozen, ConditionDry, ConditionBumped}) {
        p.setCondition(c);
        auto s = blankTarget(640, 480, 0);
        p.draw(s.get());
        EXPECT_GT(countDifferent(*s, *blankTarget(640, 480, 0)), 0) << c;
        // Comparing with all earlier pictures covers each pair once. Bumped gets no update here,
        // so its lift is still 0 and it must differ by its picture, not by its height.
        for (auto& other : pictures) EXPECT_GT(countDifferent(*s, *other), 0) << c;
        pictures.push_back(std::move(s));
    }
}

// Each picture of a painter drawn by hand where it belongs must give exactly the painter's
// own drawing: the body at its place less the lift, the bandage at (centre x - 1,
// centre y + 2), the white brush in the body's frame, the arrow 20 ahead of the centre
// and lifted with the body, the shadow 15 below the centre and never lifted.
TEST(PainterDrawing, PicturesLandWhereTheyBelong) {
    const struct {
        const char* name;
        int condition;
        int updates;  // of the condition before drawing
        int heading;
        unsigned blinks;
        int picture, frames;  // what the body is drawn from
        bool ownFrame;        // in the painter's current frame
    } cases[] = {
        {"normal", ConditionNormal, 0, 32, 4, 109, 4, true},
        {"slow, bandaged", ConditionSlow, 3, 200, 6, 109, 4, true},
        {"frozen", ConditionFrozen, 0, 100, 7, 159, 1, false},
        {"dry, in the body's frame", ConditionDry, 0, 64, 9, 171, 4, true},
        {"bumped, 9 frames up", ConditionBumped, 9, 160, 8, 126, 1, false},
    };
    const int x = 300, y = 200;
    for (const auto& c : cases) {
        World w;
        Painter& p = w.p(0);
        w.place(0, x, y, c.heading);
        p.setCondition(c.condition);
        for (int u = 0; u < c.updates; ++u) p.updateEffect();
        // Blinking also moves the body's animation on, which takes the rows without updates off
        // frame 0. It leaves the arrow on for up to 6 calls (last count 5) and off for 7 to 9, so
        // both strips get drawn.
        for (unsigned b = 0; b < c.blinks; ++b) p.blink(b);
        auto drawn = blankTarget();
        p.drawShadow(drawn.get());
        p.draw(drawn.get());

        const int lift = p.lift();
        // A frame other than 0 and a lifted body, or a wrong frame or lift would pass.
        if (c.ownFrame) {
            ASSERT_NE(p.getFrame(), 0) << c.name;
        }
        if (c.condition == ConditionBumped) {
            ASSERT_EQ(lift, 8 + 7 + 6 + 6 + 5 + 5 + 5 + 4 + 4) << c.name;
        }
        const int cx = x + 19, cy = y + 20;
        auto want = blankTarget();
        // The pictures are drawn in the painter's own order, shadow, body, bandage, arrow, since a
        // later one covers what lies beneath it.
        Sprite shadow(120, 1);
        shadow.centreAt(cx, cy + 15);
        shadow.draw(want.get());
        Sprite body(c.picture, c.frames);
        if (c.ownFrame) body.setFrame(p.getFrame());
        body.drawAt(x, y - lift, want.get());
        if (c.condition == ConditionSlow) {
            Sprite bandage(121, 1);
            // No lift is subtracted: the bandage belongs to Slow, which this case enters directly,
            // so the painter is on the ground.
            bandage.centreAt(cx - 1, cy + 2);
            bandage.draw(want.get());
        }
        // The sine is subtracted because y grows downwards, and the lift comes off after rounding.
        // For the bumped case, heading 160 gives x = 319 - 14.14, rounded to 305, and y = 220 +
        // 14.14, rounded to 234, less 50 makes 184.
        Sprite arrow(p.isBlinkOn() ? 117 : 118, 32);
        arrow.centreAt(roundToInt(cx + 20.0f * cosOf(c.heading)),
                       roundToInt(cy - 20.0f * sinOf(c.heading)) - lift);
        arrow.setFrame(directionToFrame32(c.heading));
        arrow.draw(want.get());

        if (c.condition != ConditionFrozen && c.condition != ConditionDry) {
            EXPECT_EQ(countDifferent(*drawn, *want), 0) << c.name;
            continue;
        }
        // The frozen and dry brushes carry the painter's own handle and mark (the rows
        // above the metal band) and an edge in its colour: the shared picture shows
        // everywhere else, at the body's place.
        int elsewhere = 0, own = 0;
        for (int yy = 0; yy < 480; ++yy)
            for (int xx = 0; xx < 640; ++xx) {
                const uint8_t d = drawn->pixels()[yy * 640 + xx], e = want->pixels()[yy * 640 + xx];
                if (d == e) continue;
                // A difference counts as the painter's own if it lies in the 13 handle rows or has
                // the painter's colour. Any other one means that the shared picture is misplaced
                // or in the wrong frame. Having none at all would fail too, since the painter's
                // own marks must show.
                const bool handle = xx >= x && xx < x + 38 && yy >= y && yy < y + 13;
                (handle || d == p.colourIndex() ? own : elsewhere) += 1;
            }
        EXPECT_EQ(elsewhere, 0) << c.name;
        EXPECT_GT(own, 0) << c.name;
    }
}

TEST(PainterPaint, StampUnderTheTipAndNothingWhenBumpedOrDry) {
    const struct {
        int condition;
        bool paints;
        int size;
    } table[] = {{ConditionNormal, true, 32},   {ConditionFast, true, 32},
                 {ConditionSlow, true, 32},     {ConditionFrozen, true, 32},
                 {ConditionBigBrush, true, 44}, {ConditionDry, false, 0},
                 {ConditionBumped, false, 0}};
    for (const auto& t : table) {
        World w;
        Painter& p = w.p(1);
        w.place(1, 300, 200, 0);
        p.setCondition(t.condition);
        p.paint();
        // Counting over the whole canvas catches paint that lands outside the expected box as
        // well.
        int total = w.countOnCanvas(23, 0, 0, 640, 448);
        if (!t.paints) {
            EXPECT_EQ(total, 0) << t.condition;
            continue;
        }
        // Centre (319, 220) + 14 below: the disc's box.
        int h = t.size / 2;
        // The right and bottom edges are exclusive. For size 32, h is 16 and the box runs from
        // column 303 to 334 and row 218 to 249; Big Brush gets 44 pixels around the same centre
        // (319, 234).
        int inBox = w.countOnCanvas(23, 319 - h, 234 - h, 319 - h + t.size, 234 - h + t.size);
        EXPECT_GT(total, 0) << t.condition;
        EXPECT_EQ(inBox, total) << t.condition;
        EXPECT_EQ(w.countOnCanvas(23, 319, 234, 320, 235), 1) << t.condition;
        // A full disc fills a bit over three quarters of its box, about 804 of 1024 pixels for
        // size 32. Asking for more than a quarter, 256, rules out a mere outline or a few dots
        // without fixing the exact shape.
        EXPECT_GT(total, t.size * t.size / 4) << t.condition;
    }
}

TEST(PainterDisabled, DoesNothingAtAll) {
    World w;
    Painter& p = w.p(2);
    p.setKind(DISABLED);
    w.place(2, 250, 200, 0);
    w.place(0, 262, 200, 128);  // overlapping the disabled painter
    // The arrow is switched on and an item lies under the painter, so that the blank drawing and
    // the untouched item below can come only from its being disabled.
    p.setArrowVisible(1);
    w.putItem(ItemShoe, 250, 200);
    for (unsigned f = 0; f < 60; ++f) {
        for (Painter* q : w.painters) q->blink(f);
        p.steer(f);
        p.step();
        p.updateEffect();
        p.clampToCanvas();
        p.collide();
        // The neighbour tries to collide as well: a disabled painter must not be bumped by others,
        // and painter 0 must stay Normal.
        w.p(0).collide();
        p.paint();
    }
    EXPECT_EQ(p.getX(), 250);
    EXPECT_EQ(p.getY(), 200);
    EXPECT_EQ(p.getHeading(), 0);
    EXPECT_EQ(p.condition(), ConditionNormal);
    EXPECT_EQ(w.p(0).condition(), ConditionNormal);
    EXPECT_FALSE(p.touchesItem());
    EXPECT_EQ(w.countOnCanvas(203, 0, 0, 640, 448), 0);
    EXPECT_EQ(w.countSound(178), 0);
    auto s = blankTarget(640, 480, 0);
    p.draw(s.get());
    p.drawShadow(s.get());
    EXPECT_EQ(countDifferent(*s, *blankTarget(640, 480, 0)), 0);
    // Out of the canvas it is not even clamped.
    w.place(2, -100, 900, 0);
    p.clampToCanvas();
    EXPECT_EQ(p.getX(), -100);
}

}  // namespace

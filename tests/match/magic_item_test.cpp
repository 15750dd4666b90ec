/*
 * Follows the magic item from its random placement through the pick-up to what it does to the
 * painters. Placement keeps it away from painters that take part, findCollector names the one that
 * gets it, and applyItem acts on that painter or its rivals and sets the type back to ItemNone.
 * Most tests set the scene by hand with putItem and place, then read the outcome from state the
 * World shares: conditions, canvas pixels, live effects and sounds. Paint is recognised by palette
 * index, 192 for painter 0 and 23 for painter 1.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/direction.h"
#include "tests/match/world_fixture.h"

namespace {

// The picture is 44 pixels square and the canvas 640 by 448, so the limits are 640 - 44 - 1 = 595
// and 448 - 44 - 1 = 403. Random placement treats the upper limits as exclusive and reaches 594
// and 402 at most.
TEST(MagicItem, BoundsKeepTheWholePictureOnTheCanvas) {
    World w;
    EXPECT_EQ(w.item.minX(), 1);
    EXPECT_EQ(w.item.maxX(), 595);
    EXPECT_EQ(w.item.minY(), 1);
    EXPECT_EQ(w.item.maxY(), 403);
    int loX = 1000, hiX = -1, loY = 1000, hiY = -1;
    // Enough draws to meet both ends: each of the 594 columns comes up about 34 times on average,
    // and each of the 402 rows about 50 times.
    for (int i = 0; i < 20000; ++i) {
        w.item.placeRandomly();
        loX = std::min(loX, w.item.getX());
        hiX = std::max(hiX, w.item.getX());
        loY = std::min(loY, w.item.getY());
        hiY = std::max(hiY, w.item.getY());
        // The mask has to move with the item, because the pick-up compares masks as well as
        // pictures.
        ASSERT_EQ(w.item.collisionMask().getX(), w.item.getX());
        ASSERT_EQ(w.item.collisionMask().getY(), w.item.getY());
    }
    EXPECT_EQ(loX, 1);
    EXPECT_EQ(hiX, 594);
    EXPECT_EQ(loY, 1);
    EXPECT_EQ(hiY, 402);
}

TEST(MagicItem, NeverWithin140OfAPainterThatTakesPart) {
    int nearDisabled = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // The seed fixes both the painters' places and the item's, so a failing seed can be run
        // again with the same result.
        World w(seed);
        // The painters somewhere on the canvas; one of them left out in every third run.
        for (int i = 0; i < 4; ++i) w.place(i, w.random.below(600), w.random.below(400) - 10, 0);
        // Seeds divisible by three leave one painter out, and seed % 4 varies which: seed 3 drops
        // painter 3, seed 6 painter 2, seed 9 painter 1 and seed 12 painter 0.
        int out = seed % 3 == 0 ? static_cast<int>(seed % 4) : -1;
        // Must come before the placement, which looks at the kind to decide whom to avoid.
        if (out >= 0) w.p(out).setKind(DISABLED);
        placeItemAwayFrom(w.item, w.painters);
        EXPECT_TRUE(w.item.farFromPainters(w.painters));
        for (int i = 0; i < 4; ++i) {
            // Measured here from centre to centre, so the test does not rest on farFromPainters
            // alone. A distance of exactly 140 is far enough.
            double d = distanceBetween(w.item.getCentreX(), w.item.getCentreY(),
                                       w.p(i).getCentreX(), w.p(i).getCentreY());
            if (i == out) {
                nearDisabled += d < 140.0;
                continue;
            }
            EXPECT_GE(d, 140.0) << "seed " << seed << " painter " << i;
        }
    }
    // The painter left out does not keep the item away.
    EXPECT_GT(nearDisabled, 0);
}

TEST(MagicItem, DrawsItsTypesPictureAndNothingWithoutAType) {
    World w;
    w.putItem(ItemNone, 300, 200);
    auto none = blankTarget();
    w.item.draw(none.get());
    w.item.drawShadow(none.get());
    EXPECT_EQ(countDifferent(*none, *blankTarget()), 0);
    std::vector<std::unique_ptr<Surface>> pictures;
    // Relies on the six types being consecutive, from the clock to the brushes. Each picture is
    // compared with all those before it, so two types sharing a frame would fail.
    for (int t = ItemClock; t <= ItemBrushes; ++t) {
        w.item.setType(t);
        auto s = blankTarget();
        w.item.draw(s.get());
        EXPECT_GT(countDifferent(*s, *blankTarget()), 0) << t;
        for (auto& other : pictures) EXPECT_GT(countDifferent(*s, *other), 0) << t;
        pictures.push_back(std::move(s));
    }
    // The shadow lies under the item, 16 below its centre.
    auto shadow = blankTarget();
    w.item.drawShadow(shadow.get());
    int top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (shadow->pixels()[y * 640 + x] != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The item's centre is at y = 200 + 22 = 222 and the shadow's at 238, so the shadow may cover
    // rows 225 to 251.
    EXPECT_GE(top, 222 + 16 - 13);
    EXPECT_LE(bottom, 222 + 16 + 13);
}

// Each type shows its own frame of the strip (the clock first, the brushes last) at the
// item's place, and the shadow lies centred 16 below the item's centre.
TEST(MagicItem, PictureAndShadowLandWhereTheyBelong) {
    World w;
    for (int t = ItemClock; t <= ItemBrushes; ++t) {
        w.putItem(t, 201, 149);  // centre (223, 171)
        auto drawn = blankTarget();
        // Shadow first, then the item over it. The expected picture below is built in the same
        // order, since the two overlap and the later one wins.
        w.item.drawShadow(drawn.get());
        w.item.draw(drawn.get());
        auto want = blankTarget();
        Sprite shadow(164, 1);
        shadow.centreAt(223, 171 + 16);
        shadow.draw(want.get());
        Sprite strip(158, 6);
        // Types count from 1 and frames from 0: the clock is frame 0 and the brushes are frame 5.
        strip.setFrame(t - 1);
        strip.drawAt(201, 149, want.get());
        EXPECT_EQ(countDifferent(*drawn, *want), 0) << "type " << t;
    }
}

// ---- pick-up ------------------------------------------------------------------------

TEST(MagicItemPickUp, WhoCanCollect) {
    const struct {
        const char* name;
        int kind, condition, type;
        bool touches;
    } cases[] = {
        {"normal", COMPUTER, ConditionNormal, ItemShoe, true},
        {"human", HUMAN, ConditionNormal, ItemShoe, true},
        {"dry", COMPUTER, ConditionDry, ItemShoe, true},
        {"fast", COMPUTER, ConditionFast, ItemClock, true},
        {"frozen", COMPUTER, ConditionFrozen, ItemShoe, false},
        {"bumped", COMPUTER, ConditionBumped, ItemShoe, false},
        {"disabled", DISABLED, ConditionNormal, ItemShoe, false},
        {"no item", COMPUTER, ConditionNormal, ItemNone, false},
    };
    for (const auto& c : cases) {
        World w;
        w.p(0).setKind(c.kind);
        w.p(0).setCondition(c.condition);
        w.putItem(c.type, 300, 200);
        // Close enough for the normal painter to touch the item, so a false in the table comes
        // from the kind, the condition or the missing item and not from the distance.
        w.place(0, 303, 195, 0);
        EXPECT_EQ(w.p(0).touchesItem(), c.touches) << c.name;
    }
}

TEST(MagicItemPickUp, NeedsTheMasksToMeet) {
    World w;
    w.putItem(ItemShoe, 300, 200);
    // Beside the item, pictures apart: no.
    w.place(0, 360, 200, 0);
    EXPECT_FALSE(w.p(0).touchesItem());
    // Places where the body meets the item's picture but the masks stay apart, and the
    // reverse: neither is a pick-up.
    int bodyOnly = 0, maskOnly = 0;
    // Tries 91 * 121 offsets around the item, far enough out to include places with no contact at
    // all.
    for (int dy = -60; dy <= 60; ++dy)
        for (int dx = -45; dx <= 45; ++dx) {
            w.place(0, 300 + dx, 200 + dy, 0);
            bool body = w.p(0).overlaps(w.item);
            bool mask = w.p(0).collisionMask().overlaps(w.item.collisionMask());
            if (body == mask) {
                // Where the two tests agree, touchesItem must give the same answer; where they
                // differ it must say no. Together that pins it to both being true.
                EXPECT_EQ(w.p(0).touchesItem(), body) << dx << "," << dy;
                continue;
            }
            (body ? bodyOnly : maskOnly) += 1;
            EXPECT_FALSE(w.p(0).touchesItem()) << dx << "," << dy;
        }
    // Without at least one place where the tests differ, the scan would not show that both are
    // needed.
    EXPECT_GT(bodyOnly + maskOnly, 0);
}

TEST(MagicItemPickUp, HighestIndexCollects) {
    World w;
    w.putItem(ItemShoe, 300, 200);
    // All four painters stand on the item, two pixels apart, so the index alone decides. The steps
    // below then rule out the current winner, by condition, kind or distance, until nobody is left
    // and the answer is -1.
    for (int i = 0; i < 4; ++i) w.place(i, 300 + 2 * i, 198, 0);
    EXPECT_EQ(findCollector(w.painters), 3);
    w.p(3).setCondition(ConditionFrozen);
    EXPECT_EQ(findCollector(w.painters), 2);
    w.p(2).setKind(DISABLED);
    w.p(1).setCondition(ConditionBumped);
    EXPECT_EQ(findCollector(w.painters), 0);
    w.place(0, 100, 100, 0);
    EXPECT_EQ(findCollector(w.painters), -1);
}

// ---- the six effects ----------------------------------------------------------------

class ItemEffects : public ::testing::Test {
protected:
    World w;
    // Hands the item straight to painter 0. applyItem does not ask for contact, so the painter
    // need not be placed on the item first.
    void collect(int type) {
        w.putItem(type, 300, 200);
        w.p(0).applyItem();
    }
};

TEST_F(ItemEffects, CollectorGetsShoeOrBrushes) {
    const struct {
        int type, condition;
    } table[] = {{ItemShoe, ConditionFast}, {ItemBrushes, ConditionBigBrush}};
    for (const auto& t : table) {
        // A World for each row, so the condition given by the shoe cannot carry over into the
        // check of the brushes.
        World v;
        v.putItem(t.type, 300, 200);
        v.p(1).applyItem();
        EXPECT_EQ(v.p(1).condition(), t.condition) << t.type;
        for (int i : {0, 2, 3}) EXPECT_EQ(v.p(i).condition(), ConditionNormal) << t.type;
        EXPECT_EQ(v.item.type(), ItemNone);
    }
}

TEST_F(ItemEffects, ClockFreezesRivalsButSparesBumpedAndDisabled) {
    w.p(2).setCondition(ConditionBumped);
    // Brings the bumped painter into its jump, so that the lift saved next can show whether the
    // clock disturbs it.
    for (int f = 0; f < 5; ++f) w.p(2).updateEffect();
    int lift = w.p(2).lift();
    w.p(3).setKind(DISABLED);
    collect(ItemClock);
    EXPECT_EQ(w.p(0).condition(), ConditionNormal);
    EXPECT_EQ(w.p(1).condition(), ConditionFrozen);
    EXPECT_FLOAT_EQ(w.p(1).getSpeed(), 0.0f);
    EXPECT_EQ(w.p(2).condition(), ConditionBumped);  // keeps its jump
    EXPECT_EQ(w.p(2).lift(), lift);
    EXPECT_EQ(w.p(3).condition(), ConditionNormal);
    EXPECT_EQ(w.item.type(), ItemNone);
    EXPECT_EQ(w.effects.liveCount(), 1);  // the one frozen rival's burst
}

TEST_F(ItemEffects, PotionDriesRivalsWithDelaysBelow80) {
    // Both start outside the valid 0 to 79, so the first delay read replaces them.
    int lo = 100, hi = -1;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        World v(seed);
        v.p(3).setCondition(ConditionBumped);
        // No delay from the potion can be negative, so a -7 that is still there afterwards proves
        // the bumped painter was skipped.
        v.p(3).setReactionDelay(-7);  // left alone
        v.putItem(ItemPotion, 300, 200);
        v.p(0).applyItem();
        EXPECT_EQ(v.p(0).condition(), ConditionNormal);
        for (int i : {1, 2}) {
            EXPECT_EQ(v.p(i).condition(), ConditionDry);
            EXPECT_FLOAT_EQ(v.p(i).getSpeed(), 3.0f);
            int d = v.p(i).reactionDelay();
            EXPECT_GE(d, 0);
            EXPECT_LT(d, 80);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_EQ(v.p(3).condition(), ConditionBumped);
        EXPECT_EQ(v.p(3).reactionDelay(), -7);
    }
    // Two rivals over 80 seeds give 160 delays. They must come close to both ends of the range,
    // which a constant or a much narrower range would not.
    EXPECT_LT(lo, 8);
    EXPECT_GT(hi, 71);
}

TEST_F(ItemEffects, DryPaintersPaintNothing) {
    collect(ItemPotion);
    w.p(1).paint();
    EXPECT_EQ(w.countOnCanvas(23, 0, 0, 640, 448), 0);
}

TEST_F(ItemEffects, RocketSplashesAroundTheItemAndBlasts) {
    collect(ItemRocket);
    // The 220 disc centred on the item's centre (322, 222).
    int inside = w.countOnCanvas(192, 322 - 110, 222 - 110, 322 + 110, 222 + 110);
    // A full disc of radius 110 has about 38,000 pixels, so the limit leaves plenty of room for a
    // ragged edge.
    EXPECT_GT(inside, 20000);
    // Equal counts mean that no paint lies outside the disc's box.
    EXPECT_EQ(inside, w.countOnCanvas(192, 0, 0, 640, 448));
    // The end coordinates are exclusive: this is the 3 by 3 block around the centre (322, 222),
    // and all nine pixels must be painted.
    EXPECT_EQ(w.countOnCanvas(192, 321, 221, 324, 224), 9);
    ASSERT_EQ(w.effects.liveCount(), 1);
    EXPECT_NE(dynamic_cast<const BlastEffect*>(w.effects.at(0)), nullptr);
    EXPECT_EQ(w.item.type(), ItemNone);
}

TEST_F(ItemEffects, RocketNearACornerIsClipped) {
    w.putItem(ItemRocket, 1, 1);
    w.p(0).applyItem();
    // The item's centre is (23, 23), so the disc reaches past the corner. Pixel (5, 5) is the
    // first one inside the clip and must be painted.
    EXPECT_GT(w.countOnCanvas(192, 5, 5, 6, 6), 0);
    EXPECT_EQ(w.countOutsideClip(192), 0);
    // The disc's quarter that reaches the canvas, less the 5-pixel strips.
    EXPECT_GT(w.countOnCanvas(192, 5, 5, 140, 140), 8000);
}

TEST_F(ItemEffects, RocketsSpray56DotsWithTheSoundOn14) {
    collect(ItemRockets);
    EXPECT_EQ(w.p(0).sprayCount(), 56);
    EXPECT_EQ(w.item.type(), ItemNone);
    // Discards the sounds of the pick-up, so that frame 0 hears just the first dot.
    w.sounds();
    int puffs = 0, painted = 0;
    std::vector<int> hissFrames;
    // Four frames more than there are dots, to show that the spraying really stops.
    for (int f = 0; f < 60; ++f) {
        // Taken before the spray, and the effects are updated only after the difference is added,
        // so expiring puffs cannot hide new ones.
        int before = w.effects.liveCount();
        int paintBefore = w.countOnCanvas(192, 0, 0, 640, 448);
        w.p(0).updateEffect();
        int now = w.countOnCanvas(192, 0, 0, 640, 448);
        puffs += w.effects.liveCount() - before;
        if (now != paintBefore) ++painted;
        if (f >= 56) {
            EXPECT_EQ(now, paintBefore) << "dot after the 56th, frame " << f;
        }
        w.effects.update();  // puffs live 8 updates: the list never fills
        for (int id : w.sounds())
            if (id == 185) hissFrames.push_back(f);
    }
    EXPECT_EQ(puffs, 56);
    EXPECT_GE(painted, 50);  // a dot may land wholly on earlier paint
    // With 56, 52, ... 4 dots still to go: the first dot hisses, then every fourth.
    ASSERT_EQ(hissFrames.size(), 14u);
    for (size_t i = 0; i < hissFrames.size(); ++i)
        EXPECT_EQ(hissFrames[i], static_cast<int>(4 * i));
    EXPECT_EQ(w.p(0).sprayCount(), 0);
    EXPECT_EQ(w.countOutsideClip(192), 0);
}

TEST_F(ItemEffects, SprayedDotsLandAnywhereInsideTheSprayBounds) {
    // Many dots: their top-lefts cover the spray range and stay inside it.
    int loX = 1000, hiX = -1, loY = 1000, hiY = -1;
    for (int i = 0; i < 8000; ++i) {
        // Each dot gets a clean canvas, so the extremes below come from complete dots and not from
        // what earlier ones left visible.
        w.canvas.reset();
        w.p(0).sprayDot();
        // A sprayed dot brings a puff and nothing here updates the list, so without this it would
        // fill up.
        w.effects.clear();
        const Surface& s = *w.canvas.surface();
        for (int y = 0; y < 448; ++y)
            for (int x = 0; x < 640; ++x)
                if (s.pixels()[y * s.pitch() + x] == 192) {
                    loX = std::min(loX, x);
                    hiX = std::max(hiX, x);
                    loY = std::min(loY, y);
                    hiY = std::max(hiY, y);
                }
        // Stops early once the dots have come near all four sides; 8000 is the limit if they never
        // do.
        if (i > 200 && loX < 12 && hiX > 627 && loY < 12 && hiY > 435) break;
    }
    // The clip leaves out five pixels on each side of the 640 by 448 canvas, so paint may lie in
    // columns 5 to 634 and rows 5 to 442.
    EXPECT_GE(loX, 5);
    EXPECT_LE(hiX, 634);
    EXPECT_GE(loY, 5);
    EXPECT_LE(hiY, 442);
    // The other half of the check: the spray must also come within a few pixels of the sides, or a
    // range that is too small would pass.
    EXPECT_LT(loX, 12);
    EXPECT_GT(hiX, 627);
}

TEST_F(ItemEffects, NoItemChangesNothing) {
    // With no type set, applyItem must leave the painters, the spray count and the effect list as
    // they were.
    collect(ItemNone);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.p(i).condition(), ConditionNormal);
    EXPECT_EQ(w.p(0).sprayCount(), 0);
    EXPECT_EQ(w.effects.liveCount(), 0);
}

}  // namespace

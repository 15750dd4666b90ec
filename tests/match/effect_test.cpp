/*
 * Checks how long effects live, where they appear, what they sound like and what a full list does.
 * Spawning puts an effect in the lowest free slot, an update ages the live effects and frees those
 * that have reached their lifetime, and drawing changes nothing. The tests share no state, since
 * the fixture builds a new World for each. Calling w.sounds() hands over the sounds made since the
 * last call, so a test calls it once beforehand to discard older ones. Pointers taken from the
 * list are good only while the effect is alive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/match/world_fixture.h"

namespace {

class Effects : public ::testing::Test {
protected:
    World w;
    // Refers into w, so w must stay declared above it: members are initialised in order of
    // declaration.
    EffectList& list = w.effects;
};

TEST_F(Effects, EveryKindLivesItsNumberOfUpdates) {
    const struct {
        int kind, lifetime;
        int sound;  // at creation, 0: none
    } table[] = {
        {EffectRing, 26, 174},  {EffectPuff, 8, 0},   {EffectBlast, 48, 0},
        {EffectSparkle, 18, 0}, {EffectBurst, 18, 0}, {EffectRipple, 21, 0},
    };
    for (const auto& t : table) {
        list.clear();
        w.sounds();
        list.spawn(t.kind, 300, 200);
        std::vector<int> sounds = w.sounds();
        EXPECT_EQ(sounds, t.sound ? std::vector<int>{t.sound} : std::vector<int>{}) << t.kind;
        ASSERT_EQ(list.liveCount(), 1) << t.kind;
        // An effect is alive after updates 1 to lifetime - 1 and goes on the last one. A ring
        // shows ages 1 to 25 and is gone after update 26.
        for (int u = 1; u < t.lifetime; ++u) {
            list.update();
            ASSERT_EQ(list.liveCount(), 1) << "kind " << t.kind << " gone after " << u;
            EXPECT_EQ(list.at(0)->getAge(), u);
        }
        list.update();
        EXPECT_EQ(list.liveCount(), 0) << "kind " << t.kind << " still there after " << t.lifetime;
    }
}

TEST_F(Effects, SpawnsCentredWhereAsked) {
    const struct {
        int kind, size;
    } table[] = {{EffectRing, 60}, {EffectPuff, 46}, {EffectSparkle, 20}, {EffectRipple, 36}};
    for (const auto& t : table) {
        list.clear();
        list.spawn(t.kind, 300, 200);
        const auto* e = dynamic_cast<const SpriteEffect*>(list.at(0));
        ASSERT_NE(e, nullptr) << t.kind;
        EXPECT_EQ(e->sprite().getWidth(), t.size);
        EXPECT_EQ(e->sprite().getHeight(), t.size);
        EXPECT_EQ(e->sprite().getCentreX(), 300);
        EXPECT_EQ(e->sprite().getCentreY(), 200);
    }
}

TEST_F(Effects, AFullListDropsNewEffects) {
    for (int i = 0; i < EffectList::Slots; ++i) list.spawn(EffectRipple, 10 * i, 100);
    ASSERT_EQ(list.liveCount(), 50);
    EXPECT_EQ(list.findFreeSlot(), -1);
    const Effect* before[EffectList::Slots];
    // Keeps the addresses, so the comparison at the end proves that the same objects still sit in
    // the same slots, not just that the count is unchanged.
    for (int i = 0; i < EffectList::Slots; ++i) before[i] = list.at(i);
    w.sounds();
    list.spawn(EffectRing, 300, 200);
    list.spawn(EffectBlast, 300, 200);
    EXPECT_TRUE(w.sounds().empty());  // the ring was never made
    for (int i = 0; i < EffectList::Slots; ++i) EXPECT_EQ(list.at(i), before[i]) << i;
}

TEST_F(Effects, LowestFreeSlotAndUnknownKinds) {
    list.spawn(EffectPuff, 0, 0);  // slot 0, 8 updates
    list.spawn(EffectRing, 0, 0);  // slot 1, 26 updates
    list.spawn(EffectPuff, 0, 0);  // slot 2
    // Eight updates finish both puffs and leave the ring at age 8 in slot 1, so there is a free
    // slot on either side of a live one.
    for (int u = 0; u < 8; ++u) list.update();
    EXPECT_EQ(list.liveCount(), 1);
    EXPECT_EQ(list.findFreeSlot(), 0);
    list.spawn(EffectSparkle, 0, 0);
    EXPECT_NE(dynamic_cast<const SparkleEffect*>(list.at(0)), nullptr);
    EXPECT_EQ(list.findFreeSlot(), 2);
    // Unknown kinds take no slot: the count stays at two, the ring and the new sparkle.
    for (int kind : {-1, 6, 99}) list.spawn(kind, 0, 0);
    EXPECT_EQ(list.liveCount(), 2);
    list.clear();
    EXPECT_EQ(list.liveCount(), 0);
    EXPECT_EQ(list.findFreeSlot(), 0);
}

// The blast adds two puffs per update and a puff lives eight, so the count climbs 2, 4, 6 and
// levels off at 2 * 8 = 16. New puffs stop after update 40 and the last ones need eight more,
// which gives the lifetime of 48.
TEST_F(Effects, BlastHissesTenTimesAndHoldsAtMost16Puffs) {
    list.spawn(EffectBlast, 320, 220);
    const auto* blast = dynamic_cast<const BlastEffect*>(list.at(0));
    ASSERT_NE(blast, nullptr);
    w.sounds();
    std::vector<int> hissAges;
    int most = 0, updates = 0;
    // The limit of 100 ends the loop even if the blast never dies; the check for 48 then fails.
    while (list.liveCount() > 0 && updates < 100) {
        list.update();
        ++updates;
        for (int s : w.sounds())
            if (s == 185) hissAges.push_back(updates);
        // The list has let go of the blast by now, so leave before the pointer is used again.
        if (list.liveCount() == 0) break;
        most = std::max(most, blast->puffCount());
        // The puffs lie 15 to 104 pixels from the centre (give or take rounding).
        for (int i = 0; i < BlastEffect::PuffSlots; ++i) {
            const PuffEffect* p = blast->puff(i);
            if (!p) continue;
            double d = std::hypot(p->sprite().getCentreX() - 320, p->sprite().getCentreY() - 220);
            EXPECT_GE(d, 13.0);
            EXPECT_LE(d, 106.0);
        }
        if (updates <= 40) {
            EXPECT_EQ(blast->puffCount(), std::min(2 * updates, 16)) << "age " << updates;
        }
    }
    EXPECT_EQ(updates, 48);
    EXPECT_EQ(most, 16);
    EXPECT_EQ(hissAges, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37}));
}

TEST_F(Effects, BurstsFifthSparkleStaysPut) {
    list.spawn(EffectBurst, 300, 200);
    const auto* burst = dynamic_cast<const BurstEffect*>(list.at(0));
    ASSERT_NE(burst, nullptr);
    // One update short of the burst's 18, so the sparkles are as far out as they get while the
    // pointer is still good.
    for (int u = 0; u < 17; ++u) list.update();
    ASSERT_EQ(list.liveCount(), 1);
    EXPECT_EQ(burst->sprite(4).getCentreX(), 300);
    EXPECT_EQ(burst->sprite(4).getCentreY(), 200);
    // The other four have flown off along the diagonals: up-left, up-right, down-left, down-right.
    const int sx[4] = {-1, 1, -1, 1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        int dx = burst->sprite(i).getCentreX() - 300, dy = burst->sprite(i).getCentreY() - 200;
        EXPECT_EQ(dx > 0 ? 1 : -1, sx[i]) << i;
        EXPECT_EQ(dy > 0 ? 1 : -1, sy[i]) << i;
        // A sparkle flies 1.6 pixels per update: 17 * 1.6 = 27.2 from the centre, or about 19
        // along each axis. The tolerance covers rounding to whole pixels.
        EXPECT_NEAR(std::hypot(dx, dy), 17 * 1.6, 1.5) << i;
    }
}

TEST_F(Effects, DrawShowsLiveEffectsOnly) {
    auto empty = blankTarget();
    list.draw(empty.get());
    EXPECT_EQ(countDifferent(*empty, *blankTarget()), 0);
    list.spawn(EffectRing, 300, 200);
    list.update();
    auto ring = blankTarget();
    list.draw(ring.get());
    EXPECT_GT(countDifferent(*ring, *blankTarget()), 0);
    // Nothing outside the ring's 60 by 60 box.
    int outside = 0;
    // The 60-pixel ring centred on (300, 200) covers columns 270 to 329 and rows 170 to 229.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((x < 270 || x >= 330 || y < 170 || y >= 230) && ring->pixels()[y * 640 + x] != 0)
                ++outside;
    EXPECT_EQ(outside, 0);
}

TEST_F(Effects, NothingMovesWithoutUpdates) {
    list.spawn(EffectSparkle, 300, 200);
    list.update();
    auto a = blankTarget(), b = blankTarget();
    list.draw(a.get());
    list.draw(b.get());  // the item pause: drawn again without an update
    EXPECT_EQ(countDifferent(*a, *b), 0);
    EXPECT_EQ(list.at(0)->getAge(), 1);
}

}  // namespace

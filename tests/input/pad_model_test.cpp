// The pad model on its own: pads given to players in plug-in order, their buttons and sticks.
#include "input/pad_model.h"

#include <gtest/gtest.h>

namespace {

using platform::PadA;

// Which pad each player has after a sequence of plugs (+id) and unplugs (-id).
TEST(PadModel, PadsTakeTheLowestFreePlayer) {
    struct Case {
        const char* name;
        std::vector<int> changes;
        int expected[4];  // the pad id each player reads, -1 for none
    } cases[] = {
        {"in order", {+10, +11, +12, +13}, {10, 11, 12, 13}},
        {"a fifth plays for nobody", {+10, +11, +12, +13, +14}, {10, 11, 12, 13}},
        {"unplugged frees its player", {+10, +11, +12, -11}, {10, -1, 12, -1}},
        {"the next takes the lowest free", {+10, +11, +12, -10, -11, +20}, {20, -1, 12, -1}},
        {"plugged twice counts once", {+10, +10, +11}, {10, 11, -1, -1}},
        {"unknown unplug", {+10, -99}, {10, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadModel pads;
        for (int change : c.changes) change > 0 ? pads.added(change) : pads.removed(-change);
        for (int player = 0; player < 4; ++player) {
            // Tell the pads apart by pressing A on the one expected there.
            ASSERT_EQ(pads.attached(player), c.expected[player] >= 0) << "player " << player;
            if (c.expected[player] < 0) continue;
            pads.control(c.expected[player], PadA, true);
            PadReading r;
            ASSERT_TRUE(pads.read(player, r));
            EXPECT_EQ(r.buttons, 1u) << "player " << player;
            pads.control(c.expected[player], PadA, false);
            pads.endFrame();
        }
    }
}

TEST(PadModel, ReadingsAndTheirEdges) {
    PadModel pads;
    pads.added(5);
    PadReading r;
    ASSERT_TRUE(pads.read(0, r));
    EXPECT_EQ(r.x, 32767u);
    EXPECT_EQ(r.y, 32767u);
    pads.axis(5, platform::PadAxisX, -40);
    pads.axis(5, platform::PadAxisY, 70000);
    pads.axis(5, 2, 0);                                // no third axis
    pads.control(5, platform::PadControlCount, true);  // nor such a button
    ASSERT_TRUE(pads.read(0, r));
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 65535u);
    EXPECT_EQ(r.buttons, 0u);
    EXPECT_FALSE(pads.read(1, r));
    EXPECT_FALSE(pads.read(-1, r));
    EXPECT_FALSE(pads.read(4, r));
}

TEST(PadModel, LatchedPressesLastOneFrameAndNotWhileReleased) {
    PadModel pads;
    pads.added(1);
    PadReading r;
    pads.control(1, platform::PadB, true);
    pads.control(1, platform::PadB, false);
    pads.read(0, r);
    EXPECT_EQ(r.buttons, 1u << platform::PadB);
    pads.endFrame();
    pads.read(0, r);
    EXPECT_EQ(r.buttons, 0u);
    pads.setAcquired(false);
    pads.control(1, platform::PadStart, true);
    pads.control(1, platform::PadStart, false);
    pads.control(1, platform::PadY, true);
    pads.setAcquired(true);
    pads.read(0, r);
    EXPECT_EQ(r.buttons, 1u << platform::PadY)
        << "held is followed, a tap while released is not latched";
    pads.axis(1, platform::PadAxisX, 0);
    pads.releaseAll();
    pads.read(0, r);
    EXPECT_EQ(r.buttons, 0u);
    EXPECT_EQ(r.x, 32767u);
}

}  // namespace

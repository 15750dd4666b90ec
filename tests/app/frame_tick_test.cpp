// The frame tick's pacing: a frame once 40 ms have passed since the last, never two for one
// late tick, and the millisecond counter's wrap does not stall the game.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "tests/app/loop_run.h"
#include "tests/support/test_game.h"

TEST(FrameTick, RunsAFrameOnlyOnce40msHavePassed) {
    struct Step {
        uint32_t advance;
        unsigned framesAfter;
    };
    // From clock 0 and lastFrameTime 0.
    const Step steps[] = {{0, 0},  {39, 0}, {1, 1},   {0, 1},
                          {39, 1}, {1, 2},  {100, 3},  // late: one frame, no catching up
                          {39, 3}, {1, 4}};
    TestGame game;
    uint32_t now = 0;
    for (const Step& s : steps) {
        game.platform().advanceClock(s.advance);
        now += s.advance;
        frameTick(game.app());
        EXPECT_EQ(game.app().loop().frameCount, s.framesAfter) << "at " << now << " ms";
        EXPECT_EQ(game.platform().presentCount(), static_cast<int>(s.framesAfter))
            << "at " << now << " ms";
    }
    EXPECT_EQ(game.app().loop().lastFrameTime, 220u);
}

TEST(FrameTick, TheLoopSleepsUntilTheNextFrameIsDue) {
    LoopRun r;
    r.onFrame = [&](unsigned frame) {
        if (frame == 30) r.platform.close();
    };
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.frames, 30u);
    for (size_t i = 0; i < r.frameTimes.size(); ++i) EXPECT_EQ(r.frameTimes[i], 40u * (i + 1)) << i;
    // Every wait ends when the next frame is due: no busy polling of the clock.
    for (int w : r.waits) EXPECT_EQ(w, 40);
}

// 4294967000 + 8 * 40 passes 2^32: lastFrameTime falls back to 0 and pacing goes on from
// there, so the first frame after the wrap comes at 40 ms.
TEST(FrameTick, PacingGoesOnThroughTheCounterWrap) {
    platform::HeadlessOptions o;
    o.clockStart = 4294967000u;
    LoopRun r(o);
    r.onFrame = [&](unsigned frame) {
        if (frame == 20) r.platform.close();
    };
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.frames, 20u);
    std::vector<uint32_t> want;
    for (uint32_t t = 4294967000u; t >= 4294967000u; t += 40) want.push_back(t);  // up to the wrap
    for (uint32_t t = 40; want.size() < 20; t += 40) want.push_back(t);
    EXPECT_EQ(r.frameTimes, want);
}

// The ways the program ends: a scene storing a quit state, the window closed, and every
// fatal start-up or run-time failure with its message. All end with result 0 through the
// one shut-down routine.
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "tests/app/loop_run.h"
#include "tests/support/test_game.h"

using platform::FailStep;

// Nothing of the quit frame is presented or counted; the shut-down has run.
TEST(ShutDown, QuitStatesEndAfterTheFrameWithoutPresenting) {
    for (int quit : {SceneQuit, SceneQuitAlso}) {
        SCOPED_TRACE(quit);
        TestGame game;
        game.frames(5);
        ASSERT_EQ(game.app().liveScenes(), 1);
        int presents = game.platform().presentCount();
        uint32_t counted = game.app().loop().frameCount;
        game.app().setSceneId(quit);
        game.frame();
        EXPECT_EQ(game.platform().presentCount(), presents);
        EXPECT_EQ(game.app().loop().frameCount, counted);
        EXPECT_TRUE(quitPosted(game.app()));
        EXPECT_TRUE(game.app().loop().paused);
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_TRUE(game.platform().windowHidden());
        EXPECT_TRUE(game.platform().cursorShown());
        EXPECT_TRUE(game.platform().messages().empty());
    }
}

TEST(ShutDown, AQuitStateEndsTheLoopWithResultZero) {
    LoopRun r;
    int presentsBefore = -1;
    r.onFrame = [&](unsigned frame) {
        if (frame == 4) {
            presentsBefore = r.platform.presentCount();
            r.app->setSceneId(SceneQuit);
        }
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.frames, 5u);  // the quit frame is reported, then nothing more runs
    EXPECT_EQ(r.platform.presentCount(), presentsBefore);
    EXPECT_TRUE(r.platform.messages().empty());
}

TEST(ShutDown, ClosingTheWindowEndsWithResultZero) {
    LoopRun r;
    r.onFrame = [&](unsigned frame) {
        if (frame == 10) r.platform.close();
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.frames, 10u);
    EXPECT_EQ(r.app->liveScenes(), 0);
    EXPECT_TRUE(r.platform.windowHidden());
    EXPECT_TRUE(r.platform.messages().empty());
}

TEST(ShutDown, EachFailureShowsItsMessageAndEndsWithResultZero) {
    const struct {
        FailStep fail;
        const char* message;
        unsigned frames;
    } cases[] = {
        {FailStep::Display, "Failed to create DirectDraw object.", 0},
        {FailStep::Surfaces, "Failed to create DirectDraw surfaces.", 0},
        {FailStep::Palette, "Failed to initialise palette.", 0},
        {FailStep::Input, "Failed to create DirectInput object.", 0},
        // Lost during play: the frames before it ran and were shown.
        {FailStep::Restore, "Failed to restore surfaces.", platform::HeadlessLostAfterPresents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        platform::HeadlessOptions o;
        o.fail = c.fail;
        LoopRun r(o);
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.run(), 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(r.platform.messages(),
                  std::vector<std::string>{std::string("Kovrin Message: ") + c.message});
        EXPECT_NE(err.find(std::string("message box: Kovrin Message: ") + c.message),
                  std::string::npos)
            << err;
        EXPECT_EQ(r.app->liveScenes(), 0);
        EXPECT_TRUE(r.platform.windowHidden());
    }
}

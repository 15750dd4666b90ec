#include "menus/logo_scene.h"

#include <gtest/gtest.h>

#include "tests/menus/menu_fixture.h"
#include "platform/key_codes.h"

namespace {

const uint8_t LogoColour = 50;

// The leftmost logo pixel on the centre row, -1 when the row is all white; -2 when the
// screen is black.
int logoLeftEdge(TestGame& game) {
    const uint8_t white = static_cast<uint8_t>(
        game.app().display().colourMatch(game.backBuffer(), rgb(255, 255, 255)));
    const uint8_t black =
        static_cast<uint8_t>(game.app().display().colourMatch(game.backBuffer(), rgb(0, 0, 0)));
    if (pixelAt(game, 639, 479) == black && pixelAt(game, 320, 240) == black) return -2;
    for (int x = 0; x < 640; ++x) {
        uint8_t p = pixelAt(game, x, 240);
        if (p == LogoColour) return x;
        if (p != white) return -3;  // neither logo nor white: something else drew here
    }
    return -1;
}

TEST(LogoScene, BlackThenTheLogoShrinksOntoWhite) {
    FixtureResources fx;
    addStandIn(fx, 227, 134, 149, {LogoColour});
    TestGame game;
    // Frame 1 starts the scene; frame n + 1 is its n-th step.
    struct Case {
        int frame;
        int left;
    };
    const Case cases[] = {
        {2, -2},    {11, -2},  // ten black steps
        {12, 0},               // 900 percent covers the screen
        {17, 0},               // 531 percent: 712 wide, hangs 36 over each side
        {18, 0},               // 478 percent: 641 wide from x 0
        {19, 32},              // 430 percent: 576 wide
        {21, 86},              // 349 percent: 468 wide
        {32, 247},             // 109 percent: 146 wide, left 320 - 73
        {33, 253},             // own size from its 22nd logo frame on: x 320 - 67
        {191, 253},
    };
    int ran = 0;
    for (const Case& c : cases) {
        game.frames(c.frame - ran);
        ran = c.frame;
        EXPECT_EQ(logoLeftEdge(game), c.left) << "frame " << c.frame;
    }
}

TEST(LogoScene, HundredAndNinePercentIsNotYetTheOwnSize) {
    FixtureResources fx;
    addStandIn(fx, 227, 134, 149, {LogoColour});
    TestGame game;
    game.frames(32);
    // 146 wide at 109 percent: right edge 320 - 73 + 146.
    EXPECT_EQ(pixelAt(game, 320 - 73, 240), LogoColour);
    EXPECT_EQ(pixelAt(game, 320 + 72, 240), LogoColour);
    game.frame();
    EXPECT_NE(pixelAt(game, 320 - 73, 240), LogoColour);
    EXPECT_EQ(pixelAt(game, 320 - 67, 240), LogoColour);
    EXPECT_EQ(pixelAt(game, 320 + 66, 240), LogoColour);
    EXPECT_NE(pixelAt(game, 320 + 67, 240), LogoColour);
}

TEST(LogoScene, OnlyTheJingleAtItsTenthStepAndTheTitleAfter190) {
    TestGame game;
    game.frames(10);
    EXPECT_TRUE(game.sounds().empty());
    game.frame();
    EXPECT_EQ(game.sounds(), std::vector<int>{228});
    // Keys cannot skip it.
    game.tap(platform::key::Return);
    game.tap(platform::key::Escape);
    game.tap(platform::key::Space);
    game.frames(191 - 14);
    EXPECT_EQ(game.app().sceneId(), SceneTitleStart);
    EXPECT_TRUE(game.sounds().empty());
}

TEST(LogoScene, HandsOverAfterExactly190Steps) {
    TestGame game;
    game.frames(190);
    EXPECT_EQ(game.app().sceneId(), SceneLogo);
    game.frame();
    EXPECT_EQ(game.app().sceneId(), SceneTitleStart);
    game.frame();
    EXPECT_EQ(game.app().sceneId(), SceneTitle);
    EXPECT_EQ(game.app().sceneAs<LogoScene>(), nullptr);
}

TEST(LogoScene, StopsTheMusicThatWasPlaying) {
    TestGame game;
    game.music();
    game.app().markTunePlaying(1);  // as if a tune were on when the logo starts again
    game.app().setSceneId(SceneLogoStart);
    game.frame();
    EXPECT_EQ(game.app().currentTune(), 0);
    const std::vector<std::string> music = game.music();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), "close");
}

}  // namespace

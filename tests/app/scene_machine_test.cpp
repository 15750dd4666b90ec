// The scene machine: a start state builds a fresh scene (the back buffer wiped first) and
// moves to the running state; only one scene object is ever alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/game_app.h"
#include "match/match_scene.h"
#include "match/ranking_scene.h"
#include "match/results_scene.h"
#include "menus/logo_scene.h"
#include "menus/options_scene.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"
#include "tests/support/test_game.h"

namespace {

struct StartCase {
    int start;
    const char* name;
    bool (*alive)(GameApp&);
    unsigned (*counter)(GameApp&);
};

const StartCase Starts[] = {
    {SceneLogoStart, "logo", [](GameApp& a) { return a.sceneAs<LogoScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<LogoScene>()->phaseCounter(); }},
    {SceneTitleStart, "title", [](GameApp& a) { return a.sceneAs<TitleScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<TitleScene>()->phaseCounter(); }},
    {SceneOptionsStart, "options", [](GameApp& a) { return a.sceneAs<OptionsScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<OptionsScene>()->phaseCounter(); }},
    {SceneSetupStart, "setup", [](GameApp& a) { return a.sceneAs<SetupScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<SetupScene>()->phaseCounter(); }},
    {SceneMatchStart, "match", [](GameApp& a) { return a.sceneAs<MatchScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<MatchScene>()->phaseCounter(); }},
    {SceneResultsStart, "results", [](GameApp& a) { return a.sceneAs<ResultsScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<ResultsScene>()->phaseCounter(); }},
    {SceneRankingStart, "ranking", [](GameApp& a) { return a.sceneAs<RankingScene>() != nullptr; },
     [](GameApp& a) { return a.sceneAs<RankingScene>()->phaseCounter(); }},
};

}  // namespace

TEST(SceneMachine, EachStartStateCreatesItsSceneAlone) {
    for (const StartCase& c : Starts) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.frames(3);  // the logo is running
        game.app().setSceneId(c.start);
        game.frame();
        EXPECT_EQ(game.app().sceneId(), c.start + 1);
        EXPECT_TRUE(c.alive(game.app()));
        EXPECT_EQ(game.app().liveScenes(), 1);
    }
}

// The old object must go: its counters do not carry over into the restarted scene.
TEST(SceneMachine, StoringTheRunningScenesStartStateRestartsIt) {
    for (const StartCase& c : Starts) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.app().setSceneId(c.start);
        game.frame();
        unsigned fresh = c.counter(game.app());
        game.frames(5);
        if (game.app().sceneId() != c.start + 1) continue;  // the scene moved on by itself
        ASSERT_NE(c.counter(game.app()), fresh) << "the scene does not count its frames";
        game.app().setSceneId(c.start);
        game.frame();
        EXPECT_EQ(game.app().sceneId(), c.start + 1);
        EXPECT_EQ(c.counter(game.app()), fresh);
        EXPECT_EQ(game.app().liveScenes(), 1);
    }
}

TEST(SceneMachine, OtherStatesDoNothing) {
    for (int id : {int(SceneNone), 17, 18, 99, -1}) {
        SCOPED_TRACE(id);
        TestGame game;
        game.frames(2);
        game.app().destroyScenes();
        game.app().setSceneId(id);
        game.frames(3);
        EXPECT_EQ(game.app().sceneId(), id);
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_EQ(game.app().loop().frameCount, 5u);  // the frames still ran and were shown
    }
}

TEST(SceneMachine, TheFirstFrameStartsTheLogo) {
    TestGame game;
    EXPECT_EQ(game.app().sceneId(), SceneLogoStart);
    EXPECT_EQ(game.app().liveScenes(), 0);
    game.frame();
    EXPECT_EQ(game.app().sceneId(), SceneLogo);
    EXPECT_NE(game.app().sceneAs<LogoScene>(), nullptr);
    EXPECT_EQ(game.app().liveScenes(), 1);
}

// A start frame shows the wiped back buffer: none of the old scene's picture survives,
// and the menus' constructors draw nothing of their own.
TEST(SceneMachine, AStartFrameShowsABlackScreen) {
    for (int start : {int(SceneLogoStart), int(SceneTitleStart), int(SceneSetupStart),
                      int(SceneRankingStart)}) {
        SCOPED_TRACE(start);
        TestGame game;
        game.app().setSceneId(SceneTitleStart);
        game.frames(40);  // the title, its opening wipe over
        auto lit = [&] {
            const std::vector<uint8_t>& p = game.presented().pixels;
            return std::count_if(p.begin(), p.end(), [](uint8_t v) { return v != 0; });
        };
        ASSERT_GT(lit(), 0);
        const int presents = game.platform().presentCount();
        game.app().setSceneId(start);
        game.frame();
        EXPECT_EQ(game.platform().presentCount(), presents + 1);
        EXPECT_EQ(lit(), 0);
    }
}

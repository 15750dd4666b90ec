// The opening and closing blinds wipes of the three menus, read from three columns of the
// first 40-pixel cell: x 20 (the stripe's middle) is black from 5 percent on, x 10 from
// 50 percent, x 0 only at 100.
#include <gtest/gtest.h>

#include "match/ranking_scene.h"
#include "menus/menu_phase.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"
#include "platform/key_codes.h"
#include "tests/menus/menu_fixture.h"

namespace {

const uint8_t Paper = 3;

struct Column {
    int x;
    int fromPercent;  // black at this percentage and above
};
const Column Columns[] = {{20, 5}, {10, 50}, {0, 100}};

int menuPhase(TestGame& game) {
    GameApp& app = game.app();
    if (app.sceneAs<TitleScene>()) return app.sceneAs<TitleScene>()->phase();
    if (app.sceneAs<SetupScene>()) return app.sceneAs<SetupScene>()->phase();
    return app.sceneAs<RankingScene>()->phase();
}

void expectWipe(TestGame& game, int percent, const char* what, int step) {
    for (const Column& c : Columns) {
        const uint8_t p = pixelAt(game, c.x, 5);
        EXPECT_EQ(p == 0, percent >= c.fromPercent) << what << " step " << step << " x " << c.x;
        EXPECT_TRUE(p == 0 || p == Paper) << what << " step " << step << " x " << c.x;
    }
}

TEST(MenuWipes, OpenIn21StepsAndCloseIn21) {
    const std::pair<const char*, int> scenes[] = {
        {"title", SceneTitleStart}, {"setup", SceneSetupStart}, {"ranking", SceneRankingStart}};
    for (const auto& scene : scenes) {
        FixtureResources fx;
        addStandIn(fx, 200, 640, 238, {Paper});
        TestGame game;
        game.app().setSceneId(scene.second);
        game.frame();
        // Step n of the opening draws at 100 - 5 (n - 1) percent.
        for (int n = 1; n <= 21; ++n) {
            game.frame();
            expectWipe(game, 100 - 5 * (n - 1), scene.first, n);
        }
        EXPECT_EQ(menuPhase(game), MenuActive) << scene.first;
        // The closing starts in the step that takes the choice, at 0 percent.
        game.press(platform::key::Return);
        for (int n = 1; n <= 21; ++n) {
            game.frame();
            game.release(platform::key::Return);
            expectWipe(game, 5 * (n - 1), scene.first, n);
            EXPECT_EQ(menuPhase(game), MenuFadingOut) << scene.first << " closing step " << n;
        }
        EXPECT_NE(game.app().sceneId() % 2, 0) << scene.first << ": the next scene was asked for";
    }
}

}  // namespace

// One whole frame of a battle in play on the headless backend: the painters' world, the
// drawing of the field and the present through the palette, as the frame tick runs it.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "bench/bench_game.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "input/input.h"
#include "match/match_scene.h"
#include "menus/match_settings.h"
#include "platform/convert.h"
#include "platform/headless/headless_platform.h"

namespace {

struct BenchGame {
    BenchDataDir dataDir;
    platform::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;

    BenchGame() {
        app = std::make_unique<GameApp>(platform);
        bootForBench(*app, 3);
        MatchSettings& s = app->settings();
        while (s.playerKind(0) != COMPUTER) s.cyclePlayerKind(0);
    }
    ~BenchGame() {
        shutDown(*app, nullptr);
        app.reset();
    }
    void frame() {
        platform.advanceClock(static_cast<uint32_t>(app->loop().frameInterval));
        frameTick(*app);
        platform.takeSounds();
        platform.takeMusic();
    }
    bool inPlay() const {
        return app->sceneAs<MatchScene>() && app->sceneId() == SceneMatch &&
               app->sceneAs<MatchScene>()->phase() == PhasePlay;
    }
    // A fresh match run on to the first frame of play.
    void startPlay() {
        app->setSceneId(SceneMatchStart);
        for (int n = 0; n < 200 && !inPlay(); ++n) frame();
    }
};

void BM_MatchFramePlay(benchmark::State& state) {
    BenchGame game;
    game.startPlay();
    for (auto _ : state) {
        if (!game.inPlay()) {
            state.PauseTiming();
            game.startPlay();
            state.ResumeTiming();
        }
        game.frame();
    }
}
BENCHMARK(BM_MatchFramePlay)->Unit(benchmark::kMicrosecond);

// The same frame with the screen's share added: the 8-bit frame through the palette into
// 32-bit pixels, as the SDL backend does before handing it to the renderer.
void BM_MatchFramePlayAndConvert(benchmark::State& state) {
    BenchGame game;
    game.startPlay();
    uint32_t palette[256];
    const platform::Colour* colours = game.app->display().currentPalette();
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | (uint32_t{colours[i].red} << 16) |
                     (uint32_t{colours[i].green} << 8) | colours[i].blue;
    std::unique_ptr<uint32_t[]> screen(new uint32_t[640 * 480]);
    for (auto _ : state) {
        if (!game.inPlay()) {
            state.PauseTiming();
            game.startPlay();
            state.ResumeTiming();
        }
        game.frame();
        platform::convertFrame(*game.app->display().getBackBuffer(), palette, screen.get(), 640);
        benchmark::DoNotOptimize(screen[640 * 240 + 320]);
    }
}
BENCHMARK(BM_MatchFramePlayAndConvert)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

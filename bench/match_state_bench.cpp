// The match's state: saved and restored, hashed, and an 8-frame rollback (restore, then 8
// frames played again without drawing or sound), beside one whole frame of play in the same
// run. The state is a battle of four computers some 700 frames into its first round, with
// the first item placed and effects going.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "bench/bench_game.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/match_scene.h"
#include "match/painter.h"
#include "match/match_state.h"
#include "menus/match_settings.h"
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
        app->setSceneId(SceneMatchStart);
        for (int n = 0; n < 800; ++n) frame();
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
    MatchScene& match() { return *app->sceneAs<MatchScene>(); }
};

void BM_FrameOfPlay(benchmark::State& state) {
    BenchGame game;
    MatchSnapshot start;
    game.match().saveState(start);
    int n = 0;
    for (auto _ : state) {
        // Back to the same stretch of the round now and then, so every run times play.
        if (++n % 200 == 0) {
            state.PauseTiming();
            game.match().restoreState(start);
            state.ResumeTiming();
        }
        game.frame();
    }
}
BENCHMARK(BM_FrameOfPlay)->Unit(benchmark::kMicrosecond);

void BM_StateSave(benchmark::State& state) {
    BenchGame game;
    MatchSnapshot snapshot;
    for (auto _ : state) {
        game.match().saveState(snapshot);
        benchmark::DoNotOptimize(snapshot.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(snapshot.size);
}
BENCHMARK(BM_StateSave)->Unit(benchmark::kMicrosecond);

void BM_StateSaveRestore(benchmark::State& state) {
    BenchGame game;
    MatchSnapshot snapshot;
    for (auto _ : state) {
        game.match().saveState(snapshot);
        benchmark::DoNotOptimize(game.match().restoreState(snapshot));
    }
}
BENCHMARK(BM_StateSaveRestore)->Unit(benchmark::kMicrosecond);

void BM_StateHash(benchmark::State& state) {
    BenchGame game;
    for (auto _ : state) benchmark::DoNotOptimize(game.match().stateHash());
}
BENCHMARK(BM_StateHash)->Unit(benchmark::kMicrosecond);

void BM_Rollback8(benchmark::State& state) {
    BenchGame game;
    MatchSnapshot snapshot;
    game.match().saveState(snapshot);
    const FrameInput none;
    for (auto _ : state) {
        game.match().restoreState(snapshot);
        for (int f = 0; f < 8; ++f) game.match().simulate(none);
    }
    state.counters["phase"] = game.match().phase();  // 6: in play
    state.counters["effects"] = game.match().effects().liveCount();
}
BENCHMARK(BM_Rollback8)->Unit(benchmark::kMicrosecond);

// The same with the heaviest effects going: a rocket's blast throwing two puffs a frame
// (each a new effect) and a rain of dots (a new puff for every dot).
void BM_Rollback8Blast(benchmark::State& state) {
    BenchGame game;
    MatchScene& match = game.match();
    match.magicItem().setType(ItemRocket);
    match.painter(0).applyItem();
    match.magicItem().setType(ItemRockets);
    match.painter(1).applyItem();
    for (int f = 0; f < 4; ++f) game.frame();
    MatchSnapshot snapshot;
    match.saveState(snapshot);
    const FrameInput none;
    for (auto _ : state) {
        match.restoreState(snapshot);
        for (int f = 0; f < 8; ++f) match.simulate(none);
    }
    state.counters["effects"] = match.effects().liveCount();
}
BENCHMARK(BM_Rollback8Blast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

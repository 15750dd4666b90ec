// The present's share of a battle frame: the 8-bit frame through the palette and scaled into
// a window-sized 32-bit picture, drawn whole against only what changed since the frame
// before (the comparison included). The frames are 80 consecutive frames of a battle of four
// computers on the headless backend, presented in order forwards and then backwards, so
// every step is one frame's change.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "bench/bench_game.h"
#include "gfx/display.h"
#include "match/match_scene.h"
#include "menus/match_settings.h"
#include "platform/frame_changes.h"
#include "platform/headless/headless_platform.h"
#include "platform/scaler.h"

using platform::FrameChanges;
using platform::FrameScaler;
using platform::Rect;
using platform::ScaleMode;
using platform::Surface;

namespace {

// Records 80 frames of a battle once, then times three uses of them: scaling each frame whole,
// scaling only its changed rectangles, and the comparison alone. The game runs only while the
// recording is made, so none of its work falls in a timed loop. FrameChanges carries state from
// call to call, so the benchmarks that use it compare frame 0 before timing and begin their loops
// at step 1. Both present benchmarks share one scaler set-up and the same window sizes, which lets
// their times be set side by side.
struct Battle {
    std::vector<std::unique_ptr<Surface>> frames;
    uint32_t palette[256];

    Battle() {
        BenchDataDir dataDir;
        platform::HeadlessPlatform platform;
        auto app = std::make_unique<GameApp>(platform);
        bootForBench(*app, 3);
        for (int p = 0; p < 4; ++p)
            while (app->settings().playerKind(p) != COMPUTER) app->settings().cyclePlayerKind(p);
        const auto frame = [&] {
            platform.advanceClock(static_cast<uint32_t>(app->loop().frameInterval));
            frameTick(*app);
            platform.takeSounds();
            platform.takeMusic();
        };
        const auto inPlay = [&] {
            return app->sceneAs<MatchScene>() && app->sceneId() == SceneMatch &&
                   app->sceneAs<MatchScene>()->phase() == PhasePlay;
        };
        app->setSceneId(SceneMatchStart);
        for (int n = 0; n < 200 && !inPlay(); ++n) frame();
        // Well into the round: trails on the canvas, the painters spread out.
        for (int n = 0; n < 150 && inPlay(); ++n) frame();
        for (int n = 0; n < 80; ++n) {
            frame();
            const Surface& back = *app->display().getBackBuffer();
            auto copy = std::make_unique<Surface>(back.width(), back.height());
            // Copied row by row because each surface has its own pitch; only the visible width is
            // taken, not any padding after it.
            for (int y = 0; y < back.height(); ++y)
                std::memcpy(copy->pixels() + y * copy->pitch(), back.pixels() + y * back.pitch(),
                            static_cast<size_t>(back.width()));
            frames.push_back(std::move(copy));
        }
        // Read once, after the last frame: all 80 frames go through this one palette, so no
        // palette change enters the comparison.
        const platform::Colour* colours = app->display().currentPalette();
        for (int i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | (uint32_t{colours[i].red} << 16) |
                         (uint32_t{colours[i].green} << 8) | colours[i].blue;
        shutDown(*app, nullptr);
    }
    // Forwards, then backwards: 0, 1, ..., 79, 78, ..., 1, 0, 1, ...
    const Surface& at(size_t step) const {
        // With 80 frames the cycle is 158 steps: step 79 gives frame 79, step 80 gives 158 - 80 =
        // 78, step 157 gives 1 and step 158 gives 0 again. Neither end is shown twice running. At
        // least two frames are needed, or the cycle would be 0.
        const size_t n = frames.size(), cycle = 2 * (n - 1), k = step % cycle;
        return *frames[k < n ? k : cycle - k];
    }
};

const Battle& battle() {
    // Built on the first call and kept until the program ends, since the library may call a
    // benchmark function several times while it settles the iteration count.
    static const Battle* b = new Battle;
    return *b;
}

void BM_PresentWhole(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const Battle& b = battle();
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    FrameScaler scaler;
    scaler.configure(ScaleMode::Crisp, 640, 480, w, h);
    size_t step = 0;
    for (auto _ : state) {
        scaler.scale(b.at(step++), b.palette, out.data(), w);
        benchmark::ClobberMemory();
    }
}

void BM_PresentChanged(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const Battle& b = battle();
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    FrameScaler scaler;
    scaler.configure(ScaleMode::Crisp, 640, 480, w, h);
    FrameChanges changes;
    // Makes frame 0 the one to compare against, so the first timed step is one frame's change like
    // the others.
    changes.compare(b.at(0), b.palette);
    size_t step = 1;
    double pixels = 0, rectangles = 0, handed = 0;
    for (auto _ : state) {
        const Surface& frame = b.at(step++);
        for (const Rect& part : changes.compare(frame, b.palette)) {
            const Rect r = scaler.reach(part);
            if (r.empty()) continue;
            // The output pointer is moved to the top left of r, but rows stay w pixels apart. In a
            // 1920-wide window, top 10 and left 5 start at pixel 19205.
            scaler.scalePart(frame, b.palette, part,
                             out.data() + static_cast<size_t>(r.top) * w + r.left, w);
            pixels += static_cast<double>(part.width()) * part.height();
            handed += static_cast<double>(r.width()) * r.height();
            rectangles += 1;
        }
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations());
    // The mean per frame as a share of the 640x480 source: 30720 changed pixels a frame give 10.
    // The next counter does the same for window pixels.
    state.counters["changed_%"] = 100 * pixels / frames / (640.0 * 480.0);
    state.counters["handed_%"] = 100 * handed / frames / (static_cast<double>(w) * h);
    state.counters["rects"] = rectangles / frames;
}

// The comparison alone, the price of knowing what changed.
void BM_CompareOnly(benchmark::State& state) {
    const Battle& b = battle();
    FrameChanges changes;
    changes.compare(b.at(0), b.palette);
    size_t step = 1;
    for (auto _ : state) benchmark::DoNotOptimize(changes.compare(b.at(step++), b.palette).size());
}
BENCHMARK(BM_CompareOnly)->Unit(benchmark::kMicrosecond);

void Screens(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_PresentWhole)->Apply(Screens);
BENCHMARK(BM_PresentChanged)->Apply(Screens);

}  // namespace

BENCHMARK_MAIN();

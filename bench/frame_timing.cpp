// A whole frame of a battle in play on the headless backend, timed without a benchmark
// library so that it builds for the browser too: the same program natively and as
// WebAssembly (under node) gives the two figures to compare. Prints the median time of a
// frame of play, of the present conversion through the palette, and of both together; then
// of the match's state saved and restored, hashed, and an 8-frame rollback (restore, then
// 8 frames played again without drawing or sound) at the frames of play just timed; then
// the online match's slowest frame and its ordinary frame (bench/online_frame.h): medians,
// the slowest of each, and their ratio.
//   frame_timing [FRAMES]   (default 2000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "bench/bench_game.h"
#include "bench/online_frame.h"
#include "gfx/display.h"
#include "match/match_scene.h"
#include "match/match_state.h"
#include "menus/match_settings.h"
#include "platform/convert.h"
#include "platform/headless/headless_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    BenchDataDir dataDir;
    platform::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app = std::make_unique<GameApp>(platform);
    bootForBench(*app, 3);
    MatchSettings& s = app->settings();
    while (s.playerKind(0) != COMPUTER) s.cyclePlayerKind(0);

    auto frame = [&] {
        platform.advanceClock(static_cast<uint32_t>(app->loop().frameInterval));
        frameTick(*app);
        platform.takeSounds();
        platform.takeMusic();
    };
    auto inPlay = [&] {
        return app->sceneAs<MatchScene>() && app->sceneId() == SceneMatch &&
               app->sceneAs<MatchScene>()->phase() == PhasePlay;
    };
    auto startPlay = [&] {
        app->setSceneId(SceneMatchStart);
        for (int n = 0; n < 200 && !inPlay(); ++n) frame();
    };

    uint32_t palette[256];
    const platform::Colour* colours = app->display().currentPalette();
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | (uint32_t{colours[i].red} << 16) |
                     (uint32_t{colours[i].green} << 8) | colours[i].blue;
    std::unique_ptr<uint32_t[]> screen(new uint32_t[640 * 480]);

    std::vector<double> play, convert;
    startPlay();
    for (int i = 0; i < frames; ++i) {
        if (!inPlay()) startPlay();
        Clock::time_point t0 = Clock::now();
        frame();
        play.push_back(microsecondsSince(t0));
        t0 = Clock::now();
        platform::convertFrame(*app->display().getBackBuffer(), palette, screen.get(), 640);
        convert.push_back(microsecondsSince(t0));
    }
    std::vector<double> both(play.size());
    for (size_t i = 0; i < play.size(); ++i) both[i] = play[i] + convert[i];
    std::printf(
        "frame of play %.1f us, present conversion %.1f us, both %.1f us (medians of %d; pixel %08x)\n",
        median(play), median(convert), median(both), frames, screen[640 * 240 + 320]);

    std::vector<double> saveRestore, hash, rollback;
    MatchSnapshot snapshot;
    const FrameInput none;
    uint64_t mix = 0;
    for (int i = 0; i < frames / 4; ++i) {
        if (!inPlay()) startPlay();
        frame();
        MatchScene& match = *app->sceneAs<MatchScene>();
        Clock::time_point t0 = Clock::now();
        match.saveState(snapshot);
        const bool restored = match.restoreState(snapshot);
        saveRestore.push_back(microsecondsSince(t0));
        t0 = Clock::now();
        mix ^= match.stateHash() + (restored ? 1 : 0);
        hash.push_back(microsecondsSince(t0));
        t0 = Clock::now();
        match.restoreState(snapshot);
        for (int f = 0; f < 8; ++f) match.simulate(none);
        rollback.push_back(microsecondsSince(t0));
        match.restoreState(snapshot);
    }
    std::printf(
        "state save and restore %.1f us, hash %.1f us, 8-frame rollback %.1f us (medians of %d; "
        "%zu bytes; %016llx)\n",
        median(saveRestore), median(hash), median(rollback), frames / 4, snapshot.size,
        static_cast<unsigned long long>(mix));
    shutDown(*app, nullptr);
    app.reset();

    // Online: the ordinary frame and the slowest (after an 8-frame rollback), alternately.
    OnlineFrameBench online;
    if (!online.ready()) {
        std::printf("online: the match did not reach its play\n");
        return 1;
    }
    std::vector<double> ordinary, slowest;
    for (int i = 0; i < frames / 4; ++i) {
        online.keepInRound();
        Clock::time_point t0 = Clock::now();
        online.ordinaryFrame();
        ordinary.push_back(microsecondsSince(t0));
        online.keepInRound();
        const uint32_t replayed = online.stats().framesReplayed;
        online.runAheadThenHear();
        t0 = Clock::now();
        online.slowestFrame();
        slowest.push_back(microsecondsSince(t0));
        if (online.stats().framesReplayed != replayed + OnlineFrameBench::Behind) {
            std::printf("online: the slow frame was not an 8-frame rollback\n");
            return 1;
        }
    }
    const double ordinaryMedian = median(ordinary), slowestMedian = median(slowest);
    std::printf(
        "online frame %.1f us (slowest of them %.1f), after an 8-frame rollback %.1f us (slowest "
        "%.1f), ratio %.2f (medians of %d; %08x)\n",
        ordinaryMedian, *std::max_element(ordinary.begin(), ordinary.end()), slowestMedian,
        *std::max_element(slowest.begin(), slowest.end()),
        ordinaryMedian > 0 ? slowestMedian / ordinaryMedian : 0.0, frames / 4, online.pixel());
    return 0;
}

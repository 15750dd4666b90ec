// The slowest frame of an online match (an 8-frame rollback, then a frame played, drawn and
// converted for the screen) on a canvas four brushes have painted for most of a round, and
// the ordinary online frame beside it in the same run (bench/online_frame.h).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/online_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Only the slowest frame is timed (manual time): the 8 frames run ahead before it are not.
void BM_OnlineFrameAfter8FrameRollback(benchmark::State& state) {
    OnlineFrameBench game;
    if (!game.ready()) {
        state.SkipWithError("the match did not reach its play");
        return;
    }
    for (auto _ : state) {
        game.keepInRound();
        const uint32_t replayed = game.stats().framesReplayed;
        game.runAheadThenHear();
        const Clock::time_point t0 = Clock::now();
        game.slowestFrame();
        const Clock::time_point t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (game.stats().framesReplayed != replayed + OnlineFrameBench::Behind ||
            game.stats().stalledTicks != 0) {
            state.SkipWithError("the frame was not an 8-frame rollback");
            return;
        }
        benchmark::DoNotOptimize(game.pixel());
    }
}
BENCHMARK(BM_OnlineFrameAfter8FrameRollback)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the same frame with every input known (no rollback).
void BM_OnlineFrameOrdinary(benchmark::State& state) {
    OnlineFrameBench game;
    if (!game.ready()) {
        state.SkipWithError("the match did not reach its play");
        return;
    }
    for (auto _ : state) {
        game.keepInRound();
        const Clock::time_point t0 = Clock::now();
        game.ordinaryFrame();
        const Clock::time_point t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        benchmark::DoNotOptimize(game.pixel());
    }
    if (game.stats().rollbacks != 0) state.SkipWithError("an ordinary frame rolled back");
}
BENCHMARK(BM_OnlineFrameOrdinary)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The end-of-round coverage count over the 638x446 counted area of a painted canvas: the
// game's one-pass count against the plain loop that compares every pixel four times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "match/match_scene.h"

namespace {

const int Width = 640, Height = 448;
const uint8_t Colours[4] = {37, 84, 131, 178};

// Overlapping trails of the four colours over a blank background, as after a round.
const std::vector<uint8_t>& paintedCanvas() {
    static std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(static_cast<size_t>(Width) * Height, 250);
        unsigned r = 99;
        for (int stroke = 0; stroke < 6000; ++stroke) {
            r = r * 1103515245u + 12345u;
            const int cx = static_cast<int>((r >> 8) % Width),
                      cy = static_cast<int>((r >> 4) % Height);
            const uint8_t c = Colours[(r >> 20) % 4];
            for (int y = cy - 8; y < cy + 8; ++y)
                for (int x = cx - 8; x < cx + 8; ++x)
                    if (x >= 5 && x < Width - 5 && y >= 5 && y < Height - 5) p[y * Width + x] = c;
        }
        return p;
    }();
    return pixels;
}

void plainCount(const uint8_t* pixels, int pitch, uint32_t counts[4]) {
    for (int k = 0; k < 4; ++k) counts[k] = 0;
    for (int y = 1; y < Height - 1; ++y)
        for (int x = 1; x < Width - 1; ++x) {
            const uint8_t v = pixels[y * pitch + x];
            for (int k = 0; k < 4; ++k)
                if (v == Colours[k]) counts[k] += 1;
        }
}

void BM_CoverageFourComparisons(benchmark::State& state) {
    const std::vector<uint8_t>& p = paintedCanvas();
    uint32_t counts[4];
    for (auto _ : state) {
        plainCount(p.data(), Width, counts);
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CoverageFourComparisons);

void BM_CoverageOnePass(benchmark::State& state) {
    const std::vector<uint8_t>& p = paintedCanvas();
    uint32_t counts[4];
    for (auto _ : state) {
        countColours(p.data(), Width, 1, 1, Width - 1, Height - 1, Colours, counts);
        benchmark::DoNotOptimize(counts);
    }
    // Both must agree, or the comparison means nothing.
    uint32_t plain[4];
    plainCount(p.data(), Width, plain);
    for (int k = 0; k < 4; ++k)
        if (plain[k] != counts[k])
            state.SkipWithError("the one-pass count differs from the plain count");
}
BENCHMARK(BM_CoverageOnePass);

}  // namespace

BENCHMARK_MAIN();

// Reading the settings file: a file of N distinct names (the largest file the game reads is
// 64 KiB, about 13,900 short names), through the lines and the settings table. The time
// per byte must stay the same as N grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/game_config.h"

namespace {

// `count` distinct names, the shortest first ("a=", ..., "ab=", ...), one a line.
std::string fileOfNames(int count) {
    static const char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.";
    const int base = sizeof Letters - 1;
    std::string text;
    int length = 1, first = 0, span = base;
    for (int i = 0; i < count; ++i) {
        if (i - first == span) {
            first = i;
            span *= base;
            ++length;
        }
        std::string name(length, 'a');
        for (int k = length - 1, n = i - first; k >= 0; --k, n /= base) name[k] = Letters[n % base];
        text += name + "=\n";
    }
    return text;
}

void BM_ReadSettingsOfDistinctNames(benchmark::State& state) {
    const std::string text = fileOfNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ConfigFile file;
        file.parse(text);
        std::vector<ConfigProblem> problems;
        GameConfig config = readConfig(file, problems);
        benchmark::DoNotOptimize(config);
        benchmark::DoNotOptimize(problems.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
// 13,900 names fill 65,145 bytes: the largest file the game reads.
BENCHMARK(BM_ReadSettingsOfDistinctNames)
    ->Arg(1700)
    ->Arg(3500)
    ->Arg(7000)
    ->Arg(13900)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

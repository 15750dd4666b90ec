#pragma once
// What the benchmarks that run game objects need: a scratch folder for the ranking file
// (GameApp writes it when it goes) and the game booted as the entry function boots it.
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "platform/registry_file.h"

class BenchDataDir {
public:
    BenchDataDir() {
        char pattern[] = "/tmp/daubrix-bench-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
        platform::setRegistryDirectory(path_);
    }
    ~BenchDataDir() {
        platform::setRegistryDirectory("");
        if (path_.empty()) return;
        // The table, its lock, any copy kept aside: the whole folder goes.
        nftw(
            path_.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;

private:
    std::string path_;
};

inline void bootForBench(GameApp& app, unsigned seed) {
    RunOptions options;
    options.seeded = true;
    options.seed = seed;
    startUp(app, options);
}

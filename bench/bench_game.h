#pragma once
// What the benchmarks that run game objects need: a scratch folder for the ranking file
// (GameApp writes it when it goes) and the game booted as the entry function boots it.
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
        std::remove((path_ + "/registry.reg").c_str());
        std::remove((path_ + "/registry.reg.tmp").c_str());
        rmdir(path_.c_str());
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

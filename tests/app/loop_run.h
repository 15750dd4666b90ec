#pragma once
// One run of the real loop (runGame) on the headless backend, watched from its two seams:
// after every frame, and before every wait. A run that would go on for ever is closed.
#include <functional>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/test_game.h"

class LoopRun : public FrameObserver {
public:
    explicit LoopRun(const platform::HeadlessOptions& options = platform::HeadlessOptions())
        : platform(options), app(std::make_unique<GameApp>(platform)) {
        runOptions.seeded = true;
        runOptions.seed = 7;
        platform.setWaitHook([this](int timeout) {
            waits.push_back(timeout);
            if (onWait) onWait(timeout);
        });
    }

    int run() {
        result = runGame(*app, runOptions, this);
        return result;
    }

    void frameDone(GameApp&) override {
        frames += 1;
        frameTimes.push_back(platform.now());
        if (onFrame) onFrame(frames);
        if (frames >= SafetyLimit) platform.close();
    }

    static constexpr unsigned SafetyLimit = 3000;

    ScopedDataDir data;
    platform::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;
    RunOptions runOptions;  // what runGame is given
    std::function<void(unsigned frame)> onFrame;
    std::function<void(int timeoutMs)> onWait;
    unsigned frames = 0;
    std::vector<uint32_t> frameTimes;
    std::vector<int> waits;
    int result = -1;
};

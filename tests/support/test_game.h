#pragma once
// A whole game on the headless backend, booted as the entry function boots it but without
// the loop: each frame() moves the virtual clock 40 ms and runs one frame tick. The
// ranking file lives in a fresh folder removed afterwards.
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/headless/headless_platform.h"
#include "platform/surface.h"
#include "tests/support/temp_folder.h"

// A fresh folder set as the ranking file's folder for as long as it lives.
class ScopedDataDir {
public:
    ScopedDataDir();
    ~ScopedDataDir();
    ScopedDataDir(const ScopedDataDir&) = delete;
    ScopedDataDir& operator=(const ScopedDataDir&) = delete;
    const std::string& path() const { return folder_.path(); }

private:
    TempFolder folder_;
};

class TestGame {
public:
    explicit TestGame(unsigned seed = 1,
                      const platform::HeadlessOptions& options = platform::HeadlessOptions());
    ~TestGame();
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    GameApp& app() { return *app_; }
    platform::HeadlessPlatform& platform() { return *platform_; }
    const std::string& dataDir() const { return dataDir_.path(); }

    // Handles the window's waiting events as the loop would (keys, focus, close), then
    // moves the clock and runs one frame tick.
    void frame();
    // Only the first half: the waiting events go where the loop sends them.
    void deliverEvents();
    void frames(int n);
    // Frames until the scene id is `sceneId`, at most `limit`; false when it never came.
    bool runUntilScene(int sceneId, int limit = 1000);

    void press(int code) { platform_->keyDown(code); }
    void release(int code) { platform_->keyUp(code); }
    // Down for one frame, up before the next.
    void tap(int code);

    std::vector<int> sounds() { return platform_->takeSounds(); }
    std::vector<std::string> music() { return platform_->takeMusic(); }
    platform::Surface* backBuffer();
    const platform::HeadlessFrame& presented() const { return platform_->presentedFrame(); }

private:
    ScopedDataDir dataDir_;
    std::unique_ptr<platform::HeadlessPlatform> platform_;
    std::unique_ptr<GameApp> app_;
};

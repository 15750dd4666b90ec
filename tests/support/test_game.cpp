/*
 * Boots a GameApp with a fixed seed on a headless platform and steps it by hand. Each frame hands
 * over the waiting events, moves the clock by the loop's interval and then ticks, unless the game
 * is paused; the clock moves even then.
 */
#include "tests/support/test_game.h"

#include "app/main_loop.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "input/input.h"
#include "platform/key_codes.h"
#include "platform/registry_file.h"

ScopedDataDir::ScopedDataDir() { platform::setRegistryDirectory(folder_.path()); }

ScopedDataDir::~ScopedDataDir() { platform::setRegistryDirectory(""); }

TestGame::TestGame(unsigned seed, const platform::HeadlessOptions& options)
    : platform_(std::make_unique<platform::HeadlessPlatform>(options)) {
    app_ = std::make_unique<GameApp>(*platform_);
    RunOptions start;
    start.seeded = true;
    start.seed = seed;
    startUp(*app_, start);
}

TestGame::~TestGame() {
    shutDown(*app_, nullptr);  // releases the display and input singletons for the next game
    // The members are destroyed after this body, so the data folder is still set and present when
    // the table is saved.
    app_.reset();              // saves the ranking table
}

void TestGame::deliverEvents() {
    // The loop's share of the window messages; the loop itself is tested on its own.
    platform::Event event;
    while (platform_->window().pollEvent(event)) handleWindowEvent(*app_, event);
}

void TestGame::frame() {
    deliverEvents();
    platform_->advanceClock(static_cast<uint32_t>(app_->loop().frameInterval));
    if (!app_->loop().paused) frameTick(*app_);
}

void TestGame::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

bool TestGame::runUntilScene(int sceneId, int limit) {
    // The scene is checked before each frame, so a game already there runs none.
    for (int i = 0; i < limit && app_->sceneId() != sceneId; ++i) frame();
    return app_->sceneId() == sceneId;
}

void TestGame::tap(int code) {
    press(code);
    frame();
    release(code);
}

platform::Surface* TestGame::backBuffer() { return app_->display().getBackBuffer(); }

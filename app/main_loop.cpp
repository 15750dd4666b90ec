#include "app/main_loop.h"

#include <cstdio>

#include "app/game_app.h"
#include "app/screenshot.h"
#include "app/signal_watch.h"
#include "app/window_title.h"
#include "assets/resource_names.h"
#include "gfx/direction.h"
#include "match/replay_desk.h"
#include "gfx/display.h"
#include "menus/match_settings.h"
#include "input/input.h"
#include "platform/key_codes.h"
#include "platform/os.h"

namespace {

void refreshTitle(GameApp& app) {
    LoopState& loop = app.loop();
    if (loop.window)
        loop.title.refresh(*loop.window, loop.paused != 0, app.platform().clock().milliseconds());
}

// F12: the title says where the screenshot went, or that it failed.
void takeScreenshot(GameApp& app) {
    LoopState& loop = app.loop();
    if (!loop.window) return;
    ScreenshotResult shot = saveShownFrame(app.display());
    uint32_t ms = app.platform().clock().milliseconds();
    if (shot.saved) {
        std::printf("daubrix: screenshot saved to %s\n", shot.path.c_str());
        std::fflush(stdout);
        loop.title.notice("screenshot saved: " + shot.path.substr(shot.path.rfind('/') + 1), ms);
        loop.window->offerFile(shot.path);
    } else {
        std::fprintf(stderr, "daubrix: cannot save a screenshot: %s\n", shot.error.c_str());
        loop.title.notice("screenshot not saved", ms);
    }
    refreshTitle(app);
}

bool createAppWindow(GameApp& app) {
    platform::Window& window = app.platform().window();
    if (!window.registerClass()) {
        shutDown(app, "Failed to register Window class.");
        return false;
    }
    if (!window.create("Daubrix")) {
        shutDown(app, "Failed to create application window.");
        return false;
    }
    app.loop().window = &window;
    return true;
}

bool initDisplay(GameApp& app) {
    Display& display = app.display();
    if (!display.create(app.loop().window)) {
        shutDown(app, "Failed to create DirectDraw object.");
        return false;
    }
    if (!display.createSurfaces()) {
        shutDown(app, "Failed to create DirectDraw surfaces.");
        return false;
    }
    display.setColourBlindPalette(app.config().colourBlindPalette);
    if (!display.loadPalette(bitmaps::Palette.id)) {
        shutDown(app, "Failed to initialise palette.");
        return false;
    }
    return true;
}

// P: a running game pauses and a paused one runs again, but never while the window is away.
// In an online match it is a request that goes to every seat with the next frame's input.
void togglePlayerPause(GameApp& app) {
    if (app.playingOnline()) {
        app.askOnlinePause();
        return;
    }
    LoopState& loop = app.loop();
    loop.pausedByPlayer = !loop.paused;
    loop.paused = loop.pausedByPlayer || loop.away;
    onActivate(app);
}

}  // namespace

// The window procedure's share of the work. Keys, pads and the focus reach the input
// models first, so a P that pauses is already in the keyboard's record when it is released.
void handleWindowEvent(GameApp& app, const platform::Event& event) {
    LoopState& loop = app.loop();
    switch (event.kind) {
        case platform::EventKind::Close: shutDown(app, nullptr); break;
        case platform::EventKind::Expose: app.display().present(); break;
        case platform::EventKind::FocusLost:
        case platform::EventKind::FocusGained:
            app.input().feedInput(event);
            // Coming back ends only the pause that going away began: a pause the player
            // asked for stays until the player ends it. In an online room going away does
            // not pause: the others go on (the host has gone to hand out the room's code).
            loop.away = event.kind == platform::EventKind::FocusLost;
            loop.paused = (loop.away && !app.onlineLobby()) || loop.pausedByPlayer;
            onActivate(app);
            break;
        case platform::EventKind::KeyDown:
            app.input().feedInput(event);
            // Every key-down toggles, the keyboard's auto-repeat included; a key pressed
            // with Alt is a system key, which the hot keys never see.
            if (event.key == platform::key::P && !event.system && app.hotkeysEnabled()) {
                togglePlayerPause(app);
            } else if (event.key == platform::key::F12 && !event.repeat && !event.system &&
                       !loop.quitPosted) {
                takeScreenshot(app);
            }
            break;
        case platform::EventKind::TuneEnded: app.replayMusic(); break;
        case platform::EventKind::Resized:
            app.config().windowWidth = event.width;
            app.config().windowHeight = event.height;
            break;
        case platform::EventKind::PadButtonDown:
            app.input().feedInput(event);
            // A pad's Start does what P does.
            if (event.control == platform::PadStart && app.hotkeysEnabled()) togglePlayerPause(app);
            break;
        case platform::EventKind::KeyUp:
        case platform::EventKind::PadAdded:
        case platform::EventKind::PadRemoved:
        case platform::EventKind::PadButtonUp:
        case platform::EventKind::PadAxis: app.input().feedInput(event); break;
    }
}

bool quitPosted(const GameApp& app) { return app.loop().quitPosted; }

void onActivate(GameApp& app) {
    if (app.loop().paused) {
        app.pauseMusic();
        app.input().unacquireKeyboard();
    } else {
        app.resumeMusic();
        app.input().acquireKeyboard();
    }
    refreshTitle(app);
}

void shutDown(GameApp& app, const char* message) {
    LoopState& loop = app.loop();
    loop.paused = 1;
    app.stopSounds();
    app.stopMusic();
    app.keepRankingEntry();
    app.destroyScenes();
    app.input().shutdownInput();
    app.display().releaseSurfaces();
    app.display().releaseDisplay();
    platform::Window& window = app.platform().window();
    window.hide();
    window.showCursor(true);
    if (message) window.showMessage(MessageCaption, message);
    loop.quitPosted = true;
}

void frameTick(GameApp& app) {
    LoopState& loop = app.loop();
    Display& display = app.display();
    refreshTitle(app);
    uint32_t now = app.platform().clock().milliseconds();
    if (now < loop.lastFrameTime) loop.lastFrameTime = 0;  // the counter wrapped
    uint32_t elapsed = now - loop.lastFrameTime;
    if (elapsed < static_cast<uint32_t>(loop.frameInterval)) return;
    loop.lastFrameTime = now;
    if (display.surfacesLost() && !display.restoreSurfaces()) {
        shutDown(app, "Failed to restore surfaces.");
        return;
    }
    app.step();
    // The next frame's length: online, a game running ahead of the others stretches its
    // frames a little until they catch up.
    loop.frameInterval = app.frameLengthMs();
    // What was latched for this frame is gone now, whether the scene read it or not.
    app.input().endInputFrame();
    if (app.sceneId() == SceneQuit || app.sceneId() == SceneQuitAlso) {
        if (loop.observer) loop.observer->frameDone(app);
        shutDown(app, nullptr);
        return;
    }
    display.present();
    loop.frameCount += 1;
    if (loop.observer) loop.observer->frameDone(app);
}

// Sleeps until the next frame is due instead of polling the clock. The frame rule counts
// whole milliseconds, so the wait ends at the start of the millisecond in which the frame
// is due: every frame then comes exactly 40 counted milliseconds after the last.
static void waitForNextFrame(const LoopState& loop, platform::Clock& clock,
                             platform::Window& window) {
    const uint64_t nowUs = clock.microseconds();
    const uint32_t now = static_cast<uint32_t>(nowUs / 1000);
    if (now < loop.lastFrameTime) return;  // the counter wrapped: the next tick runs at once
    const uint32_t elapsed = now - loop.lastFrameTime;
    const uint32_t interval = static_cast<uint32_t>(loop.frameInterval);
    if (elapsed >= interval) return;
    const int64_t dueInUs =
        static_cast<int64_t>(interval - elapsed) * 1000 - static_cast<int64_t>(nowUs % 1000);
    window.waitEvent(dueInUs);
}

bool startUp(GameApp& app, const RunOptions& options) {
    app.loop().quitPosted = false;
    app.loop().title.reset();
    platform::Platform& platform = app.platform();
    app.config() = options.config;
    app.setAudio(options.sound, options.music);
    platform.window().setScaleMode(options.config.scale);
    platform.window().setWindowMode(options.config.fullscreen, options.config.windowWidth,
                                    options.config.windowHeight);
    // The player may go straight to the title.
    app.setSceneId(options.config.showLogo ? SceneLogoStart : SceneTitleStart);
    app.randomSource().seed(options.seeded ? options.seed : platform::monotonicMilliseconds());
    if (options.watch) {
        // Straight into the replay's match, with its settings (for this run only).
        const ReplaySettings& s = options.watch->settings;
        const int kinds[4] = {s.kinds[0], s.kinds[1], s.kinds[2], s.kinds[3]};
        app.settings().assign(s.battleMode, s.singleBattle, s.winsNeeded, kinds);
        app.replays().watch(*options.watch, options.watchName);
        app.setSceneId(SceneMatchStart);
    } else if (options.online) {
        // Joining without a code: the room's screen takes it first.
        if (options.room.host || !options.room.code.empty()) app.goOnline(options.room);
        app.setSceneId(SceneRoomStart);
    }
    buildDirectionTables();
    platform.window().showCursor(false);
    if (!createAppWindow(app)) return false;
    initDisplay(app);  // on failure it has shut down; the loop then ends
    app.initSound();
    if (!app.input().initInput(platform)) shutDown(app, "Failed to create DirectInput object.");
    return true;
}

int runGame(GameApp& app, const RunOptions& options, FrameObserver* observer) {
    LoopState& loop = app.loop();
    loop.observer = observer;
    if (!startUp(app, options)) {
        loop.observer = nullptr;
        return 0;
    }
    platform::Platform& platform = app.platform();
    platform::Window& window = platform.window();
    platform::Clock& clock = platform.clock();
    for (;;) {
        // A hang-up, terminate or interrupt signal ends the game as a closed window does.
        if (takeEndRequest()) shutDown(app, nullptr);
        platform::Event event;
        if (window.pollEvent(event)) {
            handleWindowEvent(app, event);
            continue;
        }
        if (loop.quitPosted) break;
        if (loop.paused) {
            // Paused, the loop only wakes early to take a notice out of the title, and in an
            // online room to serve the room every frame's time (the hub must hear from it).
            int untilMs = loop.title.untilChange(clock.milliseconds());
            if (app.onlineLobby() && (untilMs < 0 || untilMs > loop.frameInterval))
                untilMs = loop.frameInterval;
            window.waitEvent(untilMs < 0 ? -1 : static_cast<int64_t>(untilMs) * 1000);
            refreshTitle(app);
            app.serviceLobby();
            continue;
        }
        frameTick(app);
        if (loop.quitPosted || loop.paused) continue;
        waitForNextFrame(loop, clock, window);
    }
    loop.observer = nullptr;
    return 0;
}

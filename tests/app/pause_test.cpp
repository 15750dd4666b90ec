// Pausing: P and the foreground, as the loop handles them. A paused loop waits for ever
// (timeout -1) and runs no frame. Going away always pauses; coming back ends only the pause
// that going away began, never one the player asked for with P.
#include <gtest/gtest.h>

#include "input/input.h"
#include "platform/key_codes.h"
#include "tests/app/loop_run.h"

using platform::Event;
using platform::EventKind;

namespace {

struct PauseCase {
    const char* name;
    std::vector<Event> events;  // posted after frame 3
    bool hotkeys;
    bool paused;
};

const Event PDown{EventKind::KeyDown, platform::key::P, false};
const Event PRepeat{EventKind::KeyDown, platform::key::P, true};
const Event PUp{EventKind::KeyUp, platform::key::P, false};
const Event Lost{EventKind::FocusLost, 0, false};
const Event Gained{EventKind::FocusGained, 0, false};

}  // namespace

TEST(Pause, PAndFocus) {
    const PauseCase cases[] = {
        {"P pauses", {PDown, PUp}, true, true},
        {"P twice resumes", {PDown, PUp, PDown, PUp}, true, false},
        {"an auto-repeat toggles too", {PDown, PRepeat}, true, false},
        {"a repeat alone pauses", {PRepeat}, true, true},
        {"releasing P does nothing", {PUp}, true, false},
        {"another key does nothing", {{EventKind::KeyDown, platform::key::O, false}}, true, false},
        {"losing focus pauses", {Lost}, true, true},
        {"regaining focus resumes", {Lost, Gained}, true, false},
        {"focus coming back keeps a P pause", {PDown, Gained}, true, true},
        {"a P pause outlasts going away and back", {PDown, PUp, Lost, Gained}, true, true},
        {"and P ends it after", {PDown, PUp, Lost, Gained, PDown, PUp}, true, false},
        {"a P pause ended before going away", {PDown, PUp, PDown, PUp, Lost, Gained}, true, false},
        {"losing focus wins over P", {PDown, PUp, PDown, Lost}, true, true},
        {"P while away does not resume", {Lost, PDown}, true, true},
        {"P while away, then back: running", {Lost, PDown, PUp, Gained}, true, false},
        {"P after coming back pauses", {Lost, Gained, PDown}, true, true},
        {"P is ignored without hotkeys", {PDown, PUp}, false, false},
        {"focus works without hotkeys", {Lost}, false, true},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopRun r;
        unsigned framesAtPost = 0;
        int firstWaitAfter = 0;
        bool posted = false, seen = false;
        r.onFrame = [&](unsigned frame) {
            if (frame == 3) {
                r.app->setHotkeysEnabled(c.hotkeys);
                for (const Event& e : c.events) r.platform.postEvent(e);
                posted = true;
                framesAtPost = frame;
            }
            if (frame == 6) r.platform.close();
        };
        r.onWait = [&](int timeout) {
            if (posted && !seen) {
                seen = true;
                firstWaitAfter = timeout;
                EXPECT_EQ(r.app->loop().paused != 0, c.paused);
                EXPECT_EQ(r.app->input().isKeyboardAcquired(), !c.paused);
            }
        };
        EXPECT_EQ(r.run(), 0);
        ASSERT_TRUE(seen);
        EXPECT_EQ(firstWaitAfter < 0, c.paused);
        // Paused with nothing more to come, the run ends (the backend closes) without a frame.
        EXPECT_EQ(r.frames, c.paused ? framesAtPost : 6u);
    }
}

// The window asks to be drawn again: the last frame is shown once more, paused or not, and
// nothing is shown once the game has shut down. Closing twice is harmless.
TEST(Pause, ExposeShowsTheLastFrameAgain) {
    const Event Expose{EventKind::Expose, 0, false};
    const Event Close{EventKind::Close, 0, false};
    const struct {
        const char* name;
        std::vector<Event> events;  // posted after frame 3
        int extraPresents;
        unsigned frames;
    } cases[] = {
        {"paused: shown again without a frame", {Lost, Expose}, 1, 3},
        {"paused: every expose shows it", {PDown, Expose, Expose}, 2, 3},
        {"running", {Expose}, 1, 6},
        {"after the close: nothing", {Close, Expose}, 0, 3},
        {"closed twice", {Close, Close, Expose}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopRun r;
        std::vector<uint8_t> third;
        r.onFrame = [&](unsigned frame) {
            if (frame == 3) {
                third = r.platform.presentedFrame().pixels;
                for (const Event& e : c.events) r.platform.postEvent(e);
            }
            if (frame == 6) r.platform.close();
        };
        EXPECT_EQ(r.run(), 0);
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(r.platform.presentCount(), static_cast<int>(c.frames) + c.extraPresents);
        if (c.frames == 3) {
            EXPECT_EQ(r.platform.presentedFrame().pixels, third);
        }
        EXPECT_TRUE(r.platform.windowHidden());
        EXPECT_TRUE(r.platform.messages().empty());
        EXPECT_EQ(r.app->liveScenes(), 0);
    }
}

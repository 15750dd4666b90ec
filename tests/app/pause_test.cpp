// Pausing: P and the foreground, as the loop handles them. A paused loop waits for ever
// (timeout -1) and runs no frame; focus always decides over P.
#include <gtest/gtest.h>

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
        {"focus wins over P", {PDown, Gained}, true, false},
        {"losing focus wins over P", {PDown, PUp, PDown, Lost}, true, true},
        {"P after losing focus toggles", {Lost, PDown}, true, false},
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
                r.app->hotkeysEnabled = c.hotkeys;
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
                EXPECT_EQ(r.app->paused != 0, c.paused);
                EXPECT_EQ(r.platform.keyboardAcquired(), !c.paused);
            }
        };
        EXPECT_EQ(r.run(), 0);
        ASSERT_TRUE(seen);
        EXPECT_EQ(firstWaitAfter < 0, c.paused);
        // Paused with nothing more to come, the run ends (the backend closes) without a frame.
        EXPECT_EQ(r.frames, c.paused ? framesAtPost : 6u);
    }
}

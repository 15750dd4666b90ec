// The scripted player shared by daubrix-headless and the browser's stepped mode: lines come
// at their frames, and while the game is paused they come at once until one of them has
// told the window something.
#include "platform/headless/script_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace {

using platform::EventKind;
using platform::ScriptAction;
using platform::ScriptEvent;

ScriptEvent line(uint32_t frame, ScriptAction action, int keyOrPad = 0) {
    ScriptEvent e;
    e.frame = frame;
    e.action = action;
    if (action == ScriptAction::Joystick || action == ScriptAction::PadPlug ||
        action == ScriptAction::PadUnplug)
        e.pad = keyOrPad;
    else
        e.key = keyOrPad;
    return e;
}

struct Posted {
    std::vector<platform::Event> events;
    platform::ScriptedInput hands{[this](const platform::Event& e) { events.push_back(e); }};
    std::vector<EventKind> kinds() const {
        std::vector<EventKind> out;
        for (const auto& e : events) out.push_back(e.kind);
        return out;
    }
};

}  // namespace

TEST(ScriptPlayer, LinesComeBeforeTheirFrameInScriptOrder) {
    Posted posted;
    platform::ScriptPlayer player(posted.hands, {line(1, ScriptAction::KeyDown, platform::key::A),
                                                 line(3, ScriptAction::KeyUp, platform::key::A),
                                                 line(3, ScriptAction::KeyDown, platform::key::B),
                                                 line(7, ScriptAction::Close)});
    player.deliverUpTo(2);
    EXPECT_EQ(posted.kinds(), std::vector<EventKind>{EventKind::KeyDown});
    player.deliverUpTo(6);
    ASSERT_EQ(posted.events.size(), 3u);
    EXPECT_EQ(posted.events[1].kind, EventKind::KeyUp);
    EXPECT_EQ(posted.events[2].key, platform::key::B);
    EXPECT_FALSE(player.finished());
    player.deliverUpTo(7);
    EXPECT_TRUE(player.finished());
}

// A pad that is not plugged in tells the window nothing, so a paused game is handed the
// line after it too; once the script has run out the caller is told so.
TEST(ScriptPlayer, PausedLinesComeUntilOneTellsTheWindowSomething) {
    Posted posted;
    platform::ScriptPlayer player(posted.hands, {line(50, ScriptAction::Joystick, 2),
                                                 line(90, ScriptAction::KeyDown, platform::key::P),
                                                 line(95, ScriptAction::PadPlug, 2)});
    const auto waiting = [&posted] { return !posted.events.empty(); };
    EXPECT_TRUE(player.deliverWhilePaused(waiting));
    EXPECT_EQ(posted.kinds(), std::vector<EventKind>{EventKind::KeyDown});
    posted.events.clear();
    // The plug: added, then the stick centred on both axes.
    EXPECT_TRUE(player.deliverWhilePaused(waiting));
    EXPECT_EQ(posted.kinds(), (std::vector<EventKind>{EventKind::PadAdded, EventKind::PadAxis,
                                                      EventKind::PadAxis}));
    EXPECT_EQ(posted.events[1].value, platform::PadAxisCentre);
    posted.events.clear();
    EXPECT_FALSE(player.deliverWhilePaused(waiting));
    EXPECT_TRUE(posted.events.empty());
}

// A press of a key already down only repeats; losing the focus lets go of every key.
TEST(ScriptedInput, KeysRepeatWhileDownAndGoWithTheFocus) {
    Posted posted;
    posted.hands.keyDown(platform::key::A);
    posted.hands.keyDown(platform::key::A);
    posted.hands.focus(false);
    posted.hands.keyDown(platform::key::A);
    ASSERT_EQ(posted.events.size(), 4u);
    EXPECT_FALSE(posted.events[0].repeat);
    EXPECT_TRUE(posted.events[1].repeat);
    EXPECT_EQ(posted.events[2].kind, EventKind::FocusLost);
    EXPECT_FALSE(posted.events[3].repeat);
}

/*
 * Plays input by turning script events into window events, passed to the post_ callback. deliver
 * picks one method for each action, and that method updates the key or pad state kept here before
 * it posts. ScriptPlayer walks its list with next_, which only moves forward, so no line is
 * delivered twice; running by frame and running while paused share that position. The list must be
 * sorted by frame, since delivery by frame stops at the first later event.
 */
#include "platform/headless/script_player.h"

#include <cstring>
#include <utility>

namespace platform {

namespace {
bool validPad(int pad) { return pad >= 1 && pad <= ScriptedPads; }
}  // namespace

ScriptedInput::ScriptedInput(Post post) : post_(std::move(post)) {}

void ScriptedInput::keyDown(int code) {
    // The cast keeps the low byte, so the index stays inside the 256 entries of keys_; 256 would
    // land on key 0.
    const uint8_t c = static_cast<uint8_t>(code);
    const bool wasDown = keys_[c] != 0;
    keys_[c] = 1;
    post_(Event{EventKind::KeyDown, c, wasDown});
}

void ScriptedInput::keyUp(int code) {
    const uint8_t c = static_cast<uint8_t>(code);
    keys_[c] = 0;
    post_(Event{EventKind::KeyUp, c});
}

void ScriptedInput::keyRepeat(int code) {
    post_(Event{EventKind::KeyDown, static_cast<uint8_t>(code), true});
}

void ScriptedInput::setPad(int pad, uint32_t x, uint32_t y, uint32_t buttons) {
    if (!validPad(pad)) return;
    Pad& p = pads_[pad];
    // Bits that differ from the last call. From buttons 5 to 6 this is 3, so control 0 goes up,
    // control 1 goes down and control 2, held throughout, posts nothing.
    const uint32_t changed = p.buttons ^ buttons;
    p.x = x;
    p.y = y;
    p.buttons = buttons;
    if (!p.plugged) return;
    // Posted on every call, moved or not, and ahead of the button changes.
    postPadPosition(pad);
    for (int c = 0; c < PadControlCount; ++c) {
        if (!(changed & (1u << c))) continue;
        Event e{buttons & (1u << c) ? EventKind::PadButtonDown : EventKind::PadButtonUp};
        e.pad = pad;
        e.control = c;
        post_(e);
    }
}

void ScriptedInput::plugPad(int pad) {
    if (!validPad(pad) || pads_[pad].plugged) return;
    // Reset before anything is posted, so the position that follows PadAdded is the centre and not
    // one stored while unplugged.
    pads_[pad] = Pad{true, PadAxisCentre, PadAxisCentre, 0};
    Event e{EventKind::PadAdded};
    e.pad = pad;
    post_(e);
    postPadPosition(pad);
}

void ScriptedInput::unplugPad(int pad) {
    if (!validPad(pad) || !pads_[pad].plugged) return;
    pads_[pad].plugged = false;
    Event e{EventKind::PadRemoved};
    e.pad = pad;
    post_(e);
}

void ScriptedInput::postPadPosition(int pad) {
    const uint32_t axes[2] = {pads_[pad].x, pads_[pad].y};
    for (int a = 0; a < 2; ++a) {
        Event e{EventKind::PadAxis};
        e.pad = pad;
        e.control = PadAxisX + a;
        // Compared as unsigned before the cast: 4294967295 would turn into -1 as an int and slip
        // under the limit, but here it becomes PadAxisMax.
        e.value =
            axes[a] > static_cast<uint32_t>(PadAxisMax) ? PadAxisMax : static_cast<int>(axes[a]);
        post_(e);
    }
}

void ScriptedInput::focus(bool gained) {
    // Losing the focus lets go of every key, as it does on a desktop.
    if (!gained) std::memset(keys_, 0, sizeof keys_);
    post_(Event{gained ? EventKind::FocusGained : EventKind::FocusLost});
}

void ScriptedInput::close() { post_(Event{EventKind::Close}); }

void ScriptedInput::deliver(const ScriptEvent& e) {
    switch (e.action) {
        case ScriptAction::KeyDown: keyDown(e.key); break;
        case ScriptAction::KeyUp: keyUp(e.key); break;
        case ScriptAction::KeyRepeat: keyRepeat(e.key); break;
        case ScriptAction::Joystick: setPad(e.pad, e.x, e.y, e.buttons); break;
        case ScriptAction::PadPlug: plugPad(e.pad); break;
        case ScriptAction::PadUnplug: unplugPad(e.pad); break;
        case ScriptAction::FocusLost: focus(false); break;
        case ScriptAction::FocusGained: focus(true); break;
        case ScriptAction::Close: close(); break;
    }
}

ScriptPlayer::ScriptPlayer(ScriptedInput& hands, std::vector<ScriptEvent> events)
    : hands_(hands), events_(std::move(events)) {}

void ScriptPlayer::deliverUpTo(unsigned frame) {
    // With frames 3, 3 and 5 left, a call for frame 4 delivers two events and leaves the third for
    // later.
    while (next_ < events_.size() && events_[next_].frame <= frame)
        hands_.deliver(events_[next_++]);
}

bool ScriptPlayer::deliverWhilePaused(const std::function<bool()>& eventsWaiting) {
    while (next_ < events_.size()) {
        // A line may post nothing, such as a plug for a pad already plugged in, so the queue is
        // asked again after each one.
        hands_.deliver(events_[next_++]);
        if (eventsWaiting()) return true;
    }
    return false;
}

}  // namespace platform

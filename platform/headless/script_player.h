#pragma once
// Scripted input, as daubrix-headless and the browser's stepped mode both play it: a
// keyboard and pads that post the window's events a real keyboard and pad would, and a
// player that hands a script's lines to them at their frames.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/platform.h"

namespace platform {

constexpr int ScriptedPads = 8;

// The scripted player's hands. A press of a key already down only repeats; losing the
// focus lets go of every key; a pad that is not plugged in tells the window nothing (its
// stick and buttons are kept, and plugging it in centres it with nothing pressed).
class ScriptedInput {
public:
    using Post = std::function<void(const Event&)>;
    explicit ScriptedInput(Post post);

    void keyDown(int code);
    void keyUp(int code);
    void keyRepeat(int code);  // a key-down message only: no state change, nothing buffered
    // Pads 1 to ScriptedPads.
    void setPad(int pad, uint32_t x, uint32_t y, uint32_t buttons);
    void plugPad(int pad);
    void unplugPad(int pad);
    void focus(bool gained);
    void close();
    // One line of a script.
    void deliver(const ScriptEvent& event);

private:
    struct Pad {
        bool plugged = false;
        uint32_t x = 0, y = 0, buttons = 0;
    };
    void postPadPosition(int pad);

    Post post_;
    uint8_t keys_[256] = {};
    Pad pads_[ScriptedPads + 1];  // by pad number, from 1
};

// Hands a script's lines to a ScriptedInput when they are due.
class ScriptPlayer {
public:
    ScriptPlayer(ScriptedInput& hands, std::vector<ScriptEvent> events);

    // Every line due before frame `frame`.
    void deliverUpTo(unsigned frame);
    // The game is paused, so no frame will come: the next lines arrive whatever their frame,
    // until one has told the window something (`eventsWaiting`). False when the script ran
    // out first.
    bool deliverWhilePaused(const std::function<bool()>& eventsWaiting);
    bool finished() const { return next_ >= events_.size(); }

private:
    ScriptedInput& hands_;
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace platform

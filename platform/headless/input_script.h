#pragma once
// The scripted input of daubrix-headless: one event a line, "F what ...", F being the frame
// before which the event arrives. Taps and typed text are spread into single key changes
// here, so the driver only ever delivers plain events in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ScriptAction {
    KeyDown,
    KeyUp,
    KeyRepeat,
    Joystick,
    PadPlug,
    PadUnplug,
    FocusLost,
    FocusGained,
    Close
};

struct ScriptEvent {
    uint32_t frame = 0;
    ScriptAction action = ScriptAction::Close;
    int key = 0;
    int pad = 1;                         // Joystick, PadPlug, PadUnplug: pads 1 to 8
    uint32_t x = 0, y = 0, buttons = 0;  // Joystick
};

// A key name of the script (ESCAPE, A, NUMPAD4, ...) or a code number of two or three
// digits; a single digit names the digit key. -1 when it is neither.
int scriptKeyCode(std::string_view name);

class InputScript {
public:
    // False with a message naming the line for anything it cannot read.
    bool parse(const std::string& text, std::string& error);
    // In delivery order: by frame, and in script order within a frame.
    const std::vector<ScriptEvent>& events() const { return events_; }

private:
    std::vector<ScriptEvent> events_;
};

}  // namespace platform

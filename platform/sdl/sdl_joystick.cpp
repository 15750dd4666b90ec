/*
 * Opens at most one SDL device on first use and answers the game's polls from it, bringing both
 * kinds of device to one range. Each query runs probe first, which fills the handles and the count
 * that the rest of the call relies on. Of controller_ and joystick_ no more than one is ever set,
 * and that one decides which branch a read takes.
 */
#include "platform/sdl/sdl_joystick.h"

namespace platform {
namespace {

const uint32_t AxisMax = 65535;

// Shifts SDL's signed range to start at 0: -32768 gives 0, a centred 0 gives 32768 and 32767 gives
// 65535.
uint32_t axisPosition(Sint16 value) {
    return static_cast<uint32_t>(static_cast<int>(value) + 32768);
}

}  // namespace

// The device is closed before the subsystem it belongs to is let go.
SdlJoystick::~SdlJoystick() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (joystick_) SDL_JoystickClose(joystick_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

void SdlJoystick::probe() {
    if (probed_) return;
    // Set before anything can fail, so a failed start or an empty list is final and a device
    // plugged in later is not looked for.
    probed_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return;
    subsystem_ = true;
    int count = SDL_NumJoysticks();
    if (count <= 0) return;
    for (int i = 0; i < count && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    if (!controller_) joystick_ = SDL_JoystickOpen(0);
    if (controller_ || joystick_) count_ = static_cast<unsigned>(count);
}

unsigned SdlJoystick::deviceCount() {
    probe();
    return count_;
}

bool SdlJoystick::readPositionEx(unsigned number, JoystickPosition& out) {
    probe();
    // Reset first, so a false return never leaves an earlier reading in out.
    out = JoystickPosition();
    if (number != 0) return false;
    if (controller_) {
        if (!SDL_GameControllerGetAttached(controller_)) return false;
        out.x = axisPosition(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        out.y = axisPosition(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        // The d-pad, when pressed, wins over the stick.
        if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = 0;
        // Tested after left, so right wins if both are held; down wins over up in the same way.
        if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
            out.x = AxisMax;
        if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = 0;
        if (SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
            out.y = AxisMax;
        static const SDL_GameControllerButton buttons[4] = {
            SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y};
        // Bit i stands for buttons[i]: A sets 1 and Y sets 8.
        for (int i = 0; i < 4; ++i)
            if (SDL_GameControllerGetButton(controller_, buttons[i])) out.buttons |= 1u << i;
        return true;
    }
    if (joystick_) {
        if (!SDL_JoystickGetAttached(joystick_)) return false;
        int axes = SDL_JoystickNumAxes(joystick_);
        // A missing axis reads as the middle, 65535 / 2 = 32767, because 0 would look like a stick
        // pushed hard to one side.
        out.x = axes > 0 ? axisPosition(SDL_JoystickGetAxis(joystick_, 0)) : AxisMax / 2;
        out.y = axes > 1 ? axisPosition(SDL_JoystickGetAxis(joystick_, 1)) : AxisMax / 2;
        int buttons = SDL_JoystickNumButtons(joystick_);
        for (int i = 0; i < 4 && i < buttons; ++i)
            if (SDL_JoystickGetButton(joystick_, i)) out.buttons |= 1u << i;
        return true;
    }
    return false;
}

bool SdlJoystick::capabilities(unsigned number, JoystickCaps& out) {
    probe();
    out = JoystickCaps();
    if (number != 0 || (!controller_ && !joystick_)) return false;
    out.xMin = out.yMin = 0;
    out.xMax = out.yMax = AxisMax;
    out.buttons = 4;
    if (joystick_) {
        int buttons = SDL_JoystickNumButtons(joystick_);
        // A stick with 2 buttons reports 2, one with 12 reports 4, and a negative error result
        // from SDL becomes 0.
        out.buttons = buttons < 4 ? static_cast<unsigned>(buttons < 0 ? 0 : buttons) : 4;
    }
    return true;
}

bool SdlJoystick::readPosition(unsigned number, JoystickPosition& out) {
    return readPositionEx(number, out);
}

}  // namespace platform

/*
 * Turns SDL's controller and joystick events into the game's pad events and keeps the open devices
 * those events refer to. Each translate() call takes one SDL event: an added device is opened,
 * stored in pads_ and reported together with its present position, later events find their Pad by
 * instance id, and a removal closes it and forgets it. Whether a Pad holds a controller or a
 * joystick handle decides which family of events is heard for it. SDL's subsystems have to be
 * started with open() before devices can be opened.
 */
#include "platform/sdl/sdl_pads.h"

namespace platform {
namespace {

Event padEvent(EventKind kind, SDL_JoystickID id, int control = 0, int value = 0) {
    Event e;
    e.kind = kind;
    e.pad = static_cast<int>(id);
    e.control = control;
    e.value = value;
    return e;
}

// Shifts SDL's signed axis range up to start at 0: -32768 becomes 0, a centred 0 becomes 32768 and
// 32767 becomes 65535.
int positionOf(Sint16 value) { return static_cast<int>(value) + 32768; }

// -1 for a controller button the game has no use for.
int controlOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadA;
        case SDL_CONTROLLER_BUTTON_B: return PadB;
        case SDL_CONTROLLER_BUTTON_X: return PadX;
        case SDL_CONTROLLER_BUTTON_Y: return PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return PadBack;
        case SDL_CONTROLLER_BUTTON_START: return PadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadRight;
        default: return -1;
    }
}

}  // namespace

SdlPads::~SdlPads() { close(); }

bool SdlPads::open() {
    // SDL counts each start of a subsystem and close() undoes just one, so a second call must not
    // start them again.
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return false;
    open_ = true;
    return true;
}

// The devices are closed before the subsystems they belong to. A repeated call, such as the
// destructor's after an explicit one, finds no pads and open_ false and changes nothing. No
// PadRemoved is sent from here.
void SdlPads::close() {
    for (Pad& p : pads_) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        if (p.joystick) SDL_JoystickClose(p.joystick);
    }
    pads_.clear();
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    open_ = false;
}

// The pointer leads into the vector, so it holds only until a pad is added or removed.
SdlPads::Pad* SdlPads::find(SDL_JoystickID id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

void SdlPads::addController(int deviceIndex, std::deque<Event>& out) {
    // The index is just a place in SDL's present device list; the instance id stays with the
    // device while it is plugged in. A negative id means the index no longer fits a device, a
    // known one that this pad is already open, and both end here without an event.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || find(id)) return;
    Pad pad;
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (!pad.controller) return;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
    pads_.push_back(pad);
    out.push_back(padEvent(EventKind::PadAdded, pad.id));
    // How it stands now: a stick already pushed or a button already held when it is
    // plugged in reports no change of its own.
    out.push_back(
        padEvent(EventKind::PadAxis, pad.id, PadAxisX,
                 positionOf(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX))));
    out.push_back(
        padEvent(EventKind::PadAxis, pad.id, PadAxisY,
                 positionOf(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY))));
    // Only held buttons are reported, and those without a game control (-1) are skipped.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        int control = controlOf(static_cast<Uint8>(b));
        if (control >= 0 &&
            SDL_GameControllerGetButton(pad.controller, static_cast<SDL_GameControllerButton>(b)))
            out.push_back(padEvent(EventKind::PadButtonDown, pad.id, control));
    }
}

void SdlPads::addJoystick(int deviceIndex, std::deque<Event>& out) {
    // A controller comes with a device event of its own.
    if (SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || find(id)) return;
    Pad pad;
    pad.joystick = SDL_JoystickOpen(deviceIndex);
    if (!pad.joystick) return;
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    pads_.push_back(pad);
    out.push_back(padEvent(EventKind::PadAdded, pad.id));
    // How it stands now, as for a controller.
    for (int a = 0; a < 2 && a < SDL_JoystickNumAxes(pad.joystick); ++a)
        out.push_back(padEvent(EventKind::PadAxis, pad.id, a == 0 ? PadAxisX : PadAxisY,
                               positionOf(SDL_JoystickGetAxis(pad.joystick, a))));
    // Button 0 becomes PadA and button 3 becomes PadA + 3, so the four face buttons have to be
    // numbered one after another.
    for (int b = 0; b < 4 && b < SDL_JoystickNumButtons(pad.joystick); ++b)
        if (SDL_JoystickGetButton(pad.joystick, b))
            out.push_back(padEvent(EventKind::PadButtonDown, pad.id, PadA + b));
    // The copy in pads_ is passed, not the local one, because hatMoved() stores the position in it
    // for the next hat event to be compared with.
    if (SDL_JoystickNumHats(pad.joystick) > 0)
        hatMoved(pads_.back(), SDL_JoystickGetHat(pad.joystick, 0), out);
}

// A hat position is a set of direction bits, so XOR with the old one leaves the directions that
// changed. From up to right-up only the right bit differs: one PadRight press. From up to right
// two differ: PadUp is released, then PadRight pressed.
void SdlPads::hatMoved(Pad& pad, Uint8 now, std::deque<Event>& out) {
    static const struct {
        Uint8 mask;
        int control;
    } directions[] = {{SDL_HAT_UP, PadUp},
                      {SDL_HAT_DOWN, PadDown},
                      {SDL_HAT_LEFT, PadLeft},
                      {SDL_HAT_RIGHT, PadRight}};
    const Uint8 before = pad.hat;
    pad.hat = now;
    for (const auto& d : directions)
        if ((before ^ now) & d.mask)
            out.push_back(padEvent(now & d.mask ? EventKind::PadButtonDown : EventKind::PadButtonUp,
                                   pad.id, d.control));
}

// An id not in the list sends nothing, so a pad's removal is reported once. The loop ends at the
// erase, after which the later entries have moved down by one.
void SdlPads::remove(SDL_JoystickID id, std::deque<Event>& out) {
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (pads_[i].id != id) continue;
        if (pads_[i].controller) SDL_GameControllerClose(pads_[i].controller);
        if (pads_[i].joystick) SDL_JoystickClose(pads_[i].joystick);
        pads_.erase(pads_.begin() + static_cast<long>(i));
        out.push_back(padEvent(EventKind::PadRemoved, id));
        return;
    }
}

// The result tells the kind of event, not whether anything came of it: a trigger move, or a button
// of a pad that is not open, returns true and leaves out as it was.
bool SdlPads::translate(const SDL_Event& in, std::deque<Event>& out) {
    switch (in.type) {
        // In the two added events which is a device index; in the removed, button, axis and hat
        // events it is an instance id.
        case SDL_CONTROLLERDEVICEADDED: addController(in.cdevice.which, out); return true;
        case SDL_JOYDEVICEADDED: addJoystick(in.jdevice.which, out); return true;
        // Both come for a controller; the first closes it.
        case SDL_CONTROLLERDEVICEREMOVED: remove(in.cdevice.which, out); return true;
        case SDL_JOYDEVICEREMOVED: remove(in.jdevice.which, out); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = find(in.cbutton.which);
            int control = controlOf(in.cbutton.button);
            if (pad && pad->controller && control >= 0)
                out.push_back(padEvent(in.type == SDL_CONTROLLERBUTTONDOWN
                                           ? EventKind::PadButtonDown
                                           : EventKind::PadButtonUp,
                                       pad->id, control));
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = find(in.caxis.which);
            if (pad && pad->controller &&
                (in.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                 in.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
                out.push_back(
                    padEvent(EventKind::PadAxis, pad->id,
                             in.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxisX : PadAxisY,
                             positionOf(in.caxis.value)));
            return true;
        }
        // A controller's own joystick events are the same moves again: only plain
        // joysticks are read through them.
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            Pad* pad = find(in.jbutton.which);
            if (pad && pad->joystick && in.jbutton.button < 4)
                out.push_back(padEvent(in.type == SDL_JOYBUTTONDOWN ? EventKind::PadButtonDown
                                                                    : EventKind::PadButtonUp,
                                       pad->id, PadA + in.jbutton.button));
            return true;
        }
        case SDL_JOYAXISMOTION: {
            Pad* pad = find(in.jaxis.which);
            if (pad && pad->joystick && in.jaxis.axis < 2)
                out.push_back(padEvent(EventKind::PadAxis, pad->id,
                                       in.jaxis.axis == 0 ? PadAxisX : PadAxisY,
                                       positionOf(in.jaxis.value)));
            return true;
        }
        case SDL_JOYHATMOTION: {
            Pad* pad = find(in.jhat.which);
            // A Pad remembers one hat position, so a second hat must not be compared with it.
            if (pad && pad->joystick && in.jhat.hat == 0) hatMoved(*pad, in.jhat.value, out);
            return true;
        }
        default: return false;
    }
}

}  // namespace platform

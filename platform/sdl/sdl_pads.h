#pragma once
// The pads on SDL: game controllers through SDL's controller API (so its mapping database
// and SDL_GAMECONTROLLERCONFIG apply), other joysticks as they are (axes 0 and 1, buttons 0
// to 3, the first hat as a d-pad). Pads plugged in at start-up and later are opened as SDL
// reports them and closed when they go; their events are translated, nothing more.
#include <SDL.h>

#include <deque>
#include <vector>

#include "platform/platform.h"

namespace platform {

class SdlPads {
public:
    ~SdlPads();
    // Starts SDL's joystick and controller support; the pads already plugged in then come
    // as device events. False when SDL cannot give it (the game then has no pads).
    bool open();
    void close();

    // True when this SDL event is about a pad; what the game is told of it goes to `out`
    // (nothing, one event, or several for a hat that moves diagonally).
    bool translate(const SDL_Event& in, std::deque<Event>& out);

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
        SDL_Joystick* joystick = nullptr;  // a joystick SDL knows no controller mapping for
        Uint8 hat = SDL_HAT_CENTERED;
    };
    Pad* find(SDL_JoystickID id);
    void addController(int deviceIndex, std::deque<Event>& out);
    void addJoystick(int deviceIndex, std::deque<Event>& out);
    void remove(SDL_JoystickID id, std::deque<Event>& out);
    // A plain joystick's first hat is its d-pad: each direction that changed is one event.
    void hatMoved(Pad& pad, Uint8 now, std::deque<Event>& out);

    bool open_ = false;
    std::vector<Pad> pads_;
};

}  // namespace platform

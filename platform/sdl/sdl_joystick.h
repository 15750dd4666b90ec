#pragma once
// The first game controller (left stick or d-pad, A B X Y as buttons 1 to 4), else the
// first plain joystick (axes 0 and 1, buttons 0 to 3). Probed once, at the first question;
// positions run 0 to 65535 on both axes.
#include <SDL.h>

#include "platform/platform.h"

namespace platform {

class SdlJoystick : public Joystick {
  public:
    ~SdlJoystick() override;
    unsigned deviceCount() override;
    bool readPositionEx(unsigned number, JoystickPosition& out) override;
    bool capabilities(unsigned number, JoystickCaps& out) override;
    bool readPosition(unsigned number, JoystickPosition& out) override;

  private:
    void probe();

    bool probed_ = false;
    bool subsystem_ = false;
    unsigned count_ = 0;
    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace platform

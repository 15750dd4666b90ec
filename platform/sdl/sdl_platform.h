#pragma once
// The real game's platform: SDL2 for the window, keyboard, joystick and clock, SDL2_mixer
// for the sound effects and, through FluidSynth, the MIDI tunes. Nothing of SDL shows
// through this header, so the entry function stays free of it.
#include <memory>

#include "platform/platform.h"

namespace platform {

class SdlPads;
class SdlMixerSession;
class SdlSoundDevice;
class SdlSequencer;
class SdlWindow;

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Clock& clock() override;
    Window& window() override;
    bool openInput() override;
    void closeInput() override;
    SoundDevice& sound() override;
    Sequencer& sequencer() override;
    bool acquireSingleInstance() override;
    void wake() override;

private:
    class TickClock;
    std::unique_ptr<TickClock> clock_;
    std::unique_ptr<SdlMixerSession> mixer_;
    std::unique_ptr<SdlPads> pads_;
    std::unique_ptr<SdlSoundDevice> sound_;
    std::unique_ptr<SdlSequencer> sequencer_;
    std::unique_ptr<SdlWindow> window_;
    bool sdl_ = false;
    uint32_t wakeEvent_ = 0;  // an event type of our own, 0 when none could be had
};

}  // namespace platform

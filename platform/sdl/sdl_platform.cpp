#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_x11.h"

#include <SDL.h>

#include "platform/sdl/sdl_mixer_session.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_sequencer.h"
#include "platform/sdl/sdl_sound_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/single_instance.h"

namespace platform {

// One monotonic clock in microseconds; the millisecond count is cut from it, so the two
// never disagree about where a millisecond starts.
class SdlPlatform::TickClock : public Clock {
public:
    TickClock() : start_(SDL_GetPerformanceCounter()), frequency_(SDL_GetPerformanceFrequency()) {}
    uint32_t milliseconds() override { return static_cast<uint32_t>(microseconds() / 1000); }
    uint64_t microseconds() override {
        const uint64_t ticks = SDL_GetPerformanceCounter() - start_;
        return ticks / frequency_ * 1000000 + ticks % frequency_ * 1000000 / frequency_;
    }

private:
    uint64_t start_, frequency_;
};

SdlPlatform::SdlPlatform() {
    // Events and timers always work, display or not; video and audio come when asked.
    sdl_ = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    if (sdl_) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) wakeEvent_ = type;
    }
    clock_ = std::make_unique<TickClock>();
    mixer_ = std::make_unique<SdlMixerSession>();
    pads_ = std::make_unique<SdlPads>();
    sound_ = std::make_unique<SdlSoundDevice>(*mixer_);
    sequencer_ = std::make_unique<SdlSequencer>(*mixer_);
    window_ = std::make_unique<SdlWindow>(*pads_, *sequencer_);
}

SdlPlatform::~SdlPlatform() {
    window_.reset();
    sequencer_.reset();
    sound_.reset();
    pads_.reset();
    mixer_.reset();
    if (sdl_ && !x11DisplayLost()) SDL_Quit();  // the video part cannot be closed then
}

Clock& SdlPlatform::clock() { return *clock_; }
Window& SdlPlatform::window() { return *window_; }
bool SdlPlatform::openInput() {
    // The keyboard comes with the window; without pads the game still runs.
    pads_->open();
    return true;
}
void SdlPlatform::closeInput() { pads_->close(); }
SoundDevice& SdlPlatform::sound() { return *sound_; }
Sequencer& SdlPlatform::sequencer() { return *sequencer_; }

bool SdlPlatform::acquireSingleInstance() { return acquireSingleInstanceLock("daubrix"); }

void SdlPlatform::wake() {
    // SDL_PushEvent may be called from any thread and ends a wait; the window's event
    // translation passes over a type it does not know.
    if (wakeEvent_ == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

}  // namespace platform

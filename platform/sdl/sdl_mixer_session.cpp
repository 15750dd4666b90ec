#include "platform/sdl/sdl_mixer_session.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {
namespace {
// Enough for FluidSynth to sound like a synthesiser; the effects are converted up to it.
const int MixFrequency = 44100;
const int MixChunkFrames = 512;
}  // namespace

SdlMixerSession::~SdlMixerSession() {
    if (users_ > 0) {
        users_ = 1;
        release();
    }
}

bool SdlMixerSession::acquire() {
    if (users_ > 0) {
        ++users_;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioSubsystem_ = true;
    Mix_Init(MIX_INIT_MID);  // without it MIDI files simply fail to load
    if (Mix_OpenAudio(MixFrequency, MIX_DEFAULT_FORMAT, 2, MixChunkFrames) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
        return false;
    }
    users_ = 1;
    return true;
}

void SdlMixerSession::release() {
    if (users_ <= 0 || --users_ > 0) return;
    Mix_CloseAudio();
    Mix_Quit();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem_ = false;
}

}  // namespace platform

#include "platform/sdl/sdl_mixer_session.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <stdlib.h>

namespace platform {
namespace {
// Enough for FluidSynth to sound like a synthesiser; the effects are converted up to it.
const int MixFrequency = 44100;
const int MixChunkFrames = 512;
// FluidSynth, as Debian builds it, loads soundfonts with OpenMP: at the first tune it starts
// a worker thread per core, which then idle for the rest of the game, and waking them makes
// every tune load slower, not faster, for a small General MIDI font. One thread, unless the
// player set it. The OpenMP runtime reads the variable when it is loaded: if the mixer
// links FluidSynth in, that was before the game started, so it is told directly as well
// (for the threads that load the tunes).
bool playerSetThreads = false, asked = false;

void oneOpenMpThread() {
    if (!asked) playerSetThreads = getenv("OMP_NUM_THREADS") != nullptr;
    asked = true;
    if (playerSetThreads) return;
    setenv("OMP_NUM_THREADS", "1", 0);
    SdlMixerSession::keepOpenMpToOneThread();
}

}  // namespace

void SdlMixerSession::keepOpenMpToOneThread() {
    if (playerSetThreads) return;
    using SetThreads = void (*)(int);
    if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) setThreads(1);
}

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
    oneOpenMpThread();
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

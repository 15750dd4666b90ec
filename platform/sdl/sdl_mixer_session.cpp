#include "platform/sdl/sdl_mixer_session.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <stdlib.h>

#include "platform/sdl/mix_limiter.h"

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

void sayNothing(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own complaints to standard error when there is no card (two lines for
// each device SDL tries). What went wrong reaches the player once, in the game's words.
void quietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&sayNothing);
    // Kept loaded: SDL opens the same library and the handler must stay.
}

void limit(void* limiter, Uint8* stream, int length) {
    static_cast<MixLimiter*>(limiter)->process(reinterpret_cast<int16_t*>(stream),
                                               static_cast<size_t>(length) / sizeof(int16_t) / 2);
}

}  // namespace

void SdlMixerSession::keepOpenMpToOneThread() {
    if (playerSetThreads) return;
    using SetThreads = void (*)(int);
    if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        setThreads(1);
}

SdlMixerSession::SdlMixerSession() = default;

SdlMixerSession::~SdlMixerSession() {
    if (users_ > 0) {
        users_ = 1;
        release();
    }
}

bool SdlMixerSession::openDevice() {
    if (Mix_OpenAudio(MixFrequency, MIX_DEFAULT_FORMAT, 2, MixChunkFrames) != 0) {
        failure_ = Mix_GetError();
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (format == AUDIO_S16SYS) {
        limiter_ = std::make_unique<MixLimiter>(channels, frequency, 1.0f / Headroom, Ceiling);
        Mix_SetPostMix(&limit, limiter_.get());
    }
    open_ = true;
    return true;
}

void SdlMixerSession::closeDevice() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    limiter_.reset();
    open_ = false;
}

bool SdlMixerSession::acquire() {
    if (users_ > 0) {
        ++users_;
        return true;
    }
    if (failed_) return false;  // tried once: no device
    oneOpenMpThread();
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SDL_GetError();
        failed_ = true;
        return false;
    }
    audioSubsystem_ = true;
    Mix_Init(MIX_INIT_MID);
    if (!suspended_ && !openDevice()) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
        failed_ = true;
        return false;
    }
    users_ = 1;
    return true;
}

void SdlMixerSession::release() {
    if (users_ <= 0 || --users_ > 0) return;
    closeDevice();
    Mix_Quit();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem_ = false;
}

void SdlMixerSession::suspend(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    if (users_ <= 0) return;
    if (suspended) {
        closeDevice();
        return;
    }
    if (openDevice())
        for (auto& callback : reopened_) callback();
}

}  // namespace platform

#pragma once
// The sound effects on SDL2_mixer: each voice is a mixer channel of its own holding its
// sample already converted to the device's format, so playing is one call.
#include <SDL_mixer.h>

#include <vector>

#include "platform/platform.h"

namespace platform {

class SdlMixerSession;

class SdlSoundDevice : public SoundDevice {
  public:
    explicit SdlSoundDevice(SdlMixerSession& session) : session_(session) {}
    ~SdlSoundDevice() override;
    bool open() override;
    void close() override;
    int createVoice(int tag, const uint8_t* samples, size_t count) override;
    void destroyVoice(int voice) override;
    bool play(int voice) override;
    void stop(int voice) override;
    void setVolume(int percent) override;

  private:
    struct Voice {
        std::vector<Uint8> data;  // the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    Voice* voiceAt(int voice);

    SdlMixerSession& session_;
    bool open_ = false;
    int volume_ = MIX_MAX_VOLUME;
    std::vector<Voice> voices_;  // index = mixer channel
};

}  // namespace platform

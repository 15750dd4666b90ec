#pragma once
// The sound effects on SDL2_mixer: each voice is a mixer channel of its own holding its
// sample converted to the device's format, so playing is one call. The conversion (the
// resampling to the mixer's rate is most of the game's start-up otherwise) runs on a
// thread of its own that ends when the last queued effect is done; the game goes on
// drawing meanwhile, and a voice played before its conversion is done waits for it.
#include <SDL_mixer.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace platform {

class SdlMixerSession;

class SdlSoundDevice : public SoundDevice {
public:
    explicit SdlSoundDevice(SdlMixerSession& session);
    ~SdlSoundDevice() override;
    bool open() override;
    void close() override;
    int createVoice(int tag, const uint8_t* samples, size_t count) override;
    void destroyVoice(int voice) override;
    bool play(int voice) override;
    void stop(int voice) override;
    void setVolume(int percent) override;
    void setPaused(bool paused) override;
    std::string failure() const override;

private:
    struct Voice {
        std::vector<Uint8> data;  // converted; the chunk points into it
        Mix_Chunk* chunk = nullptr;
        bool converted = false;  // set by the converter, under mutex_
        bool live = true;        // not destroyed
    };
    struct Job {
        Voice* voice;
        std::vector<Uint8> samples;
        SDL_AudioCVT cvt;
    };
    Voice* voiceAt(int voice);  // converted and with its chunk, or null
    void convertQueued();       // the converter thread
    void waitForConverter();
    void applyVolumes();  // every voice's channel at the volume, under the mix's headroom

    SdlMixerSession& session_;
    bool open_ = false;
    int volume_ = MIX_MAX_VOLUME;                 // every channel's
    std::vector<std::unique_ptr<Voice>> voices_;  // index = mixer channel
    std::mutex mutex_;
    std::condition_variable convertedOne_;
    std::deque<Job> jobs_;
    bool converting_ = false;  // the converter is running, or about to end
    std::thread converter_;
};

}  // namespace platform

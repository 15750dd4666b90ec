#pragma once
// The sound effects: "WAVE" resources loaded once at start-up into voices of the sound
// device and played by id. Without a device every operation does nothing.
#include <memory>
#include <vector>

#include "platform/platform.h"

class SoundEffect {
public:
    SoundEffect(platform::SoundDevice* device, int id, int voices);
    virtual ~SoundEffect();
    int resourceId() const { return id; }
    bool isLoaded() const { return !sample.empty(); }
    void play();
    void stopAll();

private:
    platform::SoundDevice* device;
    int id;
    int nextVoice = 0;
    std::vector<uint8_t> sample;
    std::vector<int> voices;  // -1: a voice that could not be made
};

class SoundBank {
public:
    static constexpr int Capacity = 30;
    explicit SoundBank(platform::SoundDevice* device);
    virtual ~SoundBank();
    void load(int id, int voices);
    void play(int id);
    void stopAll();
    // While paused the device mixes nothing; the effects stay loaded.
    void setPaused(bool paused);
    bool hasDevice() const { return device != nullptr; }

private:
    platform::SoundDevice* device = nullptr;  // null: no sound device
    bool paused_ = false;
    std::unique_ptr<SoundEffect> slots[Capacity];
};

// The sample bytes of a RIFF WAVE resource's "data" chunk; false when the resource is
// missing, too short, or has no data chunk inside its bounds.
bool readWaveSamples(const uint8_t* data, size_t size, const uint8_t** samples, size_t* count);

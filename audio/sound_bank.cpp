/*
 * Finds the samples in a WAVE resource, copies them and plays them through device voices, chosen
 * by resource id. The bank opens the device and fills its slots with effects; each effect owns its
 * voices and gives them plays in turn. When the device does not open, the bank keeps a null
 * pointer and loads nothing, so later plays and stops find nothing to do.
 */
#include "audio/sound_bank.h"

#include <cstring>

#include "platform/resources.h"

namespace {

uint32_t readLittle32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool readWaveSamples(const uint8_t* data, size_t size, const uint8_t** samples, size_t* count) {
    if (!data || size < 12) return false;
    // 64-bit positions: a hostile size can never wrap around.
    uint64_t end = static_cast<uint64_t>(readLittle32(data + 4)) + 8;
    uint64_t pos = 12;
    // The walk starts after the 12-byte RIFF header and ends at the RIFF size or the real data's
    // end, whichever comes first; a chunk's 8-byte header is read only when it lies wholly inside
    // the data.
    while (pos < end && pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint64_t chunkSize = readLittle32(chunk + 4);
        uint64_t body = pos + 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (body + chunkSize > size) return false;
            *samples = data + body;
            *count = static_cast<size_t>(chunkSize);
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6 bytes, and so does a size
        // of 6.
        pos = body + ((chunkSize + 1) & ~static_cast<uint64_t>(1));
    }
    return false;
}

// Only the low 16 bits of the id are kept, and SoundBank::play compares with that: an effect made
// with 0x10005 answers to 5.
SoundEffect::SoundEffect(platform::SoundDevice* soundDevice, int resourceId, int voiceCount)
    : device(soundDevice), id(resourceId & 0xFFFF) {
    platform::ResourceData resource;
    if (!platform::findResource(platform::ResourceType::Wave, this->id, resource)) return;
    const uint8_t* samples = nullptr;
    size_t count = 0;
    if (!readWaveSamples(resource.data, resource.size, &samples, &count) || count == 0) return;
    // Our own copy: the resource format says nothing about how long the device keeps it.
    sample.assign(samples, samples + count);
    for (int i = 0; i < voiceCount; ++i)
        voices.push_back(device ? device->createVoice(this->id, sample.data(), sample.size()) : -1);
}

SoundEffect::~SoundEffect() {
    if (!device) return;
    for (int voice : voices)
        if (voice >= 0) device->destroyVoice(voice);
}

void SoundEffect::play() {
    if (voices.empty()) return;
    int voice = voices[static_cast<size_t>(nextVoice)];
    // One voice per effect: a second play cuts the first and starts it again.
    if (voice >= 0 && device) device->play(voice);
    // With three voices the plays go 0, 1, 2, 0; a voice of -1 still takes its turn, silently.
    nextVoice = (nextVoice + 1) % static_cast<int>(voices.size());
}

void SoundEffect::stopAll() {
    if (!device) return;
    for (int voice : voices)
        if (voice >= 0) device->stop(voice);
}

SoundBank::SoundBank(platform::SoundDevice* soundDevice) {
    if (soundDevice && soundDevice->open()) device = soundDevice;
}

SoundBank::~SoundBank() {
    stopAll();
    // The effects destroy their voices through the device, so they must go while it is open; left
    // to the member destructors, they would go after close().
    for (auto& slot : slots) slot.reset();
    if (device) device->close();
}

void SoundBank::load(int id, int voices) {
    if (!device) return;
    // The first empty slot is used, and a failed load leaves it empty for the next one. With all
    // 30 slots full, nothing is loaded.
    for (auto& slot : slots) {
        if (slot) continue;
        auto effect = std::make_unique<SoundEffect>(device, id, voices);
        // A missing or broken resource is left out of the bank; its plays do nothing.
        if (effect->isLoaded()) slot = std::move(effect);
        return;
    }
}

void SoundBank::play(int id) {
    if (!device) return;
    for (auto& slot : slots) {
        if (slot && slot->resourceId() == id) {
            slot->play();
            return;
        }
    }
}

void SoundBank::stopAll() {
    for (auto& slot : slots)
        if (slot) slot->stopAll();
}

void SoundBank::setPaused(bool paused) {
    if (!device || paused == paused_) return;
    paused_ = paused;
    if (paused) stopAll();
    device->setPaused(paused);
}

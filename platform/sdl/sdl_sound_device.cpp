#include "platform/sdl/sdl_sound_device.h"

#include <cstring>

#include "platform/sdl/sdl_mixer_session.h"

namespace platform {
namespace {
const int SampleRate = 22050;  // every effect, whatever its own header says
}  // namespace

SdlSoundDevice::~SdlSoundDevice() {
    close();
}

bool SdlSoundDevice::open() {
    if (open_) return true;
    open_ = session_.acquire();
    return open_;
}

void SdlSoundDevice::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Voice& voice : voices_)
        if (voice.chunk) Mix_FreeChunk(voice.chunk);
    voices_.clear();
    open_ = false;
    session_.release();
}

int SdlSoundDevice::createVoice(int, const uint8_t* samples, size_t count) {
    if (!open_ || !samples || count == 0 || count > 0x7FFFFFF) return -1;
    int frequency, channels;
    Uint16 format;
    if (!Mix_QuerySpec(&frequency, &format, &channels)) return -1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, SampleRate, format, static_cast<Uint8>(channels),
                          frequency) < 0)
        return -1;
    Voice voice;
    cvt.len = static_cast<int>(count);
    voice.data.resize(count * static_cast<size_t>(cvt.len_mult));
    std::memcpy(voice.data.data(), samples, count);
    cvt.buf = voice.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return -1;
    Uint32 length = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    voice.data.resize(length);
    voice.data.shrink_to_fit();
    voice.chunk = Mix_QuickLoad_RAW(voice.data.data(), length);
    if (!voice.chunk) return -1;
    Mix_VolumeChunk(voice.chunk, volume_);
    int channel = static_cast<int>(voices_.size());
    if (Mix_AllocateChannels(-1) < channel + 1 && Mix_AllocateChannels(channel + 1) < channel + 1) {
        Mix_FreeChunk(voice.chunk);
        return -1;
    }
    voices_.push_back(std::move(voice));
    return channel;
}

SdlSoundDevice::Voice* SdlSoundDevice::voiceAt(int voice) {
    if (!open_ || voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return nullptr;
    Voice& v = voices_[static_cast<size_t>(voice)];
    return v.chunk ? &v : nullptr;
}

void SdlSoundDevice::destroyVoice(int voice) {
    Voice* v = voiceAt(voice);
    if (!v) return;
    Mix_HaltChannel(voice);
    Mix_FreeChunk(v->chunk);
    v->chunk = nullptr;
    v->data = std::vector<Uint8>();
}

bool SdlSoundDevice::play(int voice) {
    Voice* v = voiceAt(voice);
    // Playing on the voice's own channel cuts whatever it was still sounding.
    return v && Mix_PlayChannel(voice, v->chunk, 0) == voice;
}

void SdlSoundDevice::stop(int voice) {
    if (voiceAt(voice)) Mix_HaltChannel(voice);
}

void SdlSoundDevice::setVolume(int percent) {
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    volume_ = (percent * MIX_MAX_VOLUME + 50) / 100;
    for (Voice& voice : voices_)
        if (voice.chunk) Mix_VolumeChunk(voice.chunk, volume_);
}

}  // namespace platform

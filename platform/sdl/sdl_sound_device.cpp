/*
 * Turns unsigned 8-bit mono samples into mixer chunks and plays them, one channel to a voice.
 * createVoice queues the raw bytes and hands back a channel number at once; convertQueued fills in
 * the voice on another thread, and voiceAt, which play, stop and destroyVoice go through, waits
 * for that and wraps the result in a chunk. The job queue, the converting flag and each voice's
 * result pass between the threads under mutex_, while the list of voices is touched only by the
 * callers' side.
 */
#include "platform/sdl/sdl_sound_device.h"

#include "platform/sdl/sdl_mixer_session.h"

namespace platform {
namespace {
const int SampleRate = 22050;  // every effect, whatever its own header says
}  // namespace

SdlSoundDevice::SdlSoundDevice(SdlMixerSession& session) : session_(session) {
    // The mixer forgets its channels when the device closes for a pause.
    session_.onReopened([this] {
        if (!open_) return;
        // Only the channels and their volumes need restoring: the converted samples and chunks
        // stay in the voices.
        Mix_AllocateChannels(static_cast<int>(voices_.size()));
        applyVolumes();
    });
}

SdlSoundDevice::~SdlSoundDevice() {
    close();
    // close() returns early when the device isn't open, and destroying a thread that is still
    // joinable would end the program.
    waitForConverter();
}

bool SdlSoundDevice::open() {
    if (open_) return true;
    open_ = session_.acquire();
    return open_;
}

void SdlSoundDevice::waitForConverter() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        convertedOne_.wait(lock, [this] { return !converting_; });
    }
    if (converter_.joinable()) converter_.join();
}

void SdlSoundDevice::close() {
    if (!open_) return;
    // Queued jobs hold plain pointers to the voices, so the queue must run dry before the voices
    // go.
    waitForConverter();
    if (session_.isOpen()) Mix_HaltChannel(-1);  // closed for a pause: nothing sounds
    for (auto& voice : voices_)
        if (voice->chunk) Mix_FreeChunk(voice->chunk);
    voices_.clear();
    open_ = false;
    session_.release();
}

void SdlSoundDevice::convertQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Converting without the lock lets createVoice go on queueing meanwhile.
        lock.unlock();
        // The buffer holds the converted sample in place, len_mult times the original.
        std::vector<Uint8> data(job.samples.size() * static_cast<size_t>(job.cvt.len_mult));
        std::copy(job.samples.begin(), job.samples.end(), data.begin());
        job.cvt.len = static_cast<int>(job.samples.size());
        job.cvt.buf = data.data();
        bool ok = !job.cvt.needed || SDL_ConvertAudio(&job.cvt) == 0;
        // A failed conversion leaves the data empty but still counts as converted, so a waiting
        // voiceAt wakes and returns null instead of hanging.
        data.resize(ok ? static_cast<size_t>(job.cvt.needed ? job.cvt.len_cvt : job.cvt.len) : 0);
        data.shrink_to_fit();
        lock.lock();
        job.voice->data = std::move(data);
        job.voice->converted = true;
        convertedOne_.notify_all();
    }
    // Cleared under the same lock that found the queue empty, so a new job is either seen by this
    // thread or starts another.
    converting_ = false;
    convertedOne_.notify_all();
}

int SdlSoundDevice::createVoice(int, const uint8_t* samples, size_t count) {
    if (!open_ || !samples || count == 0 || count > 0x7FFFFFF) return -1;
    int frequency, channels;
    Uint16 format;
    if (!Mix_QuerySpec(&frequency, &format, &channels)) return -1;
    Job job;
    if (SDL_BuildAudioCVT(&job.cvt, AUDIO_U8, 1, SampleRate, format, static_cast<Uint8>(channels),
                          frequency) < 0)
        return -1;
    int channel = static_cast<int>(voices_.size());
    // Passing -1 only asks for the current count, so channels are added when short and never taken
    // away here.
    if (Mix_AllocateChannels(-1) < channel + 1 && Mix_AllocateChannels(channel + 1) < channel + 1)
        return -1;
    Mix_Volume(channel, static_cast<int>(volume_ * SdlMixerSession::Headroom +
                                         0.5f));  // a new channel starts at full volume
    voices_.push_back(std::make_unique<Voice>());
    job.voice = voices_.back().get();
    job.samples.assign(samples, samples + count);
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!converting_) converting_ = start = true;
    }
    if (start) {
        if (converter_.joinable()) converter_.join();  // the last one has ended, or is just ending
        converter_ = std::thread(&SdlSoundDevice::convertQueued, this);
    }
    return channel;
}

SdlSoundDevice::Voice* SdlSoundDevice::voiceAt(int voice) {
    if (!open_ || voice < 0 || static_cast<size_t>(voice) >= voices_.size()) return nullptr;
    Voice& v = *voices_[static_cast<size_t>(voice)];
    if (!v.live) return nullptr;
    if (!v.chunk) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            convertedOne_.wait(lock, [&v] { return v.converted; });
        }
        if (v.data.empty()) return nullptr;  // the conversion failed
        // The chunk borrows the voice's bytes without copying them, so they must stay put until it
        // is freed.
        v.chunk = Mix_QuickLoad_RAW(v.data.data(), static_cast<Uint32>(v.data.size()));
        if (!v.chunk) return nullptr;
    }
    return &v;
}

void SdlSoundDevice::destroyVoice(int voice) {
    Voice* v = voiceAt(voice);
    if (!v) return;
    if (session_.isOpen()) Mix_HaltChannel(voice);
    Mix_FreeChunk(v->chunk);
    v->chunk = nullptr;
    v->data = std::vector<Uint8>();
    // The emptied slot stays in the list, so later voices keep their channel numbers.
    v->live = false;
}

bool SdlSoundDevice::play(int voice) {
    Voice* v = voiceAt(voice);
    // Playing on the voice's own channel cuts whatever it was still sounding.
    return v && session_.isOpen() && Mix_PlayChannel(voice, v->chunk, 0) == voice;
}

void SdlSoundDevice::stop(int voice) {
    if (voiceAt(voice) && session_.isOpen()) Mix_HaltChannel(voice);
}

void SdlSoundDevice::setVolume(int percent) {
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // Rounds to the nearest step of 128: 50 percent gives 6450 / 100 = 64.
    volume_ = (percent * MIX_MAX_VOLUME + 50) / 100;
    applyVolumes();
}

void SdlSoundDevice::applyVolumes() {
    if (!open_ || !session_.isOpen()) return;
    int level = static_cast<int>(volume_ * SdlMixerSession::Headroom + 0.5f);
    for (size_t channel = 0; channel < voices_.size(); ++channel)
        Mix_Volume(static_cast<int>(channel), level);
}

void SdlSoundDevice::setPaused(bool paused) {
    if (open_) session_.suspend(paused);
}

std::string SdlSoundDevice::failure() const { return session_.failure(); }

}  // namespace platform

#include "platform/sdl/sdl_sequencer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl/midi_length.h"
#include "platform/sdl/sdl_mixer_session.h"

namespace platform {

std::atomic<int> SdlSequencer::generation_{0};
std::atomic<bool> SdlSequencer::counting_{false};
std::atomic<bool> SdlSequencer::endPosted_{false};
std::atomic<int64_t> SdlSequencer::playedFrames_{0};
std::atomic<int64_t> SdlSequencer::endFrame_{-1};
int SdlSequencer::frameBytes_ = 4;
Uint32 SdlSequencer::eventType_ = 0;
Uint32 SdlSequencer::loadEventType_ = 0;

namespace {

bool exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t block[4096];
    size_t n;
    // A tune is a few kilobytes; anything past a megabyte is not one of ours.
    while ((n = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() < (1u << 20))
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return bytes;
}

}  // namespace

std::string findSoundFont() {
    const char* fromEnvironment = std::getenv("SDL_SOUNDFONTS");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* path : candidates)
        if (exists(path)) return path;
    return std::string();
}

bool soundFontAvailable() {
    std::string fonts = findSoundFont();
    size_t start = 0;
    while (start <= fonts.size() && !fonts.empty()) {
        size_t end = fonts.find(';', start);
        std::string one = fonts.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty() && exists(one.c_str())) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

SdlSequencer::SdlSequencer(SdlMixerSession& session) : session_(session) {
    if (eventType_ == 0) {
        Uint32 type = SDL_RegisterEvents(2);
        if (type != static_cast<Uint32>(-1)) {
            eventType_ = type;
            loadEventType_ = type + 1;
        }
    }
}

SdlSequencer::~SdlSequencer() {
    closeAll();
}

// The callbacks run on the mixer's thread (or inside a halt on ours): they count and
// post, and touch nothing else.
void SdlSequencer::postEnd() {
    if (eventType_ == 0 || endPosted_.exchange(true)) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = eventType_;
    event.user.code = generation_.load();
    SDL_PushEvent(&event);
}

// Normally the counted length has ended the pass long before; this catches a file that
// could not be timed, or one the synthesiser plays shorter than its events say.
void SdlSequencer::musicFinished() {
    if (counting_.load()) postEnd();
}

void SdlSequencer::afterMix(void*, Uint8*, int length) {
    if (!counting_.load()) return;
    int64_t played = playedFrames_.fetch_add(length / frameBytes_) + length / frameBytes_;
    int64_t end = endFrame_.load();
    // The buffer just mixed holds the tune's last moment: the restart the game asks for
    // lands at the start of the next one.
    if (end >= 0 && played >= end) postEnd();
}

bool SdlSequencer::open(const std::string& path) {
    closeAll();
    // No soundfont, no music: the game plays on without it.
    std::string font = findSoundFont();
    std::vector<uint8_t> bytes = readFile(path);
    if (font.empty() || bytes.size() < 4 || bytes[0] != 'M' || bytes[1] != 'T' || bytes[2] != 'h' || bytes[3] != 'd')
        return false;
    if (!session_.acquire()) return false;
    haveSession_ = true;
    Mix_SetSoundFonts(font.c_str());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    uint32_t lengthMs = midiLengthMs(bytes.data(), bytes.size());
    counting_ = false;
    frameBytes_ = channels * SDL_AUDIO_BITSIZE(format) / 8;
    if (frameBytes_ <= 0) frameBytes_ = 4;
    endFrame_ = lengthMs && frequency > 0 ? static_cast<int64_t>(lengthMs) * frequency / 1000 : -1;
    loading_ = true;
    playWanted_ = false;
    const int generation = ++loadGeneration_;
    loaded_ = nullptr;
    loader_ = std::thread([this, path, generation] {
        SdlMixerSession::keepOpenMpToOneThread();  // this thread is new to OpenMP too
        loaded_ = Mix_LoadMUS(path.c_str());
        SDL_Event event;
        SDL_zero(event);
        event.type = loadEventType_;
        event.user.code = generation;
        if (loadEventType_ != 0) SDL_PushEvent(&event);
    });
    return true;
}

void SdlSequencer::hookCallbacks() {
    Mix_HookMusicFinished(&SdlSequencer::musicFinished);
    Mix_SetPostMix(&SdlSequencer::afterMix, nullptr);
}

// The loader is done (or about to be): its tune becomes the one open.
void SdlSequencer::finishLoad() {
    if (loader_.joinable()) loader_.join();
    loading_ = false;
    music_ = loaded_.exchange(nullptr);
    if (!music_) {
        // The synthesiser could not take it: silence, as for a missing file.
        playWanted_ = false;
        return;
    }
    hookCallbacks();
    if (playWanted_) {
        playWanted_ = false;
        play(true);
    }
}

bool SdlSequencer::takeLoadEvent(const SDL_Event& event) {
    if (loadEventType_ == 0 || event.type != loadEventType_) return false;
    // One from before a close or another open is stale.
    if (loading_ && event.user.code == loadGeneration_) finishLoad();
    return true;
}

bool SdlSequencer::play(bool fromStart) {
    if (loading_) {
        playWanted_ = true;
        return true;
    }
    if (!music_) return false;
    if (fromStart || !started_) {
        // The mixer swaps the tune between two buffers, so the count restarts right after
        // it (a buffer mixed in the instant between is missed: the pass ends one buffer,
        // at most 12 ms, late).
        counting_ = false;
        armed_ = ++generation_;  // whatever the old pass reports from here on is stale
        bool ok = Mix_PlayMusic(music_, 1) == 0;
        if (ok) Mix_VolumeMusic(volume_);
        playedFrames_ = 0;
        endPosted_ = false;
        counting_ = ok;
        if (!ok) {
            armed_ = -1;
            playing_ = started_ = false;
            return false;
        }
    } else if (!playing_) {
        Mix_ResumeMusic();
        counting_ = true;
    }
    playing_ = started_ = true;  // a play while sounding just carries on
    return true;
}

bool SdlSequencer::stop() {
    if (loading_) {
        playWanted_ = false;
        return true;
    }
    if (!music_) return false;
    if (playing_) {
        // The position stays where it is: the count pauses with the music.
        counting_ = false;
        Mix_PauseMusic();
        playing_ = false;
    }
    return true;
}

bool SdlSequencer::closeAll() {
    if (loader_.joinable()) loader_.join();
    loading_ = false;
    playWanted_ = false;
    if (Mix_Music* orphan = loaded_.exchange(nullptr)) Mix_FreeMusic(orphan);
    armed_ = -1;
    ++generation_;
    counting_ = false;
    playing_ = started_ = false;
    if (music_) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    if (haveSession_) {
        session_.release();
        haveSession_ = false;
    }
    return true;
}

void SdlSequencer::setVolume(int percent) {
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    volume_ = (percent * MIX_MAX_VOLUME + 50) / 100;
    if (music_) Mix_VolumeMusic(volume_);
}

bool SdlSequencer::hasInstruments() {
    return soundFontAvailable();
}

bool SdlSequencer::takeEndEvent(const SDL_Event& event) {
    if (eventType_ == 0 || event.type != eventType_) return false;
    if (armed_ < 0 || event.user.code != armed_ || !playing_) return false;
    armed_ = -1;
    return true;
}

}  // namespace platform

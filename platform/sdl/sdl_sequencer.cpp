#include "platform/sdl/sdl_sequencer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl/midi_length.h"
#include "platform/sdl/sdl_mixer_session.h"

namespace platform {

std::atomic<int> SdlSequencer::generation_{0};
Uint32 SdlSequencer::eventType_ = 0;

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

SdlSequencer::SdlSequencer(SdlMixerSession& session) : session_(session) {
    if (eventType_ == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) eventType_ = type;
    }
}

SdlSequencer::~SdlSequencer() { closeAll(); }

// On the mixer's thread, or inside a halt on ours: only post, touch nothing else.
void SdlSequencer::musicFinished() {
    if (eventType_ == 0) return;
    SDL_Event event;
    SDL_zero(event);
    event.type = eventType_;
    event.user.code = generation_.load();
    SDL_PushEvent(&event);
}

bool SdlSequencer::open(const std::string& path) {
    closeAll();
    if (!session_.acquire()) return false;
    haveSession_ = true;
    std::string font = findSoundFont();
    // No soundfont: the tune fails to load below and the game plays on without music.
    if (!font.empty()) Mix_SetSoundFonts(font.c_str());
    std::vector<uint8_t> bytes = readFile(path);
    lengthMs_ = midiLengthMs(bytes.data(), bytes.size());
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        session_.release();
        haveSession_ = false;
        return false;
    }
    Mix_HookMusicFinished(&SdlSequencer::musicFinished);
    return true;
}

bool SdlSequencer::play(bool fromStart) {
    if (!music_) return false;
    uint32_t now = SDL_GetTicks();
    if (fromStart || !started_) {
        armed_ = -1;  // whatever the old pass reports from here on is stale
        int generation = ++generation_;
        if (Mix_PlayMusic(music_, 1) != 0) {
            playing_ = started_ = false;
            return false;
        }
        armed_ = generation;
        playedMs_ = 0;
    } else if (!playing_) {
        Mix_ResumeMusic();
    } else {
        return true;  // already sounding: carries on
    }
    passStart_ = now;
    playing_ = started_ = true;
    return true;
}

bool SdlSequencer::stop() {
    if (!music_) return false;
    if (playing_) {
        Mix_PauseMusic();
        playedMs_ += SDL_GetTicks() - passStart_;
        playing_ = false;
    }
    return true;
}

bool SdlSequencer::closeAll() {
    armed_ = -1;
    ++generation_;
    playing_ = started_ = false;
    if (music_) {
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

int SdlSequencer::msUntilEnd(uint32_t now) const {
    if (!playing_ || armed_ < 0 || lengthMs_ == 0) return -1;
    uint32_t played = playedMs_ + (now - passStart_);
    return played >= lengthMs_ ? 0 : static_cast<int>(lengthMs_ - played);
}

bool SdlSequencer::takeEnd(uint32_t now) {
    if (msUntilEnd(now) != 0) return false;
    armed_ = -1;  // the synthesiser still rings out; its own report is now stale
    return true;
}

bool SdlSequencer::takeEndEvent(const SDL_Event& event) {
    if (eventType_ == 0 || event.type != eventType_) return false;
    if (armed_ < 0 || event.user.code != armed_ || !playing_) return false;
    armed_ = -1;
    return true;
}


}  // namespace platform

#pragma once
// The MIDI tunes on SDL2_mixer through FluidSynth.
//
// The mixer reports a MIDI tune's end seconds after its last note (the synthesiser rings
// out first), so a loop restarted from that report leaves a long silence. The tune's own
// length is taken from the file instead and counted off in the samples the mixer actually
// renders (not the wall clock, which drifts from the audio stream), and the pass ends the
// moment that many have been played. The mixer's own report is the fallback for a file
// that cannot be timed. Either way the end reaches the game as one event on the main loop;
// a stop or a close never does.
//
// Loading a tune (FluidSynth reads its soundfont every time) takes tens of milliseconds, a
// frame or more; it is done on a thread of its own. open() answers at once for a MIDI file
// that can be played at all, and a play asked for meanwhile starts when the tune is in.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace platform {

class SdlMixerSession;

class SdlSequencer : public Sequencer {
  public:
    explicit SdlSequencer(SdlMixerSession& session);
    ~SdlSequencer() override;
    bool open(const std::string& path) override;
    bool play(bool fromStart) override;
    bool stop() override;
    bool closeAll() override;
    void setVolume(int percent) override;
    bool hasInstruments() override;

    // For the window: whether this SDL event is the end of the pass now playing. Each end
    // is reported once; stale ones (from before a stop, close or restart) are dropped.
    bool takeEndEvent(const SDL_Event& event);
    // For the window: whether this SDL event is the tune loader's, which the game is not
    // told of. A tune that came in starts here if a play was asked for.
    bool takeLoadEvent(const SDL_Event& event);

  private:
    static void musicFinished();
    static void afterMix(void* unused, Uint8* stream, int length);
    static void postEnd();

    void finishLoad();
    void hookCallbacks();

    SdlMixerSession& session_;
    std::thread loader_;
    std::atomic<Mix_Music*> loaded_{nullptr};
    bool loading_ = false;
    bool playWanted_ = false;  // asked for while the tune was loading
    int loadGeneration_ = 0;
    bool haveSession_ = false;
    Mix_Music* music_ = nullptr;
    bool playing_ = false;  // sounding now (not stopped)
    bool started_ = false;  // a pass is under way, stopped or not
    int armed_ = -1;        // the generation whose end will be reported; -1 none
    int volume_ = MIX_MAX_VOLUME;

    // Shared with the mixer's thread, which only counts and posts.
    static std::atomic<int> generation_;
    static std::atomic<bool> counting_;
    static std::atomic<bool> endPosted_;
    static std::atomic<int64_t> playedFrames_;
    static std::atomic<int64_t> endFrame_;  // -1: the mixer's own report decides
    static int frameBytes_;
    static Uint32 eventType_;      // the end of a pass
    static Uint32 loadEventType_;  // a tune has come in
};

// The soundfont FluidSynth should use: SDL_SOUNDFONTS when set, else the first General
// MIDI font that exists of those the distribution installs; empty when there is none.
std::string findSoundFont();
// Whether a soundfont file is there to be used: one of the fonts SDL_SOUNDFONTS lists
// (separated by semicolons) when it is set, else one of the distribution's.
bool soundFontAvailable();

}  // namespace platform

#pragma once
// The MIDI tunes on SDL2_mixer through FluidSynth.
//
// The mixer reports a MIDI tune's end seconds after its last note (the synthesiser rings
// out first), so a loop restarted from that report leaves a long silence. The tune's own
// length is taken from the file instead, and the main loop ends the pass at that moment.
// The mixer's report stays as the fallback for a file that cannot be timed. Either way the
// end reaches the game as one event on the main loop; a stop or a close never does.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <string>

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

    // For the window: milliseconds until the playing pass ends (-1: no end expected), and
    // whether it has ended by now or an SDL event says so. Each end is reported once.
    int msUntilEnd(uint32_t now) const;
    bool takeEnd(uint32_t now);
    bool takeEndEvent(const SDL_Event& event);

private:
    static void musicFinished();

    SdlMixerSession& session_;
    bool haveSession_ = false;
    Mix_Music* music_ = nullptr;
    uint32_t lengthMs_ = 0;   // 0: the mixer's own end report decides
    bool playing_ = false;    // sounding now (not stopped)
    bool started_ = false;    // a pass is under way, stopped or not
    uint32_t passStart_ = 0;  // when the pass last started or resumed
    uint32_t playedMs_ = 0;   // of this pass before the last resume
    int armed_ = -1;          // the generation whose end will be reported; -1 none

    static std::atomic<int> generation_;
    static Uint32 eventType_;
};

// The soundfont FluidSynth should use: SDL_SOUNDFONTS when set, else the first General
// MIDI font that exists of those the distribution installs; empty when there is none.
std::string findSoundFont();

}  // namespace platform

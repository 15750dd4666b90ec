#pragma once
// The MIDI tunes on the SDL backend: each tune is rendered once by FluidSynth into PCM at
// the mixer's rate, and that PCM is looped into the mix through SDL2_mixer's music hook.
//
// Synthesising while the tune plays cost 3 to 4 % of a core, and FluidSynth kept every
// sample of the soundfont resident (148 MB for a large General MIDI font). Rendered once,
// with FluidSynth loading only the instruments the tune uses and let go as soon as it is
// done, a tune costs a memory copy each buffer and its own PCM (about 10 MB a minute);
// the last tune closed is kept until another is opened, so a tune opened again (each round
// of a match) is not rendered again, and only one tune is ever in memory. The rendering runs
// far ahead of the playing, in a short-lived process started from the game's own executable
// (renderProcessMain): FluidSynth's parse of the soundfont and the samples it reads then
// never count in the game's own memory, only the PCM does, which that process writes
// straight into a buffer both share. Where no such process can be started the tune is
// rendered on a thread of the game's own, to the same samples.
//
// A pass ends after the tune's own length (from the file, through its tempo changes), to
// the sample, and the next pass starts in the same buffer: the notes still ringing at the
// end are mixed over its start, as a synthesiser that went on would. The end reaches the
// game as one event on the main loop; the restart it asks for in answer is the pass that
// has already begun. A stop or a close never reports an end.
#include <SDL.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    std::string instrumentsNote() override;

    // For the window: whether this SDL event is the end of the pass now playing. Each end
    // is reported once; stale ones (from before a stop, close or restart) are dropped.
    bool takeEndEvent(const SDL_Event& event);
    // For the window: whether this SDL event is the renderer's (it has finished), which
    // the game is not told of.
    bool takeLoadEvent(const SDL_Event& event);

    // A tune's PCM: 16-bit interleaved at the mixer's rate and channel count, in a shared
    // mapping a render process can write.
    struct Tune {
        std::string path;
        int channels = 2;
        int64_t passFrames = 0;  // one pass: the tune's own length
        int64_t capacity = 0;    // frames the buffer holds: the pass and the longest ring-out
        int16_t* pcm = nullptr;
        size_t pcmBytes = 0;
        int pcmFd = -1;                    // the buffer's memfd, until the rendering is over
        std::atomic<int64_t> rendered{0};  // frames written so far (only grows)
        std::atomic<bool> finished{false};
        std::atomic<bool> failed{false};
        std::atomic<bool> cancel{false};
        std::mutex childLock;  // guards child
        pid_t child = 0;       // the render process while it runs
        ~Tune();
    };

    // The game's main calls this before anything else. When the process was started to
    // render a tune (by a sequencer of the same executable) it renders it and returns the
    // process's exit status; otherwise it returns -1, and from then on this process renders
    // its tunes in processes of its own.
    static int renderProcessMain(int argc, char** argv);

private:
    static void mixMusic(void* self, Uint8* stream, int length);
    void mix(int16_t* out, int bytes);
    void render(std::shared_ptr<Tune> tune, std::string font, std::vector<uint8_t> midi, int rate);
    static bool renderInProcess(Tune& tune, const std::string& fonts, int rate, bool& started);
    static bool renderProcesses_;  // renderProcessMain was called: the executable can render
    void stopRenderer();
    void hook();

    SdlMixerSession& session_;
    bool haveSession_ = false;
    bool silent_ = false;  // opened without a sound device
    std::thread renderer_;
    std::shared_ptr<Tune> spare_;  // the last tune closed, whole, until another is opened
    bool started_ = false;         // a pass is under way, stopped or not
    bool restartCovered_ = false;  // an end was just taken: the next pass already plays
    int reported_ = -1;            // the pass whose end was just taken

    // Shared with the mixer's thread.
    std::mutex mutex_;
    std::shared_ptr<Tune> tune_;
    bool playing_ = false;
    int64_t position_ = 0;         // frames into the pass
    int pass_ = 0;                 // 0: the first, which nothing rings into
    float gain_ = 1.0f;            // the volume under the mix's headroom
    static Uint32 eventType_;      // the end of a pass
    static Uint32 loadEventType_;  // a rendering has finished
};

// The soundfonts SDL_SOUNDFONTS lists (separated by semicolons) that exist, else the
// first General MIDI font the distribution installs; empty when there is none. `missing`
// gets the listed ones that are not there.
std::string findSoundFont(std::vector<std::string>* missing = nullptr);
// Whether a soundfont file is there to be used.
bool soundFontAvailable();
// Renders `midi` through FluidSynth with `fonts` into `pcm` (capacity frames of `channels`
// interleaved 16-bit samples at `rate`): one pass of passFrames frames, then what still
// sounds rings out until silent or the buffer is full. `progress` is told the frames written
// after each block and stops the rendering by returning false. Returns false if FluidSynth
// could not render the tune.
bool renderTunePcm(int16_t* pcm, int channels, int64_t passFrames, int64_t capacity,
                   const std::string& fonts, const std::vector<uint8_t>& midi, int rate,
                   const std::function<bool(int64_t)>& progress);

}  // namespace platform

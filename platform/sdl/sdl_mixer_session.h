#pragma once
// The one opened audio device of SDL2_mixer, shared by the sound effects and the music:
// opened by the first user, closed when the last lets go.
//
// The sounds and the music are mixed at half their level (Headroom), so their sum cannot
// clip inside the mixer, and the finished mix is brought back up under a ceiling by a
// limiter. While the game is paused the device is closed outright (a paused SDL device
// still wakes its thread to mix silence) and opened again when play goes on; the users
// are told, to put back what the mixer forgot.
//
// A device that cannot be opened is tried once: every later acquire fails at once, and
// failure() says what SDL said.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class MixLimiter;

class SdlMixerSession {
public:
    // What every voice and the music are scaled by before they are summed.
    static constexpr float Headroom = 0.5f;
    // The limiter's ceiling: -2 dBFS, so that the peaks between samples stay under -1 dB.
    static constexpr float Ceiling = 0.794f;

    SdlMixerSession();
    ~SdlMixerSession();
    bool acquire();  // false: no audio device
    void release();
    bool isOpen() const { return open_; }
    // Closes the device while suspended; acquire() still counts users meanwhile.
    void suspend(bool suspended);
    bool isSuspended() const { return suspended_; }
    // Called each time the device has been opened again after a suspension.
    void onReopened(std::function<void()> callback) { reopened_.push_back(std::move(callback)); }
    const std::string& failure() const { return failure_; }
    // FluidSynth's OpenMP held to one thread for the calling thread, unless the player set
    // OMP_NUM_THREADS (each thread that loads tunes asks for itself).
    static void keepOpenMpToOneThread();

private:
    bool openDevice();
    void closeDevice();

    int users_ = 0;
    bool audioSubsystem_ = false;
    bool open_ = false;
    bool suspended_ = false;
    bool failed_ = false;
    std::string failure_;
    std::unique_ptr<MixLimiter> limiter_;
    std::vector<std::function<void()>> reopened_;
};

}  // namespace platform

#pragma once
// The one opened audio device of SDL2_mixer, shared by the sound effects and the music:
// opened by the first user, closed when the last lets go.
namespace platform {

class SdlMixerSession {
  public:
    ~SdlMixerSession();
    bool acquire();  // false: no audio device
    void release();
    // FluidSynth's OpenMP held to one thread for the calling thread, unless the player set
    // OMP_NUM_THREADS (each thread that loads tunes asks for itself).
    static void keepOpenMpToOneThread();

  private:
    int users_ = 0;
    bool audioSubsystem_ = false;
};

}  // namespace platform

// Preloaded into the game or the floor program by xvfb_figures.sh: notes when each frame
// reaches the screen (SDL_RenderPresent, SDL_UpdateWindowSurface[Rects]) and how long each
// tune load (Mix_LoadMUS) takes, and writes a summary to $PRESENT_TIMING_FILE at exit;
// with $PRESENT_INTERVALS_FILE, every interval between two presents too, one a line in ms.
// The game's first frame is the first present after the sound device opened (the window
// is cleared to black once before that). $PRESENT_TIMING_T0 is the CLOCK_MONOTONIC time in nanoseconds just before the program
// was started, so the first present is timed from the start of the process.
//   c++ -O2 -shared -fPIC -o present_timing.so present_timing.cpp -ldl
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
    double start = 0;
    double firstPresent = -1, lastPresent = -1;
    bool audioOpened = false;
    double firstFrame =
        -1;  // the first present after the sound device opened: the game's first frame
    double longestGap = 0;  // between two presents, after the first second
    double loadStall = 0;   // the longest gap between presents that held a tune load
    bool loadInGap = false;
    long presents = 0;
    std::vector<double> loads;
    std::vector<double> intervals;

    Timing() {
        const char* t0 = std::getenv("PRESENT_TIMING_T0");
        start = t0 ? std::atof(t0) / 1e6 : nowMs();
    }
    ~Timing() {
        if (const char* list = std::getenv("PRESENT_INTERVALS_FILE")) {
            if (FILE* f = std::fopen(list, "w")) {
                for (double i : intervals) std::fprintf(f, "%.4f\n", i);
                std::fclose(f);
            }
        }
        const char* path = std::getenv("PRESENT_TIMING_FILE");
        if (!path) return;
        FILE* f = std::fopen(path, "w");
        if (!f) return;
        std::fprintf(f, "first_frame_ms %.1f\n", firstFrame < 0 ? -1.0 : firstFrame - start);
        std::fprintf(f,
                     "first_present_ms %.1f\npresents %ld\nlongest_gap_ms %.1f\nload_gap_ms %.1f\n",
                     firstPresent - start, presents, longestGap, loadStall);
        std::fprintf(f, "tune_loads_ms");
        for (double l : loads) std::fprintf(f, " %.1f", l);
        std::fprintf(f, "\n");
        std::fclose(f);
    }
    void presented() {
        const double now = nowMs();
        if (firstPresent < 0) firstPresent = now;
        if (audioOpened && firstFrame < 0) firstFrame = now;
        if (lastPresent >= 0) intervals.push_back(now - lastPresent);
        if (lastPresent >= 0 && now - firstPresent > 1000) {
            longestGap = std::max(longestGap, now - lastPresent);
            if (loadInGap) loadStall = std::max(loadStall, now - lastPresent);
        }
        loadInGap = false;
        lastPresent = now;
        ++presents;
    }
};

Timing timing;

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_RenderPresent(void* renderer) {
    static auto real = next<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
    timing.presented();
}

int SDL_UpdateWindowSurface(void* window) {
    static auto real = next<int (*)(void*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    timing.presented();
    return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static auto real = next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, count);
    timing.presented();
    return result;
}

int Mix_OpenAudio(int frequency, unsigned short format, int channels, int chunk) {
    static auto real = next<int (*)(int, unsigned short, int, int)>("Mix_OpenAudio");
    const int result = real(frequency, format, channels, chunk);
    timing.audioOpened = true;
    return result;
}

void* Mix_LoadMUS(const char* file) {
    static auto real = next<void* (*)(const char*)>("Mix_LoadMUS");
    const double before = nowMs();
    void* music = real(file);
    timing.loads.push_back(nowMs() - before);
    timing.loadInGap = true;
    return music;
}
}

// The present scaler against SDL's own way of doing the same in software, in one run: the
// 8-bit 640x480 frame through the palette and scaled into a window-sized 32-bit surface,
// at the screen sizes players have. SDL cannot scale an 8-bit surface, so its side is the
// 8-to-32 blit followed by SDL_BlitScaled (nearest), or for Crisp by SDL_SoftStretch to the
// whole factor and SDL_SoftStretchLinear to fit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/scaler.h"

#ifdef DAUBRIX_HAVE_SDL
#include <SDL.h>
#endif

using platform::FrameScaler;
using platform::ScaleLayout;
using platform::ScaleMode;
using platform::Surface;

namespace {

// Times FrameScaler against a chain of SDL calls on the same picture and palette, for each pairing
// of a window size and a scale mode. registerAll turns the tables into benchmarks and passes
// width, height and mode index as arguments, which both sides read back in that order. The SDL
// side takes its picture rectangle and whole factor from scaleLayout, then prepares its surfaces
// before the timed loop. Without SDL only the scaler's own rows are registered.
const int Screens[][2] = {{640, 480},   {1024, 768},  {1366, 768},
                          {1280, 1024}, {1920, 1080}, {2560, 1440}};
// Indexed by the third benchmark argument; ModeNames must keep the same order, and the loop in
// registerAll the same count.
const ScaleMode Modes[] = {ScaleMode::Crisp, ScaleMode::Integer, ScaleMode::Nearest};
const char* const ModeNames[] = {"crisp", "integer", "nearest"};

Surface* frame() {
    static Surface* s = [] {
        auto* f = new Surface(640, 480);
        // Neighbouring bytes differ by at least 7 modulo 256, so the picture has no flat areas.
        // The fill covers the whole pitch, padding included.
        for (int i = 0; i < 480 * f->pitch(); ++i)
            f->pixels()[i] = static_cast<uint8_t>(i * 7 + i / 640);
        return f;
    }();
    return s;
}

void palette(uint32_t (&p)[256]) {
    // Entry 1 is 0xFF010203. Larger entries carry from one channel into the next (200 gives
    // 0xFFC99258), but the top byte stays 0xFF because it is set with an OR.
    for (int i = 0; i < 256; ++i) p[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 0x010203u);
}

void BM_Ours(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const ScaleMode mode = Modes[state.range(2)];
    uint32_t p[256];
    palette(p);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    FrameScaler scaler;
    scaler.configure(mode, 640, 480, w, h);
    for (auto _ : state) {
        scaler.scale(*frame(), p, out.data(), w);
        benchmark::ClobberMemory();
    }
}

#ifdef DAUBRIX_HAVE_SDL
void BM_Sdl(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const ScaleMode mode = Modes[state.range(2)];
    const ScaleLayout layout = platform::scaleLayout(mode, 640, 480, w, h);
    SDL_Palette* pal = SDL_AllocPalette(256);
    uint32_t p[256];
    palette(p);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = SDL_Color{uint8_t(p[i] >> 16), uint8_t(p[i] >> 8), uint8_t(p[i]), 255};
    SDL_SetPaletteColors(pal, colours, 0, 256);
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(indexed, pal);
    for (int y = 0; y < 480; ++y)
        std::memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch,
                    frame()->pixels() + y * frame()->pitch(), 640);
    SDL_Surface* converted =
        SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
    // Needed only for the smooth layout; whether it is null also chooses the path in the timed
    // loop.
    SDL_Surface* larger =
        layout.smooth ? SDL_CreateRGBSurfaceWithFormat(0, 640 * layout.factor, 480 * layout.factor,
                                                       32, SDL_PIXELFORMAT_RGB888)
                      : nullptr;
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Rect to{layout.picture.left, layout.picture.top, layout.picture.width(),
                layout.picture.height()};
    for (auto _ : state) {
        // Inside the timed loop because the scaler's side also goes through the palette on every
        // frame.
        SDL_BlitSurface(indexed, nullptr, converted, nullptr);
        // A fresh copy each time, as SDL_BlitScaled may write the clipped rectangle back into its
        // argument.
        SDL_Rect r = to;
        if (larger) {
            SDL_SoftStretch(converted, nullptr, larger, nullptr);
            if (SDL_SoftStretchLinear(larger, nullptr, window, &r) != 0) {
                state.SkipWithError(SDL_GetError());
                // Leaves the loop rather than the function, so the surfaces below are still freed.
                break;
            }
        } else if (SDL_BlitScaled(converted, nullptr, window, &r) != 0) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(window);
    // Null when the layout is not smooth, which SDL_FreeSurface accepts.
    SDL_FreeSurface(larger);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(indexed);
    SDL_FreePalette(pal);
}
#endif

void registerAll() {
    for (const auto& screen : Screens)
        for (int m = 0; m < 3; ++m) {
            const std::string name = "scale/" + std::to_string(screen[0]) + "x" +
                                     std::to_string(screen[1]) + "/" + ModeNames[m];
            // Registered next to its SDL counterpart, so the two rows are reported together, as in
            // "scale/1920x1080/crisp/ours".
            benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_Ours)
                ->Args({screen[0], screen[1], m})
                ->Unit(benchmark::kMicrosecond);
#ifdef DAUBRIX_HAVE_SDL
            benchmark::RegisterBenchmark((name + "/sdl").c_str(), BM_Sdl)
                ->Args({screen[0], screen[1], m})
                ->Unit(benchmark::kMicrosecond);
#endif
        }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    // Takes the library's own flags out of argv, so whatever is left afterwards is unrecognised
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

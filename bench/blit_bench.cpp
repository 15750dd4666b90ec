// Our blitter against SDL's on identical 8-bit surfaces: keyed sprites, scattered
// transparency, a disc, a wide picture, an opaque copy, a 900% stretch clipped to the
// screen, and the present conversion to 32-bit pixels. Ratios within one run are the
// figures to trust (see performance.md).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "gfx/resource_bitmap.h"
#include "platform/convert.h"
#include "platform/surface.h"

#ifdef DAUBRIX_HAVE_SDL
#include <SDL.h>
#endif

using platform::Rect;
using platform::Surface;

namespace {

// Rows are packed with no padding: pixel (x, y) is at y * width + x. Surfaces have a pitch of
// their own, so copies go row by row.
struct Picture {
    int width = 0, height = 0, key = -1;
    std::vector<uint8_t> pixels;  // top row first
};

// A picture of the game when it is embedded, cut to a frame: the real shapes.
Picture fromResource(int id, int frameHeight) {
    Picture p;
    ResourceBitmap bm(id);
    int key = 0;
    auto s = copyBitmapToSurface(bm, &key);
    // The empty result is 0 by 0, which picture() sees as a size mismatch and replaces with a
    // synthetic picture.
    if (!s) return p;
    p.width = s->width();
    // A positive frameHeight keeps that many rows from the top; 0 takes the whole height.
    p.height = frameHeight > 0 ? frameHeight : s->height();
    p.key = key;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width],
                    s->pixels() + static_cast<size_t>(y) * s->pitch(), p.width);
    return p;
}

// Stand-ins with the same shapes when the art is not there.
Picture synthetic(int w, int h, int kind, uint8_t key) {
    Picture p;
    p.width = w;
    p.height = h;
    p.key = key;
    p.pixels.resize(static_cast<size_t>(w) * h);
    // The fixed seed gives the same pixels on each call. BM_Ours and BM_Sdl build their pictures
    // separately, and their times compare only if the pictures match.
    std::mt19937 rng(99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Opaque colours run from 1 to 200, so none of them equals the key 254 that the
            // callers pass.
            uint8_t c = static_cast<uint8_t>(1 + rng() % 200);
            bool transparent = false;
            // The half pixel measures from pixel centres and keeps the shape symmetric: at width
            // 38, dx runs from -18.5 to 18.5.
            const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5;
            switch (kind) {
                case 0:  // a disc (or the brush's round body)
                    // Outside the ellipse that touches the four edges. At 38x40 the corner gives
                    // 342.25/361 + 380.25/400, about 1.9, so it is transparent.
                    transparent = dx * dx / (w * w / 4.0) + dy * dy / (h * h / 4.0) > 1.0;
                    break;
                case 1:  // half the pixels scattered transparent
                    transparent = (rng() & 1) != 0;
                    break;
                case 2:  // a solid picture with a transparent frame and a few holes
                    // The frame is 4 pixels wide. Inside it, about one pixel in 97 becomes a hole.
                    transparent = x < 4 || y < 4 || x >= w - 4 || y >= h - 4 || rng() % 97 == 0;
                    break;
                case 3:  // opaque
                    break;
            }
            p.pixels[static_cast<size_t>(y) * w + x] = transparent ? key : c;
        }
    return p;
}

// Uses the art only when its size is exactly w by h, so a case covers the same number of pixels
// with or without the art.
Picture picture(int id, int frameHeight, int w, int h, int kind) {
    Picture p = fromResource(id, frameHeight);
    if (p.width == w && p.height == h) return p;
    return synthetic(w, h, kind, 254);
}

std::unique_ptr<Surface> toSurface(const Picture& p) {
    auto s = std::make_unique<Surface>(p.width, p.height);
    uint8_t* px = s->pixels();
    for (int y = 0; y < p.height; ++y)
        std::memcpy(px + static_cast<size_t>(y) * s->pitch(),
                    &p.pixels[static_cast<size_t>(y) * p.width], p.width);
    s->setColourKey(p.key);
    return s;
}

// Indices climb by 7 and wrap at 256: i = 37 gives 259, stored as 3. As 7 is odd, 256 successive
// pixels take 256 different values.
std::unique_ptr<Surface> screen() {
    auto s = std::make_unique<Surface>(640, 480);
    uint8_t* px = s->pixels();
    for (int i = 0; i < 480 * s->pitch(); ++i) px[i] = static_cast<uint8_t>(i * 7);
    return s;
}

// The value travels as the benchmark's integer argument and also indexes the table in caseName, so
// both must keep the same order, with CaseCount last.
enum Case {
    Sprite38,
    Scattered38,
    Disc220,
    Picture640,
    PictureTexture640,
    Opaque640,
    Stretch900,
    CaseCount
};

// Scattered38 and Picture640 are synthetic in all builds; the other cases try the embedded art
// first.
Picture caseSource(Case c) {
    switch (c) {
        case Sprite38: return picture(109, 40, 38, 40, 0);
        case Scattered38: return synthetic(38, 40, 1, 254);
        case Disc220: return picture(160, 0, 220, 220, 0);
        case Picture640: return synthetic(640, 238, 2, 254);
        case PictureTexture640: return picture(200, 0, 640, 238, 1);
        case Opaque640: return picture(107, 0, 640, 448, 3);
        case Stretch900: return picture(227, 0, 134, 149, 0);
        default: return Picture{};
    }
}

Rect caseDest(Case c, const Picture& p) {
    if (c == Stretch900) {
        const int w = p.width * 9, h = p.height * 9;
        // Centred on the screen and larger than it: 134x149 becomes 1206x1341, from (-283, -430)
        // to (923, 911). Adding the full h to the top keeps the odd height exact; 240 + h / 2
        // would lose a row.
        return Rect{320 - w / 2, 240 - h / 2, 320 - w / 2 + w, 240 - h / 2 + h};
    }
    // The 640-wide pictures must start at column 0 to fit. The opaque one starts at row 32, and
    // its 448 rows end exactly at 480.
    const int x = c == Opaque640 || c == Picture640 || c == PictureTexture640 ? 0 : 300;
    const int y = c == Opaque640 ? 32 : 100;
    return Rect{x, y, x + p.width, y + p.height};
}

void BM_Ours(benchmark::State& state) {
    const Case c = static_cast<Case>(state.range(0));
    const Picture p = caseSource(c);
    auto src = toSurface(p);
    auto dst = screen();
    const Rect s{0, 0, p.width, p.height};
    const Rect d = caseDest(c, p);
    const bool keyed = c != Opaque640;
    // The target isn't redrawn between passes: the same source lands on the same place, so each
    // pass does equal work.
    for (auto _ : state) {
        dst->blit(d, *src, s, keyed);
        // Makes the compiler treat the written pixels as read, so the blit's stores can't be
        // dropped.
        benchmark::ClobberMemory();
    }
}

// c must be below CaseCount, as the table has no entry for it.
const char* caseName(Case c) {
    static const char* names[] = {"sprite38x40",
                                  "scattered38x40",
                                  "disc220",
                                  "picture640x238",
                                  "texture640x238 (bitmap 200)",
                                  "opaque640x448",
                                  "stretch900"};
    return names[c];
}

void BM_ConvertOurs(benchmark::State& state) {
    auto frame = screen();
    uint32_t palette[256];
    // At i = 255 the product is 0x010100FD, which carries into the top byte. The OR hides that, so
    // alpha stays 0xFF.
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (i * 0x010203u);
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        platform::convertFrame(*frame, palette, out.data(), 640);
        benchmark::ClobberMemory();
    }
}

#ifdef DAUBRIX_HAVE_SDL
// Frees the surfaces on every way out of BM_Sdl, including the early returns after an error.
// stretched stays null except in Stretch900, and SDL_FreeSurface accepts null.
struct SdlSurfaces {
    SDL_Palette* palette = nullptr;
    SDL_Surface* src = nullptr;
    SDL_Surface* dst = nullptr;
    SDL_Surface* stretched = nullptr;
    ~SdlSurfaces() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        SDL_FreeSurface(stretched);
        SDL_FreePalette(palette);
    }
};

// The caller frees the surface. SDL counts references to the palette, so several surfaces can
// share it and each be freed separately.
SDL_Surface* sdlSurface(int w, int h, SDL_Palette* palette) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(s, palette);  // one palette for all: no colour mapping in the blit
    return s;
}

// mode 0: colour key; 1: colour key with SDL_RLEACCEL.
void BM_Sdl(benchmark::State& state) {
    const Case c = static_cast<Case>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const Picture p = caseSource(c);
    SdlSurfaces sdl;
    sdl.palette = SDL_AllocPalette(256);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = SDL_Color{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
    SDL_SetPaletteColors(sdl.palette, colours, 0, 256);
    sdl.src = sdlSurface(p.width, p.height, sdl.palette);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(static_cast<uint8_t*>(sdl.src->pixels) + y * sdl.src->pitch,
                    &p.pixels[static_cast<size_t>(y) * p.width], p.width);
    sdl.dst = sdlSurface(640, 480, sdl.palette);
    // The target starts with the same background that BM_Ours draws on.
    auto ours = screen();
    for (int y = 0; y < 480; ++y)
        std::memcpy(static_cast<uint8_t*>(sdl.dst->pixels) + y * sdl.dst->pitch,
                    ours->pixels() + y * ours->pitch(), 640);
    const bool keyed = c != Opaque640;
    const Rect d = caseDest(c, p);
    SDL_Surface* blitted = sdl.src;
    if (c == Stretch900) {
        // Holds the whole stretched picture, 1206x1341; the clipping to the screen happens later,
        // in the blit.
        sdl.stretched = sdlSurface(d.width(), d.height(), sdl.palette);
        blitted = sdl.stretched;
    }
    // The key goes on the surface that is blitted. In Stretch900 that is the temporary: the
    // stretch copies key pixels as plain indices, and the blit then leaves them out.
    if (keyed) SDL_SetColorKey(blitted, SDL_TRUE, static_cast<Uint32>(p.key));
    if (mode == 1) SDL_SetSurfaceRLE(blitted, 1);
    // Fills the temporary before the first blit and catches a failure here, since the calls in the
    // timed loop aren't checked.
    if (c == Stretch900 && SDL_SoftStretch(sdl.src, nullptr, sdl.stretched, nullptr) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Rect r0{d.left, d.top, d.width(), d.height()};
    {
        // SDL_BlitSurface writes the clipped rectangle back into r. In Stretch900 x would go from
        // -283 to 0, and a second blit with it would show another part of the picture, so each
        // blit starts from a copy of r0.
        SDL_Rect r = r0;
        if (SDL_BlitSurface(blitted, nullptr, sdl.dst, &r) != 0) {  // also encodes the RLE form
            state.SkipWithError(SDL_GetError());
            return;
        }
    }
    for (auto _ : state) {
        // The stretch belongs in the measured time because BM_Ours scales within its single blit
        // call.
        if (c == Stretch900) {
            // SDL_BlitScaled refuses 8-bit sources: stretch into a temporary, then blit it.
            SDL_SoftStretch(sdl.src, nullptr, sdl.stretched, nullptr);
        }
        SDL_Rect r = r0;
        SDL_BlitSurface(blitted, nullptr, sdl.dst, &r);
        benchmark::ClobberMemory();
    }
}

void BM_ConvertSdl(benchmark::State& state) {
    SDL_Palette* palette = SDL_AllocPalette(256);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = SDL_Color{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
    SDL_SetPaletteColors(palette, colours, 0, 256);
    SDL_Surface* frame = sdlSurface(640, 480, palette);
    auto ours = screen();
    for (int y = 0; y < 480; ++y)
        std::memcpy(static_cast<uint8_t*>(frame->pixels) + y * frame->pitch,
                    ours->pixels() + y * ours->pitch(), 640);
    // ARGB8888 has alpha in the top byte, the same layout as the palette entries in
    // BM_ConvertOurs.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        SDL_BlitSurface(frame, nullptr, out, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(frame);
    SDL_FreePalette(palette);
}
#endif

void registerAll() {
    for (int c = 0; c < CaseCount; ++c) {
        const std::string name = caseName(static_cast<Case>(c));
        // The library copies the name, so the temporary string may go at the end of the statement.
        benchmark::RegisterBenchmark(("blit/" + name + "/ours").c_str(), BM_Ours)->Arg(c);
#ifdef DAUBRIX_HAVE_SDL
        // Without a colour key there is nothing for the run-length form to skip, so the opaque
        // case gets one SDL entry instead of two.
        if (c == Opaque640) {
            benchmark::RegisterBenchmark(("blit/" + name + "/sdl").c_str(), BM_Sdl)->Args({c, 0});
        } else {
            benchmark::RegisterBenchmark(("blit/" + name + "/sdl_key").c_str(), BM_Sdl)
                ->Args({c, 0});
            benchmark::RegisterBenchmark(("blit/" + name + "/sdl_rle").c_str(), BM_Sdl)
                ->Args({c, 1});
        }
#endif
    }
    benchmark::RegisterBenchmark("convert640x480/ours", BM_ConvertOurs);
#ifdef DAUBRIX_HAVE_SDL
    benchmark::RegisterBenchmark("convert640x480/sdl", BM_ConvertSdl);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmarks must be registered before the run, which picks from the registered ones by
    // the command-line filter.
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; whatever is left counts as an error and
    // ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

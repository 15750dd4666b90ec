#include "platform/convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

#if defined(__wasm__)
// In WebAssembly, eight indices taken in one 8-byte load and split by shifts are the fastest
// (bench/frame_timing under node, right after a frame of play: 295 us a frame, against 350
// for the plain loop and 415 for the form below).
void convertRows(const uint8_t* src, int pitch, int width, int height, const uint32_t palette[256],
                 uint32_t* out, int outPitchPixels) {
    const uint32_t* __restrict table = palette;
    for (int y = 0; y < height; ++y) {
        const uint8_t* __restrict s = src + static_cast<size_t>(y) * pitch;
        uint32_t* __restrict d = out + static_cast<size_t>(y) * outPitchPixels;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t w;
            std::memcpy(&w, s + x, 8);
            d[x] = table[w & 255];
            d[x + 1] = table[(w >> 8) & 255];
            d[x + 2] = table[(w >> 16) & 255];
            d[x + 3] = table[(w >> 24) & 255];
            d[x + 4] = table[(w >> 32) & 255];
            d[x + 5] = table[(w >> 40) & 255];
            d[x + 6] = table[(w >> 48) & 255];
            d[x + 7] = table[w >> 56];
        }
        for (; x < width; ++x) d[x] = table[s[x]];
    }
}
#else
// Eight pixels a step, all eight look-ups before the stores, so the loads (one index byte
// and one table entry a pixel) stream without waiting on each other. Measured against an
// 8-byte load split by shifts and against SSE2 stores of four entries (bench/blit_bench):
// this one is the fastest, about 0.8x SDL's 8-to-32 blit; SSE2 has no gather to do better.
void convertRows(const uint8_t* src, int pitch, int width, int height, const uint32_t palette[256],
                 uint32_t* out, int outPitchPixels) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * pitch;
        uint32_t* d = out + static_cast<size_t>(y) * outPitchPixels;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const uint32_t a0 = palette[s[x]], a1 = palette[s[x + 1]], a2 = palette[s[x + 2]],
                           a3 = palette[s[x + 3]];
            const uint32_t a4 = palette[s[x + 4]], a5 = palette[s[x + 5]], a6 = palette[s[x + 6]],
                           a7 = palette[s[x + 7]];
            d[x] = a0;
            d[x + 1] = a1;
            d[x + 2] = a2;
            d[x + 3] = a3;
            d[x + 4] = a4;
            d[x + 5] = a5;
            d[x + 6] = a6;
            d[x + 7] = a7;
        }
        for (; x < width; ++x) d[x] = palette[s[x]];
    }
}
#endif

}  // namespace

void convertFrame(const Surface& frame, const uint32_t palette[256], uint32_t* out,
                  int outPitchPixels) {
    convertRows(frame.pixels(), frame.pitch(), frame.width(), frame.height(), palette, out,
                outPitchPixels);
}

void convertPart(const Surface& frame, const Rect& part, const uint32_t palette[256], uint32_t* at,
                 int outPitchPixels) {
    const int left = std::max(part.left, 0), top = std::max(part.top, 0);
    const int right = std::min(part.right, frame.width()),
              bottom = std::min(part.bottom, frame.height());
    if (left >= right || top >= bottom) return;
    at += static_cast<ptrdiff_t>(top - part.top) * outPitchPixels + (left - part.left);
    convertRows(frame.pixels() + static_cast<size_t>(top) * frame.pitch() + left, frame.pitch(),
                right - left, bottom - top, palette, at, outPitchPixels);
}

}  // namespace platform

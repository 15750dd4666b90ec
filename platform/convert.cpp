#include "platform/convert.h"

namespace platform {

// Eight pixels a step, all eight look-ups before the stores, so the loads (one index byte
// and one table entry a pixel) stream without waiting on each other. Measured against an
// 8-byte load split by shifts and against SSE2 stores of four entries (bench/blit_bench):
// this one is the fastest, about 0.8x SDL's 8-to-32 blit; SSE2 has no gather to do better.
void convertFrame(const Surface& frame, const uint32_t palette[256], uint32_t* out, int outPitchPixels) {
    const int width = frame.width(), height = frame.height();
    const uint8_t* src = frame.pixels();
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * frame.pitch();
        uint32_t* d = out + static_cast<size_t>(y) * outPitchPixels;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const uint32_t a0 = palette[s[x]], a1 = palette[s[x + 1]], a2 = palette[s[x + 2]], a3 = palette[s[x + 3]];
            const uint32_t a4 = palette[s[x + 4]], a5 = palette[s[x + 5]], a6 = palette[s[x + 6]], a7 = palette[s[x + 7]];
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

}  // namespace platform

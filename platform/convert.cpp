#include "platform/convert.h"

namespace platform {

void convertFrame(const Surface& frame, const uint32_t palette[256], uint32_t* out, int outPitchPixels) {
    const int width = frame.width(), height = frame.height();
    const uint8_t* src = frame.pixels();
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * frame.pitch();
        uint32_t* d = out + static_cast<size_t>(y) * outPitchPixels;
        for (int x = 0; x < width; ++x) d[x] = palette[s[x]];
    }
}

}  // namespace platform

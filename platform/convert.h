#pragma once
// The present conversion: the 8-bit frame through the palette into 32-bit pixels, the one
// per-frame step between the back buffer and the screen. Both backends call it.
#include <cstdint>

#include "platform/surface.h"

namespace platform {

// Each palette entry is the 32-bit pixel for that index, in whatever format the caller
// wants on screen (for example 0xAARRGGBB for ARGB8888). out receives frame.height() rows
// of frame.width() pixels, outPitchPixels apart.
void convertFrame(const Surface& frame, const uint32_t palette[256], uint32_t* out,
                  int outPitchPixels);
// Only part of it (cut to the frame): at is where the part's top-left pixel goes.
void convertPart(const Surface& frame, const Rect& part, const uint32_t palette[256], uint32_t* at,
                 int outPitchPixels);

}  // namespace platform

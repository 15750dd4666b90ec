#pragma once
// Screenshots: an 8-bit frame through its palette as an RGB PNG, compressed with zlib.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler = 1);

// How the picture's rows are packed: deflated by zlib, or as they are in stored deflate
// blocks (what the browser's build, which has no zlib, always writes: Deflate gives Stored
// there). Any PNG reader takes either.
enum class PngPacking { Deflate, Stored };

// The whole file's bytes; empty for an empty picture.
std::string encodePng(const uint8_t* pixels, int width, int height, int pitch,
                      const Colour* palette, PngPacking packing = PngPacking::Deflate);
bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
              const Colour* palette);

}  // namespace platform

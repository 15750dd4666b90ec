#pragma once
// The window icon from the icon resource: a Windows .ico whose entries are uncompressed
// 32-bit BGRA pictures stored bottom-up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// The entry `wantedSize` pixels wide if there is one, else the largest usable entry.
// False when no entry can be read inside the data.
bool readIconImage(const uint8_t* data, size_t size, int wantedSize, IconImage& out);

}  // namespace platform

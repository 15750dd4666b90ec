// The screenshot PNG writer on arbitrary pictures: the first bytes choose the size, the row
// pitch and the packing (deflated, or the stored blocks the browser's build writes), the
// next 768 the palette, the rest are the pixels (repeated to fill). The file must be a PNG
// whose chunks' lengths and CRCs hold, whose header states that size, and whose picture
// data inflates to exactly the rows of RGB pixels the palette gives, every row's filter
// undone.
#include <stdint.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/png_writer.h"

namespace {

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int width = data[0] % 64, height = data[1] % 64, extra = data[2] % 8;
    const int pitch = width + extra;
    const platform::PngPacking packing =
        data[3] & 1 ? platform::PngPacking::Stored : platform::PngPacking::Deflate;
    data += 4;
    size -= 4;
    platform::Colour palette[256];
    for (int i = 0; i < 256 && size_t(i) * 3 + 2 < size; ++i)
        palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
    // A block of exactly the picture's bytes (and one more), each written below.
    const size_t count = size_t(pitch) * size_t(height) + 1;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[count]);
    // The rest repeated to fill, a copy at a time rather than a byte at a time.
    if (size) {
        for (size_t at = 0; at < count; at += size)
            std::memcpy(pixels.get() + at, data, std::min(size, count - at));
    } else {
        for (size_t i = 0; i < count; ++i) pixels[i] = uint8_t(i);
    }

    const std::string png =
        platform::encodePng(pixels.get(), width, height, pitch, palette, packing);
    if (width == 0 || height == 0) {
        if (!png.empty()) abort();
        return 0;
    }
    if (png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) abort();
    // The picture data gathered, and inflated, in buffers kept from run to run (zlib's
    // inflate, which writes the second, is bounded by the room it is given).
    static std::string idat;
    idat.clear();
    bool header = false, end = false;
    for (size_t at = 8; at < png.size();) {
        if (at + 12 > png.size()) abort();
        const uint32_t length = be32(png, at);
        if (at + 12 + length > png.size()) abort();
        const uint8_t* body = reinterpret_cast<const uint8_t*>(png.data() + at + 4);
        // zlib's CRC, not the writer's own.
        if (::crc32(0, body, uInt(length + 4)) != be32(png, at + 8 + length)) abort();
        if (png.compare(at + 4, 4, "IHDR") == 0) {
            if (length != 13 || be32(png, at + 8) != uint32_t(width) ||
                be32(png, at + 12) != uint32_t(height))
                abort();
            header = true;
        } else if (png.compare(at + 4, 4, "IDAT") == 0) {
            idat.append(png, at + 8, length);
        } else if (png.compare(at + 4, 4, "IEND") == 0) {
            end = at + 12 == png.size();
        }
        at += 12 + length;
    }
    if (!header || !end) abort();
    const size_t row = 1 + size_t(width) * 3;
    static std::vector<uint8_t> rawBuffer;
    if (rawBuffer.size() < row * size_t(height) + 1) rawBuffer.resize(row * size_t(height) + 1);
    uint8_t* const raw = rawBuffer.data();
    // One inflate state for every run, reset each time (its window is set up once).
    static z_stream inflater = [] {
        z_stream s{};
        if (inflateInit(&s) != Z_OK) abort();
        return s;
    }();
    if (inflateReset(&inflater) != Z_OK) abort();
    inflater.next_in = reinterpret_cast<Bytef*>(&idat[0]);
    inflater.avail_in = uInt(idat.size());
    inflater.next_out = raw;
    inflater.avail_out = uInt(row * size_t(height) + 1);
    // The whole stream, ending where the data does, holding exactly the rows.
    if (inflate(&inflater, Z_FINISH) != Z_STREAM_END || inflater.avail_in != 0 ||
        inflater.total_out != row * size_t(height))
        abort();
    // Each colour as a word, red in the low byte, as the rows read on this (little-endian)
    // machine: a pixel is then undone and compared in one step.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the rows are read as words");
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] =
            palette[i].red | uint32_t(palette[i].green) << 8 | uint32_t(palette[i].blue) << 16;
    const uint32_t highs = 0x80808080u;
    const uint8_t* const picture = pixels.get();
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = raw + row * size_t(y);
        // The row's filter undone: none (0), or each byte less the one three before it (1,
        // what the writer uses); a reader would take others, but this writer has no use for them.
        if (line[0] > 1) abort();
        const uint32_t keep = line[0] == 1 ? 0xFFFFFFFFu : 0;
        const uint8_t* in = picture + size_t(y) * size_t(pitch);
        uint32_t left = 0;
        for (int x = 0; x < width; ++x) {
            uint32_t byte;  // the pixel's three bytes, and one past them (the block has one more)
            std::memcpy(&byte, line + 1 + size_t(x) * 3, 4);
            const uint32_t base = left & keep;
            // Each byte plus the one three before it, wrapping on its own.
            const uint32_t pixel =
                (((byte & ~highs) + (base & ~highs)) ^ ((byte ^ base) & highs)) & 0xFFFFFFu;
            if (pixel != colours[in[x]]) abort();
            left = pixel;
        }
    }
    return 0;
}

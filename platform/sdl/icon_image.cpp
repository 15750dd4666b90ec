/*
 * Turns one picture of an icon file into top-down 32-bit pixels. The header and the whole
 * directory are checked against the data size first, then entries of the wanted width are tried,
 * then all of them for the widest. Each try goes through readEntry, which writes its output only
 * after every check has passed, so a failed try leaves the result as it was.
 */
#include "platform/sdl/icon_image.h"

#include <utility>

namespace platform {
namespace {

// Starts from the highest byte: 34 12 gives 0x12, then 0x1234. Callers check the bounds.
uint32_t little(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

const size_t DirectoryHeader = 6, DirectoryEntry = 16, InfoHeader = 40;

// One entry's picture, if it is the kind we can show.
bool readEntry(const uint8_t* data, size_t size, size_t entry, IconImage& out) {
    const uint8_t* e = data + DirectoryHeader + entry * DirectoryEntry;
    // 64-bit, so the sum of two large 32-bit values cannot wrap round and pass the size check.
    uint64_t length = little(e + 8, 4), offset = little(e + 12, 4);
    if (offset + length > size || length < InfoHeader) return false;
    const uint8_t* dib = data + offset;
    int32_t width = static_cast<int32_t>(little(dib + 4, 4));
    int32_t doubledHeight = static_cast<int32_t>(little(dib + 8, 4));
    uint32_t headerSize = little(dib, 4), bits = little(dib + 14, 2),
             compression = little(dib + 16, 4);
    if (headerSize < InfoHeader || bits != 32 || compression != 0) return false;
    if (width <= 0 || width > 1024 || doubledHeight <= 0 || doubledHeight > 2048) return false;
    int height = doubledHeight / 2;  // the height counts the mask as well
    if (height == 0) return false;
    uint64_t need = headerSize + static_cast<uint64_t>(width) * height * 4;
    if (need > length) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    const uint8_t* rows = dib + headerSize;
    for (int y = 0; y < height; ++y) {
        // Stored bottom-up: with height 32, output row 0 comes from stored row 31.
        const uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x)
            out.pixels[static_cast<size_t>(y) * width + x] =
                little(row + x * 4, 4);  // BGRA = ARGB word
    }
    return true;
}

}  // namespace

bool readIconImage(const uint8_t* data, size_t size, int wantedSize, IconImage& out) {
    if (!data || size < DirectoryHeader) return false;
    if (little(data, 2) != 0 || little(data + 2, 2) != 1) return false;
    size_t count = little(data + 4, 2);
    if (DirectoryHeader + count * DirectoryEntry > size) return false;
    // The size we want first, then the widest that reads.
    for (size_t i = 0; i < count; ++i) {
        int width = data[DirectoryHeader + i * DirectoryEntry];
        if (width == wantedSize && readEntry(data, size, i, out)) return true;
    }
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        IconImage candidate;
        // Strictly wider, so the first of equal widths stays. The bar starts at the caller's
        // out.width, so out should come in with its default 0.
        if (readEntry(data, size, i, candidate) && candidate.width > out.width) {
            out = std::move(candidate);
            found = true;
        }
    }
    return found;
}

}  // namespace platform

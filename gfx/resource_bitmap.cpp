/*
 * Copies an 8-bit uncompressed bitmap out of the program's resources and hands out its size,
 * palette and pixels. load checks the header before allocating, then keeps its own copies of the
 * header with its colour table and of the pixel rows, which the getters and copyPalette read.
 * copyBitmapToSurface turns the stored rows into a drawing surface. A bitmap that did not load has
 * size 0 and yields no surface.
 */
#include "gfx/resource_bitmap.h"

#include <cstring>

#include "platform/resources.h"

namespace {

const size_t InfoHeaderSize = 40;
const size_t ColourTableSize = 256 * 4;
const size_t HeaderBlockSize = InfoHeaderSize + ColourTableSize;  // 1064
// No picture of the game comes near this; a larger claim is a damaged header.
const int64_t MaxDimension = 16384;

// Put together byte by byte, low byte first, so neither the address's alignment nor the machine's
// byte order matters.
uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t headerWidth(const uint8_t* h) { return static_cast<int32_t>(read32(h + 4)); }
int32_t headerHeight(const uint8_t* h) { return static_cast<int32_t>(read32(h + 8)); }
int64_t absHeight(const uint8_t* h) {
    // Widened first, since the lowest 32-bit height has no positive counterpart in 32 bits.
    const int64_t v = headerHeight(h);
    return v < 0 ? -v : v;
}

}  // namespace

// Bytes per stored row: the bits rounded up to whole bytes, then to a multiple of 4. A width of 5
// at 8 bits gives 8.
unsigned computeStride(const uint8_t* infoHeader) {
    const uint64_t bitCount = read16(infoHeader + 14);
    const int64_t width = headerWidth(infoHeader);
    if (width < 0) return 0;
    return static_cast<unsigned>(((bitCount * static_cast<uint64_t>(width) + 7) / 8 + 3) &
                                 ~uint64_t{3});
}

ResourceBitmap::ResourceBitmap(int resourceId) { load(resourceId); }

ResourceBitmap::~ResourceBitmap() { release(); }

void ResourceBitmap::release() {
    header.reset();
    bits.reset();
    stride = 0;
}

bool ResourceBitmap::load(int resourceId) {
    // Released first, so a failed load leaves the bitmap empty rather than holding the old
    // picture.
    release();
    platform::ResourceData res;
    if (!platform::findResource(platform::ResourceType::Bitmap, resourceId, res) || !res.data)
        return false;
    // Everything is checked against the resource's size before a byte is copied.
    if (res.size < HeaderBlockSize) return false;
    const uint8_t* h = res.data;
    if (read32(h) != InfoHeaderSize || read16(h + 14) != 8 || read32(h + 16) != 0) return false;
    const int64_t width = headerWidth(h);
    const int64_t rows = absHeight(h);
    if (width <= 0 || rows <= 0 || width > MaxDimension || rows > MaxDimension) return false;
    const unsigned s = computeStride(h);
    const uint64_t pixelBytes = static_cast<uint64_t>(s) * static_cast<uint64_t>(rows);
    // The check against HeaderBlockSize above keeps this subtraction from wrapping below zero.
    if (pixelBytes > res.size - HeaderBlockSize) return false;

    header.reset(new uint8_t[HeaderBlockSize]);
    std::memcpy(header.get(), h, HeaderBlockSize);
    bits.reset(new uint8_t[pixelBytes]);
    std::memcpy(bits.get(), h + HeaderBlockSize, pixelBytes);
    stride = s;
    return true;
}

int ResourceBitmap::getWidth() const { return header ? headerWidth(header.get()) : 0; }

int ResourceBitmap::getHeight() const {
    return header ? static_cast<int>(absHeight(header.get())) : 0;
}

void ResourceBitmap::copyPalette(int first, int count, platform::Colour* entries) const {
    if (!header || !entries) return;
    for (int i = 0; i < count; ++i) {
        const int e = first + i;
        // Indices outside the table are skipped, and their places in the output stay as they were.
        if (e < 0 || e > 255) continue;
        const uint8_t* q = header.get() + InfoHeaderSize + 4 * e;  // blue, green, red, reserved
        entries[i].red = q[2];
        entries[i].green = q[1];
        entries[i].blue = q[0];
    }
}

std::unique_ptr<platform::Surface> copyBitmapToSurface(const ResourceBitmap& bitmap,
                                                       int* topLeftIndex) {
    if (topLeftIndex) *topLeftIndex = 0;
    if (!bitmap.isLoaded()) return nullptr;
    const int width = bitmap.getWidth();
    const int height = bitmap.getHeight();
    auto surface = std::make_unique<platform::Surface>(width, height);
    uint8_t* dst = surface->pixels();
    const uint8_t* bits = bitmap.getBits();
    const size_t stride = bitmap.getStride();
    // The last stored row becomes the top one: with 3 rows, surface row 0 takes stored row 2. Only
    // width bytes are copied, leaving out the row's padding.
    for (int i = 0; i < height; ++i)
        std::memcpy(dst + static_cast<size_t>(i) * surface->pitch(),
                    bits + static_cast<size_t>(height - 1 - i) * stride, width);
    if (topLeftIndex) *topLeftIndex = dst[0];
    return surface;
}

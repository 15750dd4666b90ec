// ResourceBitmap::load and copyBitmapToSurface on arbitrary bytes installed as bitmap 1:
// whatever the header claims, nothing may be read outside the resource, and a picture
// that loads must copy into a surface of its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/resource_bitmap.h"
#include "platform/resources.h"

namespace {

class OneBitmap : public platform::ResourceTable {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool find(platform::ResourceType type, int id, platform::ResourceData& out) const override {
        if (type != platform::ResourceType::Bitmap || id != 1) return false;
        out.data = data;
        out.size = size;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OneBitmap table;
    platform::setResourceTable(&table);
    table.data = data;
    table.size = size;
    ResourceBitmap bitmap(1);
    int topLeft = -1;
    auto surface = copyBitmapToSurface(bitmap, &topLeft);
    if (bitmap.isLoaded()) {
        if (!surface || surface->width() != bitmap.getWidth() ||
            surface->height() != bitmap.getHeight())
            std::abort();
        if (topLeft < 0 || topLeft > 255) std::abort();
        platform::Colour entries[256];
        bitmap.copyPalette(0, 256, entries);
    } else if (surface) {
        std::abort();
    }
    platform::setResourceTable(nullptr);
    return 0;
}

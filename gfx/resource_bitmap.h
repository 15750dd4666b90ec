#pragma once
// A bitmap resource: the stored form of an 8-bit device-independent bitmap (40-byte info
// header, 256-entry colour table, rows bottom-up, 4-byte aligned). Short-lived: it is read
// into a surface or a palette and deleted.
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/surface.h"

class ResourceBitmap {
public:
    explicit ResourceBitmap(int resourceId);
    virtual ~ResourceBitmap();
    // False for a missing resource, one that is not 8-bit uncompressed with a 40-byte
    // header, or one whose data is shorter than its header says; header and bits stay null.
    bool load(int resourceId);
    void release();
    int getWidth() const;
    int getHeight() const;
    unsigned getStride() const { return stride; }
    const uint8_t* getBits() const { return bits.get(); }
    bool isLoaded() const { return header && bits; }
    void copyPalette(int first, int count, platform::Colour* entries) const;

private:
    std::unique_ptr<uint8_t[]> header;  // info header + colour table, 1064 bytes
    std::unique_ptr<uint8_t[]> bits;    // stride x rows, stored order
    unsigned stride = 0;
};

unsigned computeStride(const uint8_t* infoHeader);
// The picture turned right way up in a new surface; topLeftIndex receives the palette
// index of its top-left pixel. Null for a bitmap that did not load.
std::unique_ptr<platform::Surface> copyBitmapToSurface(const ResourceBitmap& bitmap,
                                                       int* topLeftIndex);

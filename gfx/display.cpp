#include "gfx/display.h"

#include <memory>

#include "gfx/colour_blind_palette.h"
#include "gfx/resource_bitmap.h"

struct DisplayContext {
    platform::Window* window = nullptr;
    std::unique_ptr<Surface> backBuffer;  // the 640x480 drawing surface
    bool frameOpen = false;               // the window's full-screen picture is open
    bool paletteSet = false;
    int width = 640;
    int height = 480;
    int bitsPerPixel = 8;
};

namespace {

DisplayContext* display = nullptr;
platform::Colour paletteEntries[256];
// The palette as bitmap 102 gives it, kept so the colour-blind choice can be undone.
platform::Colour gameEntries[256];
bool colourBlind = false;

void buildEntries() {
    for (int i = 0; i < 256; ++i) paletteEntries[i] = gameEntries[i];
    if (!colourBlind) return;
    for (const ColourBlindEntry& e : ColourBlindEntries)
        paletteEntries[e.index] = platform::Colour{e.red, e.green, e.blue};
}

// The palette index nearest to a colour: the exact entry when the palette holds it (the
// lowest such index), else the one at the least squared distance, as GDI's SetPixel
// picks for an 8-bit surface.
uint8_t nearestIndex(ColourRef colour) {
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = paletteEntries[i].red - r, dg = paletteEntries[i].green - g,
                  db = paletteEntries[i].blue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

DisplayContext* createDisplay(platform::Window* window) {
    if (display) releaseDisplay();
    if (!window || !window->openDevice()) return nullptr;
    display = new DisplayContext;
    display->window = window;
    return display;
}

bool createSurfaces() {
    if (!display) return false;
    if (!display->window->openFrame(display->width, display->height)) return false;
    display->frameOpen = true;
    display->backBuffer.reset(createOffscreenSurface(display->width, display->height));
    return display->backBuffer != nullptr;
}

bool loadPalette(int bitmapId) {
    ResourceBitmap bitmap(bitmapId);
    if (!bitmap.isLoaded()) return false;
    platform::Colour entries[256];
    bitmap.copyPalette(0, 256, entries);
    return createPalette(entries);
}

bool createPalette(const platform::Colour (&entries)[256]) {
    if (!display) return false;
    for (int i = 0; i < 256; ++i) gameEntries[i] = entries[i];
    buildEntries();
    display->paletteSet = display->window->setPalette(paletteEntries);
    return display->paletteSet;
}

bool setColourBlindPalette(bool on) {
    colourBlind = on;
    if (!display || !display->paletteSet) return false;
    buildEntries();
    display->paletteSet = display->window->setPalette(paletteEntries);
    return display->paletteSet;
}

bool colourBlindPalette() { return colourBlind; }

bool present() {
    if (!display || !display->backBuffer || !display->frameOpen) return false;
    return display->window->present(*display->backBuffer);
}

bool surfacesLost() {
    if (!display || !display->backBuffer || !display->frameOpen) return true;
    return display->window->frameLost();
}

bool restoreSurfaces() {
    if (!display || !display->frameOpen || !display->backBuffer) return false;
    if (display->window->frameLost() && !display->window->restoreFrame()) return false;
    return true;
}

Surface* getBackBuffer() { return display ? display->backBuffer.get() : nullptr; }

int getDisplayWidth() { return display ? display->width : 0; }

int getDisplayHeight() { return display ? display->height : 0; }

// System-memory surfaces need no device, so this works before the display exists too
// (tests make sprites without one).
Surface* createOffscreenSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return new Surface(width, height);
}

uint32_t colourMatch(Surface* surface, ColourRef colour) {
    if (!surface || surface->width() <= 0 || surface->height() <= 0) return ClrInvalid;
    // Write the colour into pixel (0, 0), read the value back, put the old pixel back.
    // The pixel is put back as it was, so any blit plan of the surface stays good.
    uint8_t* p = const_cast<uint8_t*>(static_cast<const Surface*>(surface)->pixels());
    if (colour == ClrInvalid) return p[0];
    const uint8_t saved = p[0];
    p[0] = nearestIndex(colour);
    const uint32_t result = p[0] & 0xFFu;
    p[0] = saved;
    return result;
}

bool fillRect(Surface* surface, const platform::Rect* rect, ColourRef colour) {
    if (!surface) return false;
    return surface->fill(rect, static_cast<uint8_t>(colourMatch(surface, colour) & 0xFF));
}

void releaseSurfaces() {
    if (!display) return;
    display->paletteSet = false;
    display->backBuffer.reset();
    if (display->frameOpen) display->window->closeFrame();
    display->frameOpen = false;
}

void releaseDisplay() {
    if (!display) return;
    if (display->frameOpen) releaseSurfaces();
    display->window->closeDevice();
    delete display;
    display = nullptr;
}

const platform::Colour* currentPalette() { return paletteEntries; }

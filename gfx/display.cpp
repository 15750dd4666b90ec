/*
 * Keeps the drawing state behind one platform window: the device, the window's frame, the back
 * buffer and the palette. The calls build on each other: create opens the device, createSurfaces
 * the frame and back buffer, loadPalette or createPalette sets the colours, and present shows the
 * back buffer. The window pointer doubles as the sign that a device is open, and without it those
 * later calls return false. Releasing does nothing without a window, so the destructor may follow
 * an explicit release.
 */
#include "gfx/display.h"

#include "gfx/colour_blind_palette.h"
#include "gfx/resource_bitmap.h"

struct Display::State {
    platform::Window* window = nullptr;   // null: no device open
    std::unique_ptr<Surface> backBuffer;  // the 640x480 drawing surface
    bool frameOpen = false;               // the window's full-screen picture is open
    // Whether the window took the palette last given to it; while false, setColourBlindPalette
    // only records the choice.
    bool paletteSet = false;
    int width = 640;
    int height = 480;
    // What the window is given: gameEntries, with the ColourBlindEntries laid over them when that
    // choice is on.
    platform::Colour paletteEntries[256] = {};
    // The palette as bitmap 102 gives it, kept so the colour-blind choice can be undone.
    platform::Colour gameEntries[256] = {};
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
    uint8_t nearestIndex(ColourRef colour) const {
        const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        int best = 0;
        // Above the largest possible distance (3 * 255 * 255 = 195075), so entry 0 always replaces
        // it.
        int bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = paletteEntries[i].red - r, dg = paletteEntries[i].green - g,
                      db = paletteEntries[i].blue - b;
            const int d = dr * dr + dg * dg + db * db;
            // Strictly less, so of equally near entries the lowest index wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                if (d == 0) break;
            }
        }
        return static_cast<uint8_t>(best);
    }
};

Display::Display() : s_(std::make_unique<State>()) {}

Display::~Display() { releaseDisplay(); }

bool Display::create(platform::Window* window) {
    if (s_->window) releaseDisplay();
    if (!window || !window->openDevice()) return false;
    s_->window = window;
    return true;
}

bool Display::created() const { return s_->window != nullptr; }

bool Display::createSurfaces() {
    if (!s_->window) return false;
    if (!s_->window->openFrame(s_->width, s_->height)) return false;
    s_->frameOpen = true;
    s_->backBuffer.reset(createOffscreenSurface(s_->width, s_->height));
    return s_->backBuffer != nullptr;
}

bool Display::loadPalette(int bitmapId) {
    ResourceBitmap bitmap(bitmapId);
    if (!bitmap.isLoaded()) return false;
    platform::Colour entries[256];
    bitmap.copyPalette(0, 256, entries);
    return createPalette(entries);
}

bool Display::createPalette(const platform::Colour (&entries)[256]) {
    if (!s_->window) return false;
    for (int i = 0; i < 256; ++i) s_->gameEntries[i] = entries[i];
    // gameEntries must be filled first: buildEntries starts from them, and a colour-blind choice
    // made before loading takes effect here.
    s_->buildEntries();
    s_->paletteSet = s_->window->setPalette(s_->paletteEntries);
    return s_->paletteSet;
}

bool Display::setColourBlindPalette(bool on) {
    // The choice is kept even when this returns false; createPalette picks it up later through
    // buildEntries.
    s_->colourBlind = on;
    if (!s_->window || !s_->paletteSet) return false;
    s_->buildEntries();
    s_->paletteSet = s_->window->setPalette(s_->paletteEntries);
    return s_->paletteSet;
}

bool Display::colourBlindPalette() const { return s_->colourBlind; }

bool Display::present() {
    if (!s_->window || !s_->backBuffer || !s_->frameOpen) return false;
    return s_->window->present(*s_->backBuffer);
}

// Anything missing counts as lost, but restoreSurfaces can only bring back a lost window frame; a
// missing back buffer needs createSurfaces again.
bool Display::surfacesLost() {
    if (!s_->window || !s_->backBuffer || !s_->frameOpen) return true;
    return s_->window->frameLost();
}

bool Display::restoreSurfaces() {
    if (!s_->window || !s_->frameOpen || !s_->backBuffer) return false;
    if (s_->window->frameLost() && !s_->window->restoreFrame()) return false;
    return true;
}

Surface* Display::getBackBuffer() { return s_->window ? s_->backBuffer.get() : nullptr; }

int Display::getDisplayWidth() const { return s_->window ? s_->width : 0; }

int Display::getDisplayHeight() const { return s_->window ? s_->height : 0; }

Surface* createOffscreenSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return new Surface(width, height);
}

uint32_t Display::colourMatch(Surface* surface, ColourRef colour) const {
    if (!surface || surface->width() <= 0 || surface->height() <= 0) return ClrInvalid;
    // Write the colour into pixel (0, 0), read the value back, put the old pixel back.
    // The pixel is put back as it was, so any blit plan of the surface stays good.
    uint8_t* p = const_cast<uint8_t*>(static_cast<const Surface*>(surface)->pixels());
    if (colour == ClrInvalid) return p[0];
    const uint8_t saved = p[0];
    p[0] = s_->nearestIndex(colour);
    const uint32_t result = p[0] & 0xFFu;
    p[0] = saved;
    return result;
}

bool Display::fillRect(Surface* surface, const platform::Rect* rect, ColourRef colour) const {
    if (!surface) return false;
    // With ClrInvalid, colourMatch gives the surface's first pixel, so the fill repeats that
    // index.
    return surface->fill(rect, static_cast<uint8_t>(colourMatch(surface, colour) & 0xFF));
}

void Display::releaseSurfaces() {
    if (!s_->window) return;
    // After this the palette must be given to the window again through createPalette before a
    // change of the colour-blind choice reaches it.
    s_->paletteSet = false;
    s_->backBuffer.reset();
    if (s_->frameOpen) s_->window->closeFrame();
    s_->frameOpen = false;
}

void Display::releaseDisplay() {
    if (!s_->window) return;
    if (s_->frameOpen) releaseSurfaces();
    // The device closes after the surfaces, and the window itself is only let go, not deleted.
    s_->window->closeDevice();
    s_->window = nullptr;
}

const platform::Colour* Display::currentPalette() const { return s_->paletteEntries; }

#pragma once
// The display: the 640x480 back buffer every scene draws into and the game palette, shown
// through the platform window with one present per frame. GameApp owns the one display;
// scenes reach it through their context.
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/surface.h"

using Surface = platform::Surface;

// A colour as red, green, blue bytes in the low three bytes (red lowest).
using ColourRef = uint32_t;
constexpr ColourRef ClrInvalid = 0xFFFFFFFFu;
constexpr ColourRef rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<ColourRef>(r) | (static_cast<ColourRef>(g) << 8) |
           (static_cast<ColourRef>(b) << 16);
}

// A new off-screen surface, or null. System-memory surfaces need no device, so this works
// without a display too (tests make sprites without one).
Surface* createOffscreenSurface(int width, int height);

class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Opens the drawing device of the window (a display made before is released first);
    // false when the device cannot be had.
    bool create(platform::Window* window);
    // The device is open: there is something to draw with.
    bool created() const;
    bool createSurfaces();
    bool loadPalette(int bitmapId);
    bool createPalette(const platform::Colour (&entries)[256]);
    // The colour-blind palette: the four paints (and the brushes drawn from their shades) in
    // colours that stay apart for every kind of colour blindness. The indices stay, so the
    // paint is counted as before. May be chosen before the palette is loaded; once it is
    // loaded the window gets the new entries at once. False only when that fails.
    bool setColourBlindPalette(bool on);
    bool colourBlindPalette() const;
    bool present();
    bool surfacesLost();
    bool restoreSurfaces();
    Surface* getBackBuffer();
    int getDisplayWidth() const;
    int getDisplayHeight() const;
    // The palette index that shows the colour best on the surface (written into its first
    // pixel and read back, the pixel then put back); ClrInvalid reads the first pixel.
    uint32_t colourMatch(Surface* surface, ColourRef colour) const;
    bool fillRect(Surface* surface, const platform::Rect* rect, ColourRef colour) const;
    void releaseSurfaces();
    void releaseDisplay();
    // The palette now in force (for tests and the screenshots).
    const platform::Colour* currentPalette() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

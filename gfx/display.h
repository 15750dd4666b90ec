#pragma once
// The display: one context holding the 640x480 back buffer every scene draws into and the
// game palette, shown through the platform window with one present per frame. Free
// functions over the one context, as the rest of the game expects.
#include <cstdint>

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

struct DisplayContext;

// Creates the context for the window; null when the drawing device cannot be had.
DisplayContext* createDisplay(platform::Window* window);
bool createSurfaces();
bool loadPalette(int bitmapId);
bool createPalette(const platform::Colour (&entries)[256]);
// The colour-blind palette: the four paints (and the brushes drawn from their shades) in
// colours that stay apart for every kind of colour blindness. The indices stay, so the
// paint is counted as before. May be chosen before the palette is loaded; once it is
// loaded the window gets the new entries at once. False only when that fails.
bool setColourBlindPalette(bool on);
bool colourBlindPalette();
bool present();
bool surfacesLost();
bool restoreSurfaces();
Surface* getBackBuffer();
int getDisplayWidth();
int getDisplayHeight();
// A new off-screen surface, or null.
Surface* createOffscreenSurface(int width, int height);
uint32_t colourMatch(Surface* surface, ColourRef colour);
bool fillRect(Surface* surface, const platform::Rect* rect, ColourRef colour);
void releaseSurfaces();
void releaseDisplay();
// The palette now in force (for tests and the headless screenshots).
const platform::Colour* currentPalette();

#pragma once
// What SDL does not tell about an X11 window, asked of the Xlib that SDL itself loaded
// (nothing is linked or loaded for it; on any other video driver these answer false).
#include <SDL.h>

namespace platform {

// The window's size as the X server has it. SDL takes a full-screen request as granted
// and reports the screen's size even when no window manager carried it out.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

// Whether a window manager runs on the window's X screen (one owns the WM_Sn selection):
// 1 yes, 0 no, -1 not X11. Without one, SDL's full-screen request is never carried out,
// and SDL waits a tenth of a second for it before taking it as done.
int x11WindowManager(SDL_Window* window);

// WM_NAME in a type every X client reads (STRING, or COMPOUND_TEXT beyond Latin-1). SDL
// stores it in the locale's own encoding, "UTF-8", which tools such as xdotool cannot
// decode: `xdotool search --name Daubrix` would miss "Daubrix — paused".
void x11SetPlainName(SDL_Window* window, const char* utf8);

// Whether the window's X server offers direct rendering to a GPU (DRI3, DRI2 or NV-GLX).
// False when it does not, or when this is not X11.
bool x11DirectRendering(SDL_Window* window);

// Keeps the process alive when the window's X server goes away (killed, a remote desktop
// dropped): Xlib then calls the game back instead of ending the process, and
// x11DisplayLost() answers true from then on. False when this is not X11 or the Xlib is too
// old to allow it (before 1.7).
bool x11WatchDisplayLoss(SDL_Window* window);
bool x11DisplayLost();

// Whether a GPU's render node (or an NVIDIA device) can be opened by this process.
bool gpuDeviceAvailable();

}  // namespace platform

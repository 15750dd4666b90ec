#pragma once
// How the picture reaches the screen: through SDL's renderer (OpenGL or whatever the
// player named), or straight into SDL's window surface with no OpenGL at all. A software
// OpenGL (Mesa's llvmpipe on a machine without a GPU driver) spends several times the CPU
// of the whole game drawing one textured rectangle and maps about 90 MB of libraries, so
// the window surface is used wherever there is no real hardware behind OpenGL.
namespace platform {

enum class PresentPath {
    Renderer,  // SDL's renderer as it comes
    Surface,   // the window surface, scaled by our own code
    Probe,     // create the renderer and keep it only if its OpenGL is real hardware
};

// What is known before any OpenGL is loaded. Strings are null when unset.
struct PresentFacts {
    const char* renderDriver = nullptr;  // SDL_RENDER_DRIVER: the player's choice of renderer
    const char* framebufferAcceleration =
        nullptr;  // SDL_FRAMEBUFFER_ACCELERATION: the player's word on the surface
    const char* glAlwaysSoftware = nullptr;  // LIBGL_ALWAYS_SOFTWARE
    const char* galliumDriver = nullptr;     // GALLIUM_DRIVER
    bool x11 = false;                        // SDL's video driver is x11
    bool gpuDevice = false;                  // a render node or an NVIDIA device can be opened
    bool directRendering = false;            // the X server offers DRI3, DRI2 or NV-GLX
};

// The player's own settings first: a named render driver means the renderer, a framebuffer
// setting means the window surface (SDL then does as that setting says beneath it). Then
// what the machine shows: OpenGL forced to software, or on X11 no GPU device or no direct
// rendering, means no hardware. Anything else is tried.
PresentPath choosePresentPath(const PresentFacts& facts);

// Whether an OpenGL renderer string names a software rasteriser.
bool isSoftwareRasteriser(const char* glRenderer);

}  // namespace platform

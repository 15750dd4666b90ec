#pragma once
// The picture on SDL: the 640x480 8-bit frame through the palette onto the window, scaled
// as the scale mode says with its aspect kept and black bars, by one of two paths.
//
// The renderer path keeps SDL's renderer (OpenGL where there is a GPU): the frame goes into
// a streaming texture, which the GPU blows up by the whole factor into a target texture and
// smooths from there to the picture's size. The surface path draws into SDL's window
// surface with our own scaler and no OpenGL at all: where OpenGL would be a software
// rasteriser, that is several times cheaper and starts in a fraction of the time.
#include <SDL.h>

#include <vector>

#include "platform/frame_changes.h"
#include "platform/platform.h"
#include "platform/scaler.h"
#include "platform/sdl/present_choice.h"

namespace platform {

class SdlPresenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Chooses the path for this window and machine and makes its device; false when there
    // is neither.
    bool open(SDL_Window* window);
    bool isOpen() const { return window_ != nullptr; }
    // The frame's size; clears the window to black.
    bool openFrame(int width, int height);
    bool hasFrame() const { return frameWidth_ > 0; }
    void setPalette(const Colour (&entries)[256]);
    void setScaleMode(ScaleMode mode) { mode_ = mode; }
    // Converts, scales and hands to the window system only what changed since the last
    // present (the whole picture after a new palette, size or scale mode).
    bool present(const Surface& frame);
    // The window lost what it showed (exposed): the next present draws and hands over all
    // of it, the bars around the picture included.
    void windowLost();
    // Makes the frame's resources again after the renderer lost them.
    bool restoreFrame();
    void closeFrame();
    void close();

    bool usesRenderer() const { return renderer_ != nullptr; }

private:
    bool openRenderer(bool keepSoftwareGl);
    bool createTextures();
    void destroyTextures();
    void mapPalette(const SDL_PixelFormat* format);
    bool presentRenderer(const Surface& frame);
    bool presentScaled(const Surface& frame, const SDL_Rect& picture);
    bool presentSurface(const Surface& frame);
    // Everything converted, scaled and handed over again at the next present.
    void redrawAll();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // the frame
    SDL_Texture* larger_ = nullptr;   // the frame times the whole factor, smoothed from
    int largerFactor_ = 0;
    // A software OpenGL that the player asked for smooths slowly: there the picture is
    // scaled by our own scaler into a texture of its final size, copied as it is.
    bool softwareGl_ = false;
    SDL_Texture* scaled_ = nullptr;
    int scaledWidth_ = 0, scaledHeight_ = 0;
    Uint32 pixelFormat_ = SDL_PIXELFORMAT_UNKNOWN;  // of the 32-bit pixels the palette maps to
    int frameWidth_ = 0, frameHeight_ = 0;
    ScaleMode mode_ = ScaleMode::Crisp;
    // The surface path.
    FrameScaler scaler_;
    SDL_Surface* surface_ = nullptr;  // the window surface last drawn into
    SDL_Surface* shadow_ = nullptr;   // 32-bit pixels for a window surface of another depth
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    ScaleMode surfaceMode_ = ScaleMode::Crisp;
    // What changed since the last present, and whether the whole window must go to the
    // window system next time, bars and all.
    FrameChanges changes_;
    bool wholeWindow_ = true;
    std::vector<SDL_Rect> rects_;
    // Which of the renderer path's textures the last present drew into, and the mode it was
    // scaled in: the other one holds an older picture.
    SDL_Texture* drawnInto_ = nullptr;
    ScaleMode scaledMode_ = ScaleMode::Crisp;
    Colour colours_[256] = {};
    uint32_t palette_[256] = {};
};

}  // namespace platform

/*
 * Puts the game's 256-colour frames on the screen, through an SDL renderer or into the window
 * surface. The choice is made in open(), which leaves renderer_ null for the surface, and the
 * later steps branch on that pointer. openFrame() fixes the frame size and setPalette() the
 * colours; present() then asks changes_ which parts differ and converts or scales only those. As
 * this relies on pixels drawn earlier, steps that lose them or fail halfway ask for a full redraw.
 * The window and its surface are borrowed, while the renderer, the textures and shadow_ are owned
 * and freed here.
 */
#include "platform/sdl/sdl_presenter.h"

#include <cstring>

#include "platform/convert.h"
#include "platform/sdl/sdl_x11.h"

namespace platform {
namespace {

const unsigned GlRenderer = 0x1F01;  // GL_RENDERER

// The renderer string of the OpenGL context SDL's renderer just made current, or null.
const char* glRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time through SDL, so no OpenGL library is needed at link time. The call
    // itself needs a current context.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
}

// The prefix also matches opengles and opengles2, SDL's renderers for OpenGL ES.
bool isOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0;
}

bool isSdlSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The scaler writes whole uint32_t pixels, so only formats with four bytes of direct colour can
// take its output; palette and FOURCC (YUV) formats cannot.
bool fourBytes(const SDL_PixelFormat* format) {
    return format->BytesPerPixel == 4 && !SDL_ISPIXELFORMAT_INDEXED(format->format) &&
           !SDL_ISPIXELFORMAT_FOURCC(format->format);
}

}  // namespace

SdlPresenter::~SdlPresenter() { close(); }

// Returns true even when no renderer could be made or a probed one was dropped: renderer_ is then
// null and frames go to the window surface.
bool SdlPresenter::open(SDL_Window* window) {
    if (window_) return true;
    if (!window) return false;
    PresentFacts facts;
    facts.renderDriver = SDL_getenv("SDL_RENDER_DRIVER");
    facts.framebufferAcceleration = SDL_getenv("SDL_FRAMEBUFFER_ACCELERATION");
    facts.glAlwaysSoftware = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    facts.galliumDriver = SDL_getenv("GALLIUM_DRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    facts.x11 = driver && std::strcmp(driver, "x11") == 0;
    // Direct rendering is asked about only once a GPU device was found; outside X11 both facts
    // stay false.
    if (facts.x11) {
        facts.gpuDevice = gpuDeviceAvailable();
        facts.directRendering = facts.gpuDevice && x11DirectRendering(window);
    }
    // SDL would put OpenGL under the window surface too; the player's own setting wins
    // over this one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = window;
    switch (choosePresentPath(facts)) {
        // A renderer taken on this path stays even if its OpenGL turns out to be software; the
        // probed one below may be given up again.
        case PresentPath::Renderer: openRenderer(true); break;
        case PresentPath::Probe: openRenderer(false); break;
        case PresentPath::Surface: break;
    }
    return true;
}

bool SdlPresenter::openRenderer(bool keepSoftwareGl) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // the frame's own texture: sharp pixels
    // Vsync is asked for first; if no renderer can be had with it, one without it is accepted.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    // isOpenGl() has to come first, since glGetString means nothing without an OpenGL context.
    // presentRenderer() uses the answer later to choose who does the smooth scaling.
    softwareGl_ = isOpenGl(renderer_) && isSoftwareRasteriser(glRendererName());
    if (keepSoftwareGl) return true;
    // Tried because the machine may have a GPU: kept only when there is one behind it.
    // SDL's own software renderer is our surface path done more slowly.
    if (!softwareGl_ && !isSdlSoftware(renderer_)) return true;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    softwareGl_ = false;
    // Mesa's libraries stay mapped (they cannot be unloaded): this machine pays OpenGL's
    // start-up and memory, not its cost per frame.
    return false;
}

bool SdlPresenter::createTextures() {
    // The window's own format saves a conversion in every present.
    pixelFormat_ = SDL_GetWindowPixelFormat(window_);
    // convertPart() and the scaler write 32-bit pixels, so a 16-bit window, for example, gets
    // ARGB8888 textures and the renderer converts while drawing.
    if (SDL_BYTESPERPIXEL(pixelFormat_) != 4 || SDL_ISPIXELFORMAT_INDEXED(pixelFormat_) ||
        SDL_ISPIXELFORMAT_FOURCC(pixelFormat_))
        pixelFormat_ = SDL_PIXELFORMAT_ARGB8888;
    texture_ = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_STREAMING, frameWidth_,
                                 frameHeight_);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_PixelFormat* format = SDL_AllocFormat(pixelFormat_);
    if (format) {
        // The colours may have been set before the format was known, so the entries are mapped
        // again from colours_.
        mapPalette(format);
        SDL_FreeFormat(format);
    }
    return true;
}

// Clearing the pointers, sizes and factor makes the next present rebuild what it needs. drawnInto_
// must go too: a new texture may get the address of a freed one, and comparing pointers would then
// take it for already drawn.
void SdlPresenter::destroyTextures() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaledWidth_ = scaledHeight_ = 0;
    if (larger_) SDL_DestroyTexture(larger_);
    if (texture_) SDL_DestroyTexture(texture_);
    larger_ = texture_ = nullptr;
    largerFactor_ = 0;
    drawnInto_ = nullptr;
}

bool SdlPresenter::openFrame(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return false;
    // This sets the frame size to 0, so the new size is stored after it.
    closeFrame();
    frameWidth_ = width;
    frameHeight_ = height;
    redrawAll();
    if (renderer_) {
        if (!createTextures()) return false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    return true;
}

// The format is recorded along with the colours mapped for it, so a later setPalette() maps to the
// same one.
void SdlPresenter::mapPalette(const SDL_PixelFormat* format) {
    pixelFormat_ = format->format;
    for (int i = 0; i < 256; ++i)
        palette_[i] =
            SDL_MapRGBA(format, colours_[i].red, colours_[i].green, colours_[i].blue, 255);
}

// The entries are kept in colours_ as well, because mapped values fit one pixel format only and
// have to be made again when that changes. Before any format is known ARGB8888 stands in.
void SdlPresenter::setPalette(const Colour (&entries)[256]) {
    for (int i = 0; i < 256; ++i) colours_[i] = entries[i];
    SDL_PixelFormat* format = SDL_AllocFormat(pixelFormat_ != SDL_PIXELFORMAT_UNKNOWN
                                                  ? pixelFormat_
                                                  : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    if (!format) return;
    mapPalette(format);
    SDL_FreeFormat(format);
}

void SdlPresenter::redrawAll() {
    changes_.redrawAll();
    wholeWindow_ = true;
}

void SdlPresenter::windowLost() {
    surface_ = nullptr;  // drawn afresh, bars and all
    redrawAll();
}

bool SdlPresenter::present(const Surface& frame) {
    if (!window_ || frameWidth_ <= 0) return false;
    // The textures were made for the size given to openFrame(), so a frame of another size is
    // refused.
    if (frame.width() != frameWidth_ || frame.height() != frameHeight_) return false;
    return renderer_ ? presentRenderer(frame) : presentSurface(frame);
}

// Smooth scaling for software OpenGL: our scaler makes the picture at its final size, and OpenGL
// only copies it one to one. False sends presentRenderer() on to its ordinary way through
// texture_.
bool SdlPresenter::presentScaled(const Surface& frame, const SDL_Rect& picture) {
    if (!scaled_ || scaledWidth_ != picture.w || scaledHeight_ != picture.h) {
        if (scaled_) SDL_DestroyTexture(scaled_);
        scaled_ = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_STREAMING, picture.w,
                                    picture.h);
        scaledWidth_ = scaled_ ? picture.w : 0;
        scaledHeight_ = scaled_ ? picture.h : 0;
        if (!scaled_) return false;
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeNearest);
        // A new texture holds no picture yet and may have the old one's address, which the check
        // of drawnInto_ below would miss.
        changes_.redrawAll();
    }
    // changes_ is shared with texture_ and follows whichever was drawn last, so after a switch
    // between them, or to another mode, the old contents of scaled_ no longer count.
    if (drawnInto_ != scaled_ || scaledMode_ != mode_) changes_.redrawAll();
    drawnInto_ = scaled_;
    scaledMode_ = mode_;
    // The picture's own size as the output: the layout is the same picture, at (0, 0).
    scaler_.configure(mode_, frameWidth_, frameHeight_, picture.w, picture.h);
    // Each changed part locked by itself: what a locked texture held before is not kept.
    for (const Rect& part : changes_.compare(frame, palette_)) {
        const Rect r = scaler_.reach(part);
        if (r.empty()) continue;
        const SDL_Rect to{r.left, r.top, r.width(), r.height()};
        void* pixels;
        int pitch;
        if (SDL_LockTexture(scaled_, &to, &pixels, &pitch) != 0) {
            // compare() has already taken in this frame, so without a full redraw the parts not
            // yet written could pass as unchanged next time.
            changes_.redrawAll();
            return false;
        }
        // The pointer from SDL already stands at the corner of the locked rectangle, so no offset
        // is added. The pitch is in bytes and the scaler counts pixels.
        scaler_.scalePart(frame, palette_, part, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(scaled_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlPresenter::presentRenderer(const Surface& frame) {
    if (!texture_) return false;
    int outWidth = 0, outHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) != 0) return false;
    const ScaleLayout layout = scaleLayout(mode_, frameWidth_, frameHeight_, outWidth, outHeight);
    const SDL_Rect picture{layout.picture.left, layout.picture.top, layout.picture.width(),
                           layout.picture.height()};
    if (layout.smooth && softwareGl_ && presentScaled(frame, picture)) return true;
    // The last frames may have gone to scaled_, leaving texture_ behind.
    if (drawnInto_ != texture_) changes_.redrawAll();
    drawnInto_ = texture_;
    for (const Rect& part : changes_.compare(frame, palette_)) {
        const SDL_Rect to{part.left, part.top, part.width(), part.height()};
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture_, &to, &pixels, &pitch) != 0) {
            changes_.redrawAll();
            return false;
        }
        convertPart(frame, part, palette_, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(texture_);
    }
    // The back buffer's contents are not kept after a present, so bars and picture are drawn each
    // time, even when no part changed.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!layout.smooth) {
        SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    } else {
        // Sharp up to the whole factor in a texture of that size, smooth from there.
        if (layout.factor > 1 && largerFactor_ != layout.factor &&
            SDL_RenderTargetSupported(renderer_)) {
            // Remade only when the factor changes. A 320 by 200 frame at factor 3 gets a 960 by
            // 600 texture, filled with sharp pixels and then stretched linearly to the picture, so
            // blending stays close to the pixel edges.
            if (larger_) SDL_DestroyTexture(larger_);
            larger_ = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_TARGET,
                                        frameWidth_ * layout.factor, frameHeight_ * layout.factor);
            // After a failure the factor is 0, so the test below takes the direct way and the next
            // present tries again.
            largerFactor_ = larger_ ? layout.factor : 0;
            if (larger_) SDL_SetTextureScaleMode(larger_, SDL_ScaleModeLinear);
        }
        if (layout.factor > 1 && largerFactor_ == layout.factor &&
            SDL_SetRenderTarget(renderer_, larger_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, larger_, nullptr, &picture);
        } else {
            // Without a usable target the frame is stretched linearly in one step, which is
            // softer. Nearest is put back because the other branches draw texture_ sharp.
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        }
    }
    SDL_RenderPresent(renderer_);
    return true;
}

// Scales straight into the window surface when its pixels have four bytes of direct colour.
// Otherwise it scales into shadow_, an ARGB8888 copy of the same size that is kept between frames,
// and SDL converts the changed parts while blitting.
bool SdlPresenter::presentSurface(const Surface& frame) {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return false;
    const bool direct = fourBytes(window->format);
    // A new window surface (SDL makes one after every resize) or a new mode: the bars
    // are drawn once, then only the picture.
    const bool fresh = window != surface_ || window->w != surfaceWidth_ ||
                       window->h != surfaceHeight_ || mode_ != surfaceMode_ ||
                       (!direct && !shadow_);
    if (fresh) {
        surface_ = window;
        surfaceWidth_ = window->w;
        surfaceHeight_ = window->h;
        surfaceMode_ = mode_;
        if (shadow_) SDL_FreeSurface(shadow_);
        shadow_ = direct ? nullptr
                         : SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
        if (!direct && !shadow_) return false;
        // A new surface may have another pixel format, and the palette has to fit it before
        // compare() and the scaler use it.
        mapPalette(direct ? window->format : shadow_->format);
        redrawAll();
    }
    SDL_Surface* into = direct ? window : shadow_;
    if (fresh) SDL_FillRect(into, nullptr, SDL_MapRGB(into->format, 0, 0, 0));
    scaler_.configure(mode_, frameWidth_, frameHeight_, into->w, into->h);
    const std::vector<Rect>& parts = changes_.compare(frame, palette_);
    if (!parts.empty() && SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) {
        redrawAll();
        return false;
    }
    rects_.clear();
    uint32_t* pixels = static_cast<uint32_t*>(into->pixels);
    const int pitch = into->pitch / 4;
    for (const Rect& part : parts) {
        const Rect r = scaler_.reach(part);
        if (r.empty()) continue;
        // The scaler is given the address of the part's top left pixel: with a pitch of 1920
        // pixels, a part at left 40, top 10 starts at 10 * 1920 + 40 = 19240.
        scaler_.scalePart(frame, palette_, part,
                          pixels + static_cast<size_t>(r.top) * pitch + r.left, pitch);
        rects_.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
    }
    // The unlock comes before the blits below, which SDL does not allow on a locked surface.
    if (!parts.empty() && SDL_MUSTLOCK(into)) SDL_UnlockSurface(into);
    if (!direct) {
        // After a full redraw the bars have to reach the window too, and rects_ holds only parts
        // of the picture.
        if (wholeWindow_) {
            SDL_BlitSurface(shadow_, nullptr, window, nullptr);
        } else {
            for (const SDL_Rect& r : rects_) {
                SDL_Rect from = r, to = r;
                SDL_BlitSurface(shadow_, &from, window, &to);
            }
        }
    }
    // Every present reaches the window system, with no rectangle when nothing changed: one
    // frame is one hand-over, which is what tools counting frames see.
    const bool handed = wholeWindow_
                            ? SDL_UpdateWindowSurface(window_) == 0
                            : SDL_UpdateWindowSurfaceRects(window_, rects_.data(),
                                                           static_cast<int>(rects_.size())) == 0;
    if (!handed) {
        // The pixels are drawn but may not be on the screen, while changes_ already counts them as
        // done, so the next present sends everything again.
        redrawAll();
        return false;
    }
    wholeWindow_ = false;
    return true;
}

// Draws nothing itself: new textures are empty and the old surface is forgotten, so the picture
// returns with the next present().
bool SdlPresenter::restoreFrame() {
    if (!window_ || frameWidth_ <= 0) return false;
    windowLost();
    if (!renderer_) return true;
    destroyTextures();
    return createTextures();
}

// surface_ is only forgotten, as SDL owns it, while shadow_ is ours to free. The zero size makes
// present() and restoreFrame() refuse until the next openFrame().
void SdlPresenter::closeFrame() {
    destroyTextures();
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    surface_ = nullptr;
    frameWidth_ = frameHeight_ = 0;
}

// The textures go before their renderer, because SDL frees a renderer's textures along with it and
// our pointers would then be stale. The window is left to its owner; with window_ null, open() can
// be called again.
void SdlPresenter::close() {
    closeFrame();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    softwareGl_ = false;
    window_ = nullptr;
}

}  // namespace platform

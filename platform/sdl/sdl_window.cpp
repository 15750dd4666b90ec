#include "platform/sdl/sdl_window.h"

#include <locale.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "assets/resource_names.h"
#include "platform/resources.h"
#include "platform/sdl/icon_image.h"
#include "platform/sdl/sdl_key_map.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/sdl/sdl_sequencer.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/sdl/window_fit.h"

namespace platform {
namespace {
const int IconId = icons::WindowIcon;
const int IconSize = 48;
}  // namespace

SdlWindow::SdlWindow(SdlPads& pads, SdlSequencer& sequencer) : pads_(pads), sequencer_(sequencer) {}

SdlWindow::~SdlWindow() {
    closeFrame();
    closeDevice();
    // With the display gone there is nothing to close on it: SDL's goodbye to the X server
    // would only meet Xlib's end-the-process path. The process ends straight after.
    if (x11DisplayLost()) return;
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::registerClass() {
    if (video_) return true;
    // Mesa's software rasteriser (no GPU: virtual machines, Xvfb) wakes a thread per core
    // for every present of our one small texture; drawing on our own thread costs half as
    // much CPU. A GPU driver ignores this, and a player's own setting wins.
    setenv("LP_NUM_THREADS", "0", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "daubrix: no display: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a player would get a
    // game running invisibly. Only someone asking for one by name gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        std::fprintf(stderr, "daubrix: no display (only SDL's %s video driver)\n", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_ = true;
    return true;
}

bool SdlWindow::create(const char* title) {
    if (!video_) return false;
    if (window_) return true;
    // Hidden until the frame is opened, so it appears straight at its full-screen size.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, 320, 240);
    x11WatchDisplayLoss(window_);
    SDL_StopTextInput();  // the game reads keys, never composed text: no input method pop-ups
    setIcon();
    SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void SdlWindow::setTitle(const char* title) {
    if (!window_) return;
    if (!title) title = "";
    bool ascii = true;
    for (const char* c = title; *c; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    // X11 takes a title in the C library's character set, and the program runs in the C
    // locale, whose ASCII has no dash for "Daubrix — paused": for the call alone, text is
    // UTF-8. Plain titles go as before, so tools that look for "Daubrix" still find it.
    const char* ctype = setlocale(LC_CTYPE, nullptr);
    std::string saved = ctype ? ctype : "";
    if (!ascii && (saved == "C" || saved == "POSIX") && setlocale(LC_CTYPE, "C.UTF-8")) {
        SDL_SetWindowTitle(window_, title);
        setlocale(LC_CTYPE, saved.c_str());
    } else {
        SDL_SetWindowTitle(window_, title);
    }
    if (!ascii) x11SetPlainName(window_, title);
}

void SdlWindow::setWindowMode(bool fullScreen, int width, int height) {
    startFullScreen_ = fullScreen;
    if (width > 0 && height > 0) {
        windowWidth_ = width;
        windowHeight_ = height;
    }
}

void SdlWindow::setIcon() {
    ResourceData resource;
    if (!findResource(ResourceType::Icon, IconId, resource)) return;
    IconImage image;
    if (!readIconImage(resource.data, resource.size, IconSize, image)) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

bool SdlWindow::openDevice() {
    if (!window_) return false;
    return presenter_.open(window_);
}

bool SdlWindow::openFrame(int width, int height) {
    if (!presenter_.isOpen() || width <= 0 || height <= 0) return false;
    closeFrame();
    frameWidth_ = width;
    frameHeight_ = height;
    const bool windowed = !startFullScreen_;
    if (windowed) {
        showWindowed();
    } else if (x11WindowManager(window_) == 0) {
        // Nobody would carry out a full-screen request: the window covers the screen by
        // itself, at once.
        coverScreen();
        fullScreen_ = true;
    } else {
        fullScreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if (windowed) placeWithFrameEdges();
    presents_ = 0;
    if (!presenter_.openFrame(width, height)) return false;
    lost_ = false;
    return true;
}

bool SdlWindow::setPalette(const Colour (&entries)[256]) {
    presenter_.setPalette(entries);
    return presenter_.hasFrame();
}

// SDL takes a full-screen request as granted and from then on reports the screen's size;
// without a window manager, or with one that refuses, the window keeps the size it had and
// only a corner of the picture would show. Checked against the X server's own size at
// every frame for the first second after a change, then once a second: when it was not
// granted, the window is made to cover the screen by itself, and SDL knows its true size.
void SdlWindow::checkFullScreenGranted() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != lastWidth_ || h != lastHeight_) {
        lastWidth_ = w;
        lastHeight_ = h;
        presents_ = 0;
    }
    if (presents_++ > 25 && presents_ % 25 != 0) return;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) !=
        SDL_WINDOW_FULLSCREEN_DESKTOP)
        return;
    int realWidth, realHeight;
    if (!x11WindowSize(window_, realWidth, realHeight) || (realWidth == w && realHeight == h))
        return;
    SDL_SetWindowFullscreen(window_, 0);
    coverScreen();
    presents_ = 0;
}

// A plain window as large as the screen it is on. Only what differs is asked for: SDL waits
// a while for a change it asked for that never comes.
void SdlWindow::coverScreen() {
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return;
    int x, y, w, h;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (x != screen.x || y != screen.y) SDL_SetWindowPosition(window_, screen.x, screen.y);
    if (w != screen.w || h != screen.h) SDL_SetWindowSize(window_, screen.w, screen.h);
}

bool SdlWindow::present(const Surface& frame) {
    if (!presenter_.hasFrame() || lost_) return false;
    if (frame.width() != frameWidth_ || frame.height() != frameHeight_) return false;
    checkFullScreenGranted();
    return presenter_.present(frame);
}

void SdlWindow::setScaleMode(ScaleMode mode) { presenter_.setScaleMode(mode); }

bool SdlWindow::frameLost() { return lost_ && presenter_.hasFrame(); }

bool SdlWindow::restoreFrame() {
    if (!presenter_.isOpen() || frameWidth_ <= 0) return false;
    if (!presenter_.restoreFrame()) return false;
    lost_ = false;
    return true;
}

void SdlWindow::closeFrame() {
    presenter_.closeFrame();
    lost_ = false;
    // The display mode was never changed, so there is nothing to give back; leaving full
    // screen here would only flash a small window before it is hidden.
}

void SdlWindow::closeDevice() { presenter_.close(); }

// With the display gone these ask nothing of the dead connection: hiding waits for the
// server's word that the window is unmapped, which never comes, and would spin for ever.
void SdlWindow::hide() {
    if (window_ && !x11DisplayLost()) SDL_HideWindow(window_);
}

void SdlWindow::showCursor(bool show) {
    cursorShown_ = show;
    if (video_ && !x11DisplayLost()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::showWindowed() {
    SDL_SetWindowFullscreen(window_, 0);
    placeWindow();
    fullScreen_ = false;
}

// The size asked for when the desktop has room for it and the window manager's frame;
// else the largest whole multiple of the picture that leaves that room, else the largest
// size of its shape that does. The frame's edges are known once the window is shown.
void SdlWindow::placeWindow() {
    WindowFrameEdges edges;
    if (SDL_GetWindowBordersSize(window_, &edges.top, &edges.left, &edges.bottom, &edges.right) !=
        0)
        edges = WindowFrameEdges();
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        SDL_SetWindowSize(window_, windowWidth_, windowHeight_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    const WindowFit fit = fitWindow(windowWidth_, windowHeight_, usable.x, usable.y, usable.w,
                                    usable.h, edges, frameWidth_, frameHeight_, 320, 240);
    SDL_SetWindowSize(window_, fit.width, fit.height);
    SDL_SetWindowPosition(window_, fit.x, fit.y);
}

// A window manager tells the frame's edges a moment after the window appears: the window
// is placed again with them, so none of the picture is off the desktop.
void SdlWindow::placeWithFrameEdges() {
    if (x11WindowManager(window_) != 1) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int i = 0; i < 50; ++i) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
            (top || left || bottom || right))
            break;
        SDL_Delay(10);
    }
    if (top || left || bottom || right) placeWindow();
}

void SdlWindow::setFullScreen(bool fullScreen) {
    startFullScreen_ = fullScreen;
    if (!window_ || frameWidth_ <= 0 || fullScreen == fullScreen_) return;
    toggleFullScreen();
}

void SdlWindow::toggleFullScreen() {
    if (!window_) return;
    if (fullScreen_) {
        showWindowed();
    } else {
        fullScreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
}

void SdlWindow::translate(const SDL_Event& in) {
    Event out;
    switch (in.type) {
        case SDL_QUIT:
            if (closeReported_) return;
            closeReported_ = true;
            out.kind = EventKind::Close;
            break;
        case SDL_WINDOWEVENT:
            switch (in.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (closeReported_) return;
                    closeReported_ = true;
                    out.kind = EventKind::Close;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = EventKind::FocusLost; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EventKind::FocusGained; break;
                case SDL_WINDOWEVENT_RESIZED:
                    // Only a window's own size is the player's; full screen is the desktop's.
                    if (fullScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
                        return;
                    // Alt+Enter comes back to this size too.
                    windowWidth_ = in.window.data1;
                    windowHeight_ = in.window.data2;
                    out.kind = EventKind::Resized;
                    out.width = in.window.data1;
                    out.height = in.window.data2;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    // What the window showed is gone: the next present hands over all of it.
                    presenter_.windowLost();
                    out.kind = EventKind::Expose;
                    break;
                default: return;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = in.type == SDL_KEYDOWN;
            const SDL_Keysym& keysym = in.key.keysym;
            // Alt+Enter is the window's own: full screen and back. The game never sees it.
            if (keysym.scancode == SDL_SCANCODE_RETURN ||
                keysym.scancode == SDL_SCANCODE_KP_ENTER) {
                if (down && (keysym.mod & KMOD_ALT)) {
                    if (!in.key.repeat) toggleFullScreen();
                    swallowReturnUp_ = true;
                    return;
                }
                if (!down && swallowReturnUp_) {
                    swallowReturnUp_ = false;
                    return;
                }
            }
            out.key = gameKeyOf(keysym.scancode);
            if (out.key == 0) return;
            out.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
            out.repeat = in.key.repeat != 0;
            out.system = down && (keysym.mod & KMOD_ALT);
            // What the player's layout prints on the key (SDL's key codes are the unshifted
            // characters of the layout).
            if (down && keysym.sym >= 0x20 && keysym.sym < 0x7F)
                out.typed = static_cast<char>(keysym.sym);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: lost_ = true; return;
        default:
            if (pads_.translate(in, pending_)) return;
            if (sequencer_.takeLoadEvent(in)) return;
            if (!sequencer_.takeEndEvent(in)) return;
            out.kind = EventKind::TuneEnded;
            break;
    }
    pending_.push_back(out);
}

bool SdlWindow::pollEvent(Event& event) {
    // The display gone: the game ends as when its window is closed (the name being typed
    // and the table saved), once, and asks nothing more of the dead connection.
    if (x11DisplayLost()) {
        if (displayLostTold_) return false;
        displayLostTold_ = true;
        std::fprintf(stderr, "daubrix: the connection to the display was lost; ending the game\n");
        std::fflush(stderr);
        event = Event();
        event.kind = EventKind::Close;
        return true;
    }
    SDL_Event in;
    while (pending_.empty() && SDL_PollEvent(&in)) translate(in);
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlWindow::waitEvent(int64_t timeoutUs) {
    // The end of a tune is an event too, so it wakes this wait.
    if (timeoutUs == 0 || !pending_.empty() || x11DisplayLost()) return;
    if (timeoutUs < 0) {
        SDL_WaitEvent(nullptr);
        return;
    }
    // SDL's wait counts whole milliseconds and may end up to one early; what remains under
    // a millisecond is slept off exactly, so the frame starts when it is due.
    if (timeoutUs >= 1000) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutUs / 1000));
        return;
    }
    struct timespec rest = {0, static_cast<long>(timeoutUs) * 1000};
    nanosleep(&rest, nullptr);
}

void SdlWindow::showMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    if (video_ && !x11DisplayLost())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "",
                                 text ? text : "", nullptr);
}

}  // namespace platform

/*
 * Answers questions about an SDL window by calling Xlib through function pointers looked up at run
 * time. The window queries first check the pointers they need, then get the display and window id
 * from x11Info, and return their negative answer if either step fails. Loss of the display travels
 * the other way: x11WatchDisplayLoss installs two handlers, which set one shared flag that
 * x11DisplayLost reads. Builds without SDL's X11 driver get stubs with the same negative answers.
 * The GPU device check at the end needs no X11 and is built either way.
 */
#include "platform/sdl/sdl_x11.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Each pointer stays null when its symbol is not found, so callers test the ones they use. The
// types must match Xlib's own prototypes, since the casts from dlsym check nothing.
struct Xlib {
    using GetGeometry = Status (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*,
                                   unsigned*, unsigned*);
    using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetSelectionOwner = ::Window (*)(Display*, Atom);
    using Utf8TextListToTextProperty = int (*)(Display*, char**, int, XICCEncodingStyle,
                                               XTextProperty*);
    using SetWMName = void (*)(Display*, ::Window, XTextProperty*);
    using Free = int (*)(void*);
    using Flush = int (*)(Display*);
    GetGeometry getGeometry = nullptr;
    QueryExtension queryExtension = nullptr;
    InternAtom internAtom = nullptr;
    GetSelectionOwner getSelectionOwner = nullptr;
    Utf8TextListToTextProperty utf8TextListToTextProperty = nullptr;
    SetWMName setWMName = nullptr;
    Free free = nullptr;
    Flush flush = nullptr;
};

// SDL opened libX11 already when its video driver is x11; this only finds it.
const Xlib& xlib() {
    // Runs once, on the first call, and keeps its result for the life of the process. If libX11 is
    // not loaded by then, every pointer stays null even if it is loaded later. The handle is never
    // closed, which keeps the pointers valid.
    static const Xlib x = [] {
        Xlib found;
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!library) return found;
        found.getGeometry = reinterpret_cast<Xlib::GetGeometry>(dlsym(library, "XGetGeometry"));
        found.queryExtension =
            reinterpret_cast<Xlib::QueryExtension>(dlsym(library, "XQueryExtension"));
        found.internAtom = reinterpret_cast<Xlib::InternAtom>(dlsym(library, "XInternAtom"));
        found.getSelectionOwner =
            reinterpret_cast<Xlib::GetSelectionOwner>(dlsym(library, "XGetSelectionOwner"));
        found.utf8TextListToTextProperty = reinterpret_cast<Xlib::Utf8TextListToTextProperty>(
            dlsym(library, "Xutf8TextListToTextProperty"));
        found.setWMName = reinterpret_cast<Xlib::SetWMName>(dlsym(library, "XSetWMName"));
        found.free = reinterpret_cast<Xlib::Free>(dlsym(library, "XFree"));
        found.flush = reinterpret_cast<Xlib::Flush>(dlsym(library, "XFlush"));
        return found;
    }();
    return x;
}

// SDL reads info.version to learn which layout the caller was built with, so it must be filled in
// before the query. The subsystem is tested before info.x11 is touched, because that is one member
// of a union.
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    if (!window) return false;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
           info.info.x11.display;
}

}  // namespace

// On false, width and height are left as they were. The size excludes the window's border, which X
// reports separately.
bool x11WindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    if (!xlib().getGeometry || !x11Info(window, info)) return false;
    ::Window root;
    int x, y;
    unsigned w, h, border, depth;
    if (!xlib().getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h,
                            &border, &depth))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int x11WindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!xlib().internAtom || !xlib().getSelectionOwner || !x11Info(window, info)) return -1;
    Display* display = info.info.x11.display;
    ::Window root;
    int x, y;
    unsigned w, h, border, depth;
    // Stays 0 when the geometry cannot be had or no root matches.
    int screen = 0;
    // The screen the window is on: the one whose root is the window's root.
    if (xlib().getGeometry &&
        xlib().getGeometry(display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) {
        for (int i = 0; i < ScreenCount(display); ++i)
            if (RootWindow(display, i) == root) screen = i;
    }
    // Each X screen has its own selection: screen 1 gives "WM_S1".
    const std::string name = "WM_S" + std::to_string(screen);
    // False lets the server create the atom if it is missing, so a name nobody has used still
    // gives a valid atom, and the missing owner then gives 0.
    const Atom selection = xlib().internAtom(display, name.c_str(), False);
    return selection != None && xlib().getSelectionOwner(display, selection) != None ? 1 : 0;
}

void x11SetPlainName(SDL_Window* window, const char* utf8) {
    const Xlib& x = xlib();
    SDL_SysWMinfo info;
    if (!x.utf8TextListToTextProperty || !x.setWMName || !x.free || !x11Info(window, info)) return;
    char* list[] = {const_cast<char*>(utf8)};
    // Xlib allocates property.value, so it is released with XFree once the name is set. Only a
    // negative result is a failure; a positive one counts characters that could not be converted,
    // and the property is still filled in.
    XTextProperty property;
    // The ICC's standard style: STRING when the text is Latin-1, else COMPOUND_TEXT.
    if (x.utf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &property) <
        0)
        return;
    x.setWMName(info.info.x11.display, info.info.x11.window, &property);
    x.free(property.value);
    // Xlib buffers requests; without the flush the new name could wait there until later traffic
    // sends it.
    if (x.flush) x.flush(info.info.x11.display);
}

bool x11DirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!xlib().queryExtension || !x11Info(window, info)) return false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        // Xlib writes to all three, so they must be passed, but only the yes or no counts here.
        int opcode, event, error;
        if (xlib().queryExtension(info.info.x11.display, name, &opcode, &event, &error))
            return true;
    }
    return false;
}
namespace {

// Goes from false to true once and is never reset.
std::atomic<bool> displayLost{false};

// Called by Xlib in place of ending the process when the connection to the X server breaks.
// Returning lets the game end the way it always does; every later Xlib call on that display
// returns at once.
void displayGone(Display*, void*) { displayLost = true; }

// Xlib's own handler would print its own "fatal IO error" lines; the game says it once.
int ioErrorQuiet(Display*) {
    displayLost = true;
    return 0;
}

}  // namespace

bool x11WatchDisplayLoss(SDL_Window* window) {
    using ExitHandler = void (*)(Display*, void*);
    using SetExitHandler = void (*)(Display*, ExitHandler, void*);
    using IOErrorHandler = int (*)(Display*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) return false;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return false;
    // Xlib 1.7 and later: without this the process simply ends, whatever it was doing.
    auto setExit = reinterpret_cast<SetExitHandler>(dlsym(library, "XSetIOErrorExitHandler"));
    auto setIOError = reinterpret_cast<SetIOErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
    // Tested before either handler is installed: with the quiet handler alone, Xlib would still
    // end the process, but without its message.
    if (!setExit) return false;
    // This handler belongs to the one display, while the one set next serves the whole process.
    setExit(info.info.x11.display, displayGone, nullptr);
    if (setIOError) setIOError(ioErrorQuiet);
    return true;
}

bool x11DisplayLost() { return displayLost; }
#else
bool x11WatchDisplayLoss(SDL_Window*) { return false; }
bool x11DisplayLost() { return false; }
bool x11WindowSize(SDL_Window*, int&, int&) { return false; }
void x11SetPlainName(SDL_Window*, const char*) {}
int x11WindowManager(SDL_Window*) { return -1; }
bool x11DirectRendering(SDL_Window*) { return false; }
#endif

bool gpuDeviceAvailable() {
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        // Compares the first seven characters, so "renderD128" passes and "card0" is skipped.
        if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
        if (access((std::string("/dev/dri/") + entry->d_name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace platform

/* Preloaded into the real game by the pads end-to-end test: plugs SDL virtual pads into the
 * game's own process and works them by a script, frame by frame, so the real controller
 * path (SDL's mapping, the backend, the game) is driven as real pads would drive it.
 *
 * $VIRTUAL_PADS_SCRIPT names the script, one action a line, F being the frame (the game's
 * presents counted from its first picture) before which it happens:
 *   F plug N            pad N (1 to 8) is plugged in: a game controller
 *   F unplug N
 *   F button N NAME 0|1 a controller button: a b x y back start up down left right
 *   F axis N x|y VALUE  the left stick, -32768 to 32767
 */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_ACTIONS 4096
#define MAX_PADS 8

struct action {
    long frame;
    char what[8];
    int pad;
    char name[8];
    int value;
};

static struct action actions[MAX_ACTIONS];
static int count, next, loaded;
static long frames;
static SDL_Joystick* pads[MAX_PADS + 1];

static void load(void) {
    loaded = 1;
    const char* path = getenv("VIRTUAL_PADS_SCRIPT");
    FILE* f = path ? fopen(path, "r") : NULL;
    if (!f) return;
    char line[256];
    while (count < MAX_ACTIONS && fgets(line, sizeof line, f)) {
        struct action* a = &actions[count];
        memset(a, 0, sizeof *a);
        char third[16] = "";
        int n = sscanf(line, "%ld %7s %d %15s %d", &a->frame, a->what, &a->pad, third, &a->value);
        if (n < 3 || a->pad < 1 || a->pad > MAX_PADS) continue;
        if (!strcmp(a->what, "axis") && n == 5) snprintf(a->name, sizeof a->name, "%s", third);
        if (!strcmp(a->what, "button") && n == 5) snprintf(a->name, sizeof a->name, "%s", third);
        ++count;
    }
    fclose(f);
}

static int buttonOf(const char* name) {
    static const struct {
        const char* name;
        int button;
    } buttons[] = {{"a", SDL_CONTROLLER_BUTTON_A},
                   {"b", SDL_CONTROLLER_BUTTON_B},
                   {"x", SDL_CONTROLLER_BUTTON_X},
                   {"y", SDL_CONTROLLER_BUTTON_Y},
                   {"back", SDL_CONTROLLER_BUTTON_BACK},
                   {"start", SDL_CONTROLLER_BUTTON_START},
                   {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
                   {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                   {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                   {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i)
        if (!strcmp(name, buttons[i].name)) return buttons[i].button;
    return -1;
}

static void plug(int pad) {
    if (pads[pad]) return;
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "virtual pad";
    int index = SDL_JoystickAttachVirtualEx(&d);
    if (index >= 0) pads[pad] = SDL_JoystickOpen(index);
    fprintf(stderr, "virtual pads: pad %d plugged in at frame %ld (%s)\n", pad, frames,
            index >= 0 ? "ok" : SDL_GetError());
}

static void unplug(int pad) {
    if (!pads[pad]) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(pads[pad]);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(pads[pad]);
    pads[pad] = NULL;
    fprintf(stderr, "virtual pads: pad %d pulled out at frame %ld\n", pad, frames);
}

/* A frame has been drawn: what is due before the next one happens now. */
static void frameDone(void) {
    if (!loaded) load();
    ++frames;
    while (next < count && actions[next].frame <= frames + 1) {
        struct action* a = &actions[next++];
        if (!strcmp(a->what, "plug"))
            plug(a->pad);
        else if (!strcmp(a->what, "unplug"))
            unplug(a->pad);
        else if (!pads[a->pad])
            continue;
        else if (!strcmp(a->what, "button") && buttonOf(a->name) >= 0)
            SDL_JoystickSetVirtualButton(pads[a->pad], buttonOf(a->name), a->value ? 1 : 0);
        else if (!strcmp(a->what, "axis"))
            SDL_JoystickSetVirtualAxis(
                pads[a->pad],
                !strcmp(a->name, "y") ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX,
                (Sint16)a->value);
    }
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    frameDone();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int r = real(window);
    frameDone();
    return r;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
    static int (*real)(SDL_Window*, const SDL_Rect*, int);
    if (!real)
        real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT,
                                                                 "SDL_UpdateWindowSurfaceRects");
    int r = real(window, rects, n);
    frameDone();
    return r;
}

/* Preloaded into the real game: notes the moment of every present (the renderer's or the
 * window surface's) and writes the intervals to $PRESENT_TIMES_FILE at exit, one per line
 * in milliseconds. Built and used by tools/measure/frame_pacing.sh. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MAX_TIMES 200000
static double times[MAX_TIMES];
static int count;

static void note(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (count < MAX_TIMES) times[count++] = t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    note();
    real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    note();
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
    static int (*real)(void*, const void*, int);
    if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    note();
    return real(window, rects, n);
}

__attribute__((destructor)) static void dump(void) {
    const char* path = getenv("PRESENT_TIMES_FILE");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (int i = 1; i < count; ++i) fprintf(f, "%.4f\n", times[i] - times[i - 1]);
    fclose(f);
}

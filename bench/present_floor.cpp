// The least a program can do to show a 640x480 picture at 25 frames a second on SDL, the
// floor the real game's CPU share, memory and start-up are measured against
// (tools/measure/xvfb_figures.sh runs both side by side).
//   present_floor renderer   a streaming texture through SDL's renderer, set up as the game
//                            sets it up (logical size, sharp pixels, vsync asked for)
//   present_floor surface    a 32-bit picture put into SDL's window surface with
//                            SDL_BlitScaled, no OpenGL under it
// The window covers the screen as the game's does. It runs until it is closed or killed.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const bool surfacePath = argc > 1 && std::strcmp(argv[1], "surface") == 0;
    if (argc < 2 || (!surfacePath && std::strcmp(argv[1], "renderer") != 0)) {
        std::fprintf(stderr, "usage: present_floor renderer|surface\n");
        return 2;
    }
    if (surfacePath) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = 640, desktop.h = 480;
    SDL_Window* window =
        SDL_CreateWindow("Daubrix floor", 0, 0, desktop.w, desktop.h, SDL_WINDOW_BORDERLESS);
    if (!window) return 1;
    const int frameW = 640, frameH = 480;
    std::vector<uint32_t> pixels(static_cast<size_t>(frameW) * frameH);
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* picture = nullptr;
    if (!surfacePath) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) return 1;
        SDL_RenderSetLogicalSize(renderer, frameW, frameH);
        texture = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                    SDL_TEXTUREACCESS_STREAMING, frameW, frameH);
        if (!texture) return 1;
    } else {
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (!screen) return 1;
        picture = SDL_CreateRGBSurfaceWithFormat(0, frameW, frameH, 32, screen->format->format);
        if (!picture) return 1;
    }
    Uint32 next = SDL_GetTicks();
    for (unsigned frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        // A picture that changes every frame, as the game's does.
        const uint32_t colour = 0xFF000000u | (frame * 0x00010203u);
        if (renderer) {
            void* to;
            int pitch;
            if (SDL_LockTexture(texture, nullptr, &to, &pitch) == 0) {
                for (int y = 0; y < frameH; ++y)
                    std::memcpy(static_cast<uint8_t*>(to) + static_cast<size_t>(y) * pitch,
                                pixels.data() + static_cast<size_t>(y) * frameW, frameW * 4);
                static_cast<uint32_t*>(to)[frame % frameW] = colour;
                SDL_UnlockTexture(texture);
            }
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        } else {
            SDL_Surface* screen = SDL_GetWindowSurface(window);
            static_cast<uint32_t*>(picture->pixels)[frame % frameW] = colour;
            // The largest 4:3 picture that fits, centred.
            SDL_Rect to;
            if (screen->w * frameH <= screen->h * frameW) {
                to.w = screen->w;
                to.h = screen->w * frameH / frameW;
            } else {
                to.h = screen->h;
                to.w = screen->h * frameW / frameH;
            }
            to.x = (screen->w - to.w) / 2;
            to.y = (screen->h - to.h) / 2;
            SDL_BlitScaled(picture, nullptr, screen, &to);
            SDL_UpdateWindowSurface(window);
        }
        next += 40;
        const Uint32 now = SDL_GetTicks();
        if (static_cast<int32_t>(next - now) > 0)
            SDL_Delay(next - now);
        else
            next = now;
    }
}

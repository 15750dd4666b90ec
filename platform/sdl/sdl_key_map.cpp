/*
 * Turns an SDL scancode into the game's key number through a switch generated from the
 * DAUBRIX_KEYS table.
 */
#include "platform/sdl/sdl_key_map.h"

#include "platform/key_codes.h"

namespace platform {

int gameKeyOf(SDL_Scancode scancode) {
    switch (scancode) {
#define DAUBRIX_SDL_KEY(name, code, sdl, browser, settings, script) \
    case SDL_SCANCODE_##sdl: return key::name;
        DAUBRIX_KEYS(DAUBRIX_SDL_KEY)
#undef DAUBRIX_SDL_KEY
        default: return 0;
    }
}

}  // namespace platform

#pragma once
// SDL's scancodes (positions on the keyboard) to the game's key numbering.
#include <SDL.h>

namespace platform {
// 0 for a key the game has no number for.
int gameKeyOf(SDL_Scancode scancode);
}  // namespace platform

#pragma once
// The game's key numbering: the classic PC keyboard scan codes (extended keys above 128).
// Both backends translate their keys into these numbers; the game indexes its 256-byte
// keyboard state by them. platform/key_list.h gives each its names.
#include "platform/key_list.h"

namespace platform {
namespace key {
enum : int {
#define DAUBRIX_KEY_CODE(name, code, sdl, browser, settings, script) name = code,
    DAUBRIX_KEYS(DAUBRIX_KEY_CODE)
#undef DAUBRIX_KEY_CODE
};
}  // namespace key
}  // namespace platform

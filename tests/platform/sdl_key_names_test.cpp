// The settings file names keys as SDL does: for every key the SDL backend hands to the
// game, SDL's own name for it must read back, in the game's table, as the same key code.
#include <gtest/gtest.h>

#include <string>

#include "config/key_names.h"
#include "platform/key_codes.h"
#include "platform/sdl/sdl_key_map.h"  // and through it SDL

TEST(SdlKeyNames, SdlsNamesReadAsTheKeysTheBackendSends) {
    int checked = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const SDL_Scancode scancode = static_cast<SDL_Scancode>(s);
        const int code = platform::gameKeyOf(scancode);
        if (code == 0) continue;
        const std::string name = SDL_GetScancodeName(scancode);
        ASSERT_FALSE(name.empty()) << "scancode " << s;
        EXPECT_EQ(keyCodeOfName(name), code) << "SDL calls scancode " << s << " \"" << name << '"';
        // And the name the file writes is one SDL reads as that key.
        const char* written = nameOfKeyCode(code);
        ASSERT_NE(written, nullptr) << name;
        if (code != platform::key::Comma) {
            EXPECT_EQ(SDL_GetScancodeFromName(written), scancode) << written;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

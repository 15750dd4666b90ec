/*
 * Turns one SDL scancode into one game key code: a table serves the letters, offsets serve the
 * digits 1 to 9 and F1 to F10, and a switch serves the rest. Scancodes name places on the keyboard
 * and not printed characters, so the player's keyboard layout does not change the result. The
 * function keeps no state between calls, and the 0 it gives for an unmapped key is a code that
 * SdlKeyboard::keyChanged ignores.
 */
#include "platform/sdl/sdl_key_map.h"

#include "platform/key_codes.h"

namespace platform {

int gameKeyOf(SDL_Scancode scancode) {
    // Letters and digits come in SDL's alphabetical order; the classic numbering follows
    // the rows of the keyboard.
    static const int letters[26] = {
        key::A, key::B, key::C, key::D, key::E, key::F, key::G, key::H, key::I,
        key::J, key::K, key::L, key::M, key::N, key::O, key::P, key::Q, key::R,
        key::S, key::T, key::U, key::V, key::W, key::X, key::Y, key::Z,
    };
    // The index is the distance from A, so C, two places on, gives letters[2]. The table must keep
    // its 26 entries in alphabetical order to match SDL's run of letters.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return letters[scancode - SDL_SCANCODE_A];
    // SDL numbers 1 to 9 in a row and puts 0 after 9. The offset needs the game's codes for 1 to 9
    // to be consecutive too: 5 gives Digit1 + 4. Zero is left to the switch, so nothing is assumed
    // about where Digit0 lies.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return key::Digit1 + (scancode - SDL_SCANCODE_1);
    // The same offset again: F3 gives F1 + 2. F11 and F12 follow F10 in SDL's numbering but are
    // named in the switch, so the game's codes for them need not follow on from F10.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return key::F1 + (scancode - SDL_SCANCODE_F1);
    // Paired one by one, so these keys need no common order in the two numberings.
    switch (scancode) {
        case SDL_SCANCODE_0:
            return key::Digit0;
        case SDL_SCANCODE_ESCAPE:
            return key::Escape;
        case SDL_SCANCODE_MINUS:
            return key::Minus;
        case SDL_SCANCODE_EQUALS:
            return key::Equals;
        case SDL_SCANCODE_BACKSPACE:
            return key::Backspace;
        case SDL_SCANCODE_TAB:
            return key::Tab;
        case SDL_SCANCODE_LEFTBRACKET:
            return key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return key::RightBracket;
        // The main Return key; the keypad's Enter has a scancode and a case of its own.
        case SDL_SCANCODE_RETURN:
            return key::Return;
        case SDL_SCANCODE_LCTRL:
            return key::LeftControl;
        case SDL_SCANCODE_SEMICOLON:
            return key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return key::Apostrophe;
        case SDL_SCANCODE_GRAVE:
            return key::Grave;
        case SDL_SCANCODE_LSHIFT:
            return key::LeftShift;
        case SDL_SCANCODE_BACKSLASH:
            return key::Backslash;
        case SDL_SCANCODE_COMMA:
            return key::Comma;
        case SDL_SCANCODE_PERIOD:
            return key::Period;
        case SDL_SCANCODE_SLASH:
            return key::Slash;
        case SDL_SCANCODE_RSHIFT:
            return key::RightShift;
        case SDL_SCANCODE_KP_MULTIPLY:
            return key::Multiply;
        case SDL_SCANCODE_LALT:
            return key::LeftAlt;
        case SDL_SCANCODE_SPACE:
            return key::Space;
        case SDL_SCANCODE_CAPSLOCK:
            return key::CapsLock;
        // SDL gives Num Lock and the Clear key of a Mac keypad this one scancode.
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return key::NumLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return key::ScrollLock;
        // The keypad keys give the same codes whether Num Lock is on or off, because the scancode
        // does not change with it. Home, the arrows and their neighbours have separate scancodes,
        // handled further down.
        case SDL_SCANCODE_KP_7:
            return key::Numpad7;
        case SDL_SCANCODE_KP_8:
            return key::Numpad8;
        case SDL_SCANCODE_KP_9:
            return key::Numpad9;
        case SDL_SCANCODE_KP_MINUS:
            return key::Subtract;
        case SDL_SCANCODE_KP_4:
            return key::Numpad4;
        case SDL_SCANCODE_KP_5:
            return key::Numpad5;
        case SDL_SCANCODE_KP_6:
            return key::Numpad6;
        case SDL_SCANCODE_KP_PLUS:
            return key::Add;
        case SDL_SCANCODE_KP_1:
            return key::Numpad1;
        case SDL_SCANCODE_KP_2:
            return key::Numpad2;
        case SDL_SCANCODE_KP_3:
            return key::Numpad3;
        case SDL_SCANCODE_KP_0:
            return key::Numpad0;
        case SDL_SCANCODE_KP_PERIOD:
            return key::Decimal;
        case SDL_SCANCODE_F11:
            return key::F11;
        case SDL_SCANCODE_F12:
            return key::F12;
        case SDL_SCANCODE_KP_ENTER:
            return key::NumpadEnter;
        case SDL_SCANCODE_RCTRL:
            return key::RightControl;
        case SDL_SCANCODE_KP_DIVIDE:
            return key::Divide;
        case SDL_SCANCODE_RALT:
            return key::RightAlt;
        case SDL_SCANCODE_HOME:
            return key::Home;
        case SDL_SCANCODE_UP:
            return key::Up;
        case SDL_SCANCODE_PAGEUP:
            return key::PageUp;
        case SDL_SCANCODE_LEFT:
            return key::Left;
        case SDL_SCANCODE_RIGHT:
            return key::Right;
        case SDL_SCANCODE_END:
            return key::End;
        case SDL_SCANCODE_DOWN:
            return key::Down;
        case SDL_SCANCODE_PAGEDOWN:
            return key::PageDown;
        case SDL_SCANCODE_INSERT:
            return key::Insert;
        case SDL_SCANCODE_DELETE:
            return key::Delete;
        // Print Screen and Pause, among others, end here.
        default:
            return 0;
    }
}

}  // namespace platform

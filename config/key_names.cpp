/*
 * Translates between key names and the game's key codes by searching one table in both directions.
 * Names match whatever the case of their ASCII letters, while the way back gives the table's own
 * spelling, so a name read from the settings is written in one standard form. Both searches stop
 * at the first match, so a code or name entered twice would use its earlier row.
 */
#include "config/key_names.h"

#include "platform/key_codes.h"

namespace {

// A code of 0 must not appear in the table, because keyCodeOfName returns 0 for an unknown name.
struct KeyName {
    int code;
    const char* name;
};

namespace k = platform::key;

// Every key the game numbers, under SDL's name for it.
const KeyName Names[] = {
    {k::Escape, "Escape"},
    {k::Digit1, "1"},
    {k::Digit2, "2"},
    {k::Digit3, "3"},
    {k::Digit4, "4"},
    {k::Digit5, "5"},
    {k::Digit6, "6"},
    {k::Digit7, "7"},
    {k::Digit8, "8"},
    {k::Digit9, "9"},
    {k::Digit0, "0"},
    {k::Minus, "-"},
    {k::Equals, "="},
    {k::Backspace, "Backspace"},
    {k::Tab, "Tab"},
    {k::Q, "Q"},
    {k::W, "W"},
    {k::E, "E"},
    {k::R, "R"},
    {k::T, "T"},
    {k::Y, "Y"},
    {k::U, "U"},
    {k::I, "I"},
    {k::O, "O"},
    {k::P, "P"},
    {k::LeftBracket, "["},
    {k::RightBracket, "]"},
    {k::Return, "Return"},
    {k::LeftControl, "Left Ctrl"},
    {k::A, "A"},
    {k::S, "S"},
    {k::D, "D"},
    {k::F, "F"},
    {k::G, "G"},
    {k::H, "H"},
    {k::J, "J"},
    {k::K, "K"},
    {k::L, "L"},
    {k::Semicolon, ";"},
    {k::Apostrophe, "'"},
    {k::Grave, "`"},
    {k::LeftShift, "Left Shift"},
    {k::Backslash, "\\"},
    {k::Z, "Z"},
    {k::X, "X"},
    {k::C, "C"},
    {k::V, "V"},
    {k::B, "B"},
    {k::N, "N"},
    {k::M, "M"},
    {k::Comma, "Comma"},
    {k::Period, "."},
    {k::Slash, "/"},
    {k::RightShift, "Right Shift"},
    {k::Multiply, "Keypad *"},
    {k::LeftAlt, "Left Alt"},
    {k::Space, "Space"},
    {k::CapsLock, "CapsLock"},
    {k::F1, "F1"},
    {k::F2, "F2"},
    {k::F3, "F3"},
    {k::F4, "F4"},
    {k::F5, "F5"},
    {k::F6, "F6"},
    {k::F7, "F7"},
    {k::F8, "F8"},
    {k::F9, "F9"},
    {k::F10, "F10"},
    {k::NumLock, "Numlock"},
    {k::ScrollLock, "ScrollLock"},
    {k::Numpad7, "Keypad 7"},
    {k::Numpad8, "Keypad 8"},
    {k::Numpad9, "Keypad 9"},
    {k::Subtract, "Keypad -"},
    {k::Numpad4, "Keypad 4"},
    {k::Numpad5, "Keypad 5"},
    {k::Numpad6, "Keypad 6"},
    {k::Add, "Keypad +"},
    {k::Numpad1, "Keypad 1"},
    {k::Numpad2, "Keypad 2"},
    {k::Numpad3, "Keypad 3"},
    {k::Numpad0, "Keypad 0"},
    {k::Decimal, "Keypad ."},
    {k::F11, "F11"},
    {k::F12, "F12"},
    {k::NumpadEnter, "Keypad Enter"},
    {k::RightControl, "Right Ctrl"},
    {k::Divide, "Keypad /"},
    {k::RightAlt, "Right Alt"},
    {k::Home, "Home"},
    {k::Up, "Up"},
    {k::PageUp, "PageUp"},
    {k::Left, "Left"},
    {k::Right, "Right"},
    {k::End, "End"},
    {k::Down, "Down"},
    {k::PageDown, "PageDown"},
    {k::Insert, "Insert"},
    {k::Delete, "Delete"},
};

// Compares letter by letter in upper case, so "keypad 4" equals "Keypad 4". Blanks count:
// "Keypad4" is a different name.
bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    // Both must end together. "F1" against "F10" leaves the loop after two equal characters, but
    // the table's name still has its "0", so they differ.
    return i == a.size() && !b[i];
}

}  // namespace

int keyCodeOfName(const std::string& name) {
    // The table holds only "Comma", the form that can stand in a list, so the bare character needs
    // its own test.
    if (name == ",") return platform::key::Comma;  // SDL's own name for it
    for (const KeyName& key : Names)
        if (sameName(name, key.name)) return key.code;
    return 0;
}

// The pointer is to a string literal in the table, so it stays valid and the caller must not free
// it. Callers have to test for null before building a string from it.
const char* nameOfKeyCode(int code) {
    for (const KeyName& key : Names)
        if (key.code == code) return key.name;
    return nullptr;
}

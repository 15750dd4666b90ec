#pragma once
// Keys by name, for the settings file: the names SDL gives the keys by their place on the
// keyboard ("Z", "Keypad 4", "Left", "Right Ctrl"), which are the labels of a US keyboard.
// Names compare without regard to case. The comma key may also be written "Comma", so that
// it can stand in a list of keys separated by commas.
#include <string>
#include <string_view>

// The game key code of a name, 0 when the name is not a key the game knows.
int keyCodeOfName(std::string_view name);
// The name written for a key code ("Comma" for the comma key); null for a code without one.
const char* nameOfKeyCode(int code);

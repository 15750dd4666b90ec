#pragma once
// The game's key numbering: the classic PC keyboard scan codes (extended keys above 128).
// Both backends translate their keys into these numbers; the game indexes its 256-byte
// keyboard state by them.
namespace platform {
namespace key {
enum : int {
    Escape = 1,
    Digit1 = 2, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0 = 11,
    Minus = 12, Equals = 13, Backspace = 14, Tab = 15,
    Q = 16, W, E, R, T, Y, U, I, O, P = 25,
    LeftBracket = 26, RightBracket = 27, Return = 28, LeftControl = 29,
    A = 30, S, D, F, G, H, J, K, L = 38,
    Semicolon = 39, Apostrophe = 40, Grave = 41, LeftShift = 42, Backslash = 43,
    Z = 44, X, C, V, B, N, M = 50,
    Comma = 51, Period = 52, Slash = 53, RightShift = 54, Multiply = 55, LeftAlt = 56, Space = 57,
    CapsLock = 58, F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 68,
    NumLock = 69, ScrollLock = 70,
    Numpad7 = 71, Numpad8 = 72, Numpad9 = 73, Subtract = 74, Numpad4 = 75, Numpad5 = 76,
    Numpad6 = 77, Add = 78, Numpad1 = 79, Numpad2 = 80, Numpad3 = 81, Numpad0 = 82, Decimal = 83,
    F11 = 87, F12 = 88,
    NumpadEnter = 156, RightControl = 157, Divide = 181, RightAlt = 184,
    Home = 199, Up = 200, PageUp = 201, Left = 203, Right = 205, End = 207, Down = 208,
    PageDown = 209, Insert = 210, Delete = 211,
};
}  // namespace key
}  // namespace platform

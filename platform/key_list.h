#pragma once
// Every key the game numbers, once: the game's key code (the classic PC keyboard scan
// codes, extended keys above 128), SDL's scancode (SDL_SCANCODE_ and this), the browser's
// KeyboardEvent.code, the settings file's name (SDL's name for the key) and the headless
// game's script name ("" where a script names the key by its single character or not at
// all). The key codes, the SDL backend's map, the settings names and the script names are
// made from this list; a test holds the browser page's own table against it.
//
//   ENTRY(name, code, sdlScancode, browserCode, settingsName, scriptName)
// clang-format off
#define DAUBRIX_KEYS(ENTRY) \
    ENTRY(Escape, 1, ESCAPE, Escape, "Escape", "ESCAPE") \
    ENTRY(Digit1, 2, 1, Digit1, "1", "") \
    ENTRY(Digit2, 3, 2, Digit2, "2", "") \
    ENTRY(Digit3, 4, 3, Digit3, "3", "") \
    ENTRY(Digit4, 5, 4, Digit4, "4", "") \
    ENTRY(Digit5, 6, 5, Digit5, "5", "") \
    ENTRY(Digit6, 7, 6, Digit6, "6", "") \
    ENTRY(Digit7, 8, 7, Digit7, "7", "") \
    ENTRY(Digit8, 9, 8, Digit8, "8", "") \
    ENTRY(Digit9, 10, 9, Digit9, "9", "") \
    ENTRY(Digit0, 11, 0, Digit0, "0", "") \
    ENTRY(Minus, 12, MINUS, Minus, "-", "MINUS") \
    ENTRY(Equals, 13, EQUALS, Equal, "=", "") \
    ENTRY(Backspace, 14, BACKSPACE, Backspace, "Backspace", "BACK") \
    ENTRY(Tab, 15, TAB, Tab, "Tab", "") \
    ENTRY(Q, 16, Q, KeyQ, "Q", "") \
    ENTRY(W, 17, W, KeyW, "W", "") \
    ENTRY(E, 18, E, KeyE, "E", "") \
    ENTRY(R, 19, R, KeyR, "R", "") \
    ENTRY(T, 20, T, KeyT, "T", "") \
    ENTRY(Y, 21, Y, KeyY, "Y", "") \
    ENTRY(U, 22, U, KeyU, "U", "") \
    ENTRY(I, 23, I, KeyI, "I", "") \
    ENTRY(O, 24, O, KeyO, "O", "") \
    ENTRY(P, 25, P, KeyP, "P", "") \
    ENTRY(LeftBracket, 26, LEFTBRACKET, BracketLeft, "[", "") \
    ENTRY(RightBracket, 27, RIGHTBRACKET, BracketRight, "]", "") \
    ENTRY(Return, 28, RETURN, Enter, "Return", "RETURN") \
    ENTRY(LeftControl, 29, LCTRL, ControlLeft, "Left Ctrl", "") \
    ENTRY(A, 30, A, KeyA, "A", "") \
    ENTRY(S, 31, S, KeyS, "S", "") \
    ENTRY(D, 32, D, KeyD, "D", "") \
    ENTRY(F, 33, F, KeyF, "F", "") \
    ENTRY(G, 34, G, KeyG, "G", "") \
    ENTRY(H, 35, H, KeyH, "H", "") \
    ENTRY(J, 36, J, KeyJ, "J", "") \
    ENTRY(K, 37, K, KeyK, "K", "") \
    ENTRY(L, 38, L, KeyL, "L", "") \
    ENTRY(Semicolon, 39, SEMICOLON, Semicolon, ";", "") \
    ENTRY(Apostrophe, 40, APOSTROPHE, Quote, "'", "") \
    ENTRY(Grave, 41, GRAVE, Backquote, "`", "") \
    ENTRY(LeftShift, 42, LSHIFT, ShiftLeft, "Left Shift", "") \
    ENTRY(Backslash, 43, BACKSLASH, Backslash, "\\", "") \
    ENTRY(Z, 44, Z, KeyZ, "Z", "") \
    ENTRY(X, 45, X, KeyX, "X", "") \
    ENTRY(C, 46, C, KeyC, "C", "") \
    ENTRY(V, 47, V, KeyV, "V", "") \
    ENTRY(B, 48, B, KeyB, "B", "") \
    ENTRY(N, 49, N, KeyN, "N", "") \
    ENTRY(M, 50, M, KeyM, "M", "") \
    ENTRY(Comma, 51, COMMA, Comma, "Comma", "") \
    ENTRY(Period, 52, PERIOD, Period, ".", "PERIOD") \
    ENTRY(Slash, 53, SLASH, Slash, "/", "") \
    ENTRY(RightShift, 54, RSHIFT, ShiftRight, "Right Shift", "") \
    ENTRY(Multiply, 55, KP_MULTIPLY, NumpadMultiply, "Keypad *", "") \
    ENTRY(LeftAlt, 56, LALT, AltLeft, "Left Alt", "") \
    ENTRY(Space, 57, SPACE, Space, "Space", "SPACE") \
    ENTRY(CapsLock, 58, CAPSLOCK, CapsLock, "CapsLock", "") \
    ENTRY(F1, 59, F1, F1, "F1", "") \
    ENTRY(F2, 60, F2, F2, "F2", "") \
    ENTRY(F3, 61, F3, F3, "F3", "") \
    ENTRY(F4, 62, F4, F4, "F4", "") \
    ENTRY(F5, 63, F5, F5, "F5", "") \
    ENTRY(F6, 64, F6, F6, "F6", "") \
    ENTRY(F7, 65, F7, F7, "F7", "") \
    ENTRY(F8, 66, F8, F8, "F8", "") \
    ENTRY(F9, 67, F9, F9, "F9", "") \
    ENTRY(F10, 68, F10, F10, "F10", "") \
    ENTRY(NumLock, 69, NUMLOCKCLEAR, NumLock, "Numlock", "") \
    ENTRY(ScrollLock, 70, SCROLLLOCK, ScrollLock, "ScrollLock", "") \
    ENTRY(Numpad7, 71, KP_7, Numpad7, "Keypad 7", "NUMPAD7") \
    ENTRY(Numpad8, 72, KP_8, Numpad8, "Keypad 8", "NUMPAD8") \
    ENTRY(Numpad9, 73, KP_9, Numpad9, "Keypad 9", "NUMPAD9") \
    ENTRY(Subtract, 74, KP_MINUS, NumpadSubtract, "Keypad -", "SUBTRACT") \
    ENTRY(Numpad4, 75, KP_4, Numpad4, "Keypad 4", "NUMPAD4") \
    ENTRY(Numpad5, 76, KP_5, Numpad5, "Keypad 5", "NUMPAD5") \
    ENTRY(Numpad6, 77, KP_6, Numpad6, "Keypad 6", "NUMPAD6") \
    ENTRY(Add, 78, KP_PLUS, NumpadAdd, "Keypad +", "") \
    ENTRY(Numpad1, 79, KP_1, Numpad1, "Keypad 1", "NUMPAD1") \
    ENTRY(Numpad2, 80, KP_2, Numpad2, "Keypad 2", "NUMPAD2") \
    ENTRY(Numpad3, 81, KP_3, Numpad3, "Keypad 3", "NUMPAD3") \
    ENTRY(Numpad0, 82, KP_0, Numpad0, "Keypad 0", "NUMPAD0") \
    ENTRY(Decimal, 83, KP_PERIOD, NumpadDecimal, "Keypad .", "DECIMAL") \
    ENTRY(F11, 87, F11, F11, "F11", "") \
    ENTRY(F12, 88, F12, F12, "F12", "") \
    ENTRY(NumpadEnter, 156, KP_ENTER, NumpadEnter, "Keypad Enter", "NUMPADENTER") \
    ENTRY(RightControl, 157, RCTRL, ControlRight, "Right Ctrl", "") \
    ENTRY(Divide, 181, KP_DIVIDE, NumpadDivide, "Keypad /", "") \
    ENTRY(RightAlt, 184, RALT, AltRight, "Right Alt", "") \
    ENTRY(Home, 199, HOME, Home, "Home", "") \
    ENTRY(Up, 200, UP, ArrowUp, "Up", "UP") \
    ENTRY(PageUp, 201, PAGEUP, PageUp, "PageUp", "") \
    ENTRY(Left, 203, LEFT, ArrowLeft, "Left", "LEFT") \
    ENTRY(Right, 205, RIGHT, ArrowRight, "Right", "RIGHT") \
    ENTRY(End, 207, END, End, "End", "") \
    ENTRY(Down, 208, DOWN, ArrowDown, "Down", "DOWN") \
    ENTRY(PageDown, 209, PAGEDOWN, PageDown, "PageDown", "") \
    ENTRY(Insert, 210, INSERT, Insert, "Insert", "") \
    ENTRY(Delete, 211, DELETE, Delete, "Delete", "")
// clang-format on

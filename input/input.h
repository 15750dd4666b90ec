#pragma once
// One frame's picture of the keyboard and the joystick, read once per frame by pollInput;
// every query of that frame answers from the same two records. The records are read from
// the keyboard and pad models, which the loop feeds with the backend's events (feedInput)
// and closes at the end of every frame (endInputFrame).
#include <cstdint>
#include <memory>

#include "base/game_string.h"
#include "platform/platform.h"

struct InputFrame {
    uint32_t joyX, joyY, joyZ, joyButtons;  // bit 0 = button 1
    uint8_t keys[256];                      // bit 7 set: the key is down
};

char scanCodeToChar(int code);
// The character a key-down types: what the player's layout puts on the key, when it is a
// letter, digit, '-', '.' or blank (letters in capitals); the digit row types its digits
// whatever else is printed on it; without a layout the key's place says it.
char typedCharOf(int code, char layoutChar);

// The game's input: the keyboard and pad models the loop feeds, and the two records of
// this frame and the last that every query of a frame answers from. GameApp owns the one
// Input; scenes reach it through their context.
class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool initInput(platform::Platform& platform);
    bool openJoystick(int number);
    bool openKeyboard();
    void shutdownInput();
    void acquireKeyboard();
    void unacquireKeyboard();
    void pollInput();
    int isKeyDown(int code);
    bool isKeyPressed(int code);
    bool isJoyButtonPressed(int index);
    int joyDirection(int which);  // 32 steps per turn, -1 centred or no joystick
    bool isJoyDirectionEntered(int d);
    int joyHorizontal(int which);
    int arrowHorizontal();
    // Return, keypad Enter, Space, or buttons 1 or 2 (A, B) of any player's pad.
    bool isConfirmPressed();
    // Escape, or the Back button of any player's pad.
    bool isBackPressed();
    void readTypedChars(GameString& text);
    void flushTypedChars();

    // Every player's pad (PLAYER 1's is the joystick above): players 0 to 3. Whether one is
    // plugged in for that player now, whatever this frame read.
    bool isPadAttached(int player);
    // The pad's stick or d-pad this frame, read as PLAYER 1's stick: 0 right, 16 left, -1
    // neither or no pad.
    int padHorizontal(int player);
    // The menus answer every pad: a direction entered this frame (32 steps, as
    // isJoyDirectionEntered), a control (platform::PadControl) newly pressed.
    bool isAnyPadDirectionEntered(int d);
    bool isAnyPadControlPressed(int control);

    // What the backend reported: keys, pads and the focus. Other events are ignored.
    void feedInput(const platform::Event& event);
    // A frame ended: presses latched for it are dropped, read or not.
    void endInputFrame();
    bool isKeyboardAcquired();

private:
    struct State;
    std::unique_ptr<State> s_;
};

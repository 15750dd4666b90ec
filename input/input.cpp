#include "input/input.h"

#include <cstring>

#include "platform/key_codes.h"

namespace {

const int KeyDownBit = 0x80;
const unsigned TypedCharLimit = 10;
const size_t KeyEventCapacity = 160;

// The one picture of the input that every scene shares.
struct InputState {
    platform::Platform* platform = nullptr;
    bool keyboardOpen = false;
    InputFrame current{};
    InputFrame previous{};
    int joystickNumber = -1;
    uint32_t joyLeft = 0, joyRight = 0, joyUp = 0, joyDown = 0;
};

InputState state;

platform::Keyboard* keyboard() {
    return state.keyboardOpen && state.platform ? &state.platform->keyboard() : nullptr;
}

bool hasJoystick() {
    return state.joystickNumber >= 0;
}

int directionOf(const InputFrame& frame) {
    uint32_t x = frame.joyX, y = frame.joyY;
    if (x > state.joyRight) {
        if (y > state.joyDown) return 28;
        if (y < state.joyUp) return 4;
        return 0;
    }
    if (x < state.joyLeft) {
        if (y > state.joyDown) return 20;
        if (y < state.joyUp) return 12;
        return 16;
    }
    if (y > state.joyDown) return 24;
    if (y < state.joyUp) return 8;
    return -1;
}

int horizontalOf(const InputFrame& frame) {
    if (frame.joyX > state.joyRight) return 0;
    if (frame.joyX < state.joyLeft) return 16;
    return -1;
}

const InputFrame& frameOf(int which) {
    return which ? state.current : state.previous;
}

}  // namespace

bool initInput(platform::Platform& platform) {
    state.platform = &platform;
    std::memset(&state.current, 0, sizeof state.current);
    std::memset(&state.previous, 0, sizeof state.previous);
    openJoystick(0);  // the game runs without one
    return openKeyboard();
}

bool openJoystick(int number) {
    state.joystickNumber = -1;
    if (!state.platform || number < 0) return false;
    platform::Joystick& joystick = state.platform->joystick();
    if (joystick.deviceCount() == 0) return false;
    platform::JoystickPosition position;
    if (!joystick.readPositionEx(static_cast<unsigned>(number), position)) return false;
    platform::JoystickCaps caps;
    if (!joystick.capabilities(static_cast<unsigned>(number), caps)) return false;
    // The outer tenth of each axis counts as deflected.
    uint32_t dx = (caps.xMax - caps.xMin) / 10;
    uint32_t dy = (caps.yMax - caps.yMin) / 10;
    state.joyLeft = caps.xMin + dx;
    state.joyRight = caps.xMax - dx;
    state.joyUp = caps.yMin + dy;
    state.joyDown = caps.yMax - dy;
    state.joystickNumber = number;
    return true;
}

bool openKeyboard() {
    state.keyboardOpen = false;
    if (!state.platform) return false;
    platform::Keyboard& device = state.platform->keyboard();
    if (!device.open()) return false;
    state.keyboardOpen = true;
    device.acquire();
    return true;
}

void shutdownInput() {
    if (platform::Keyboard* device = keyboard()) device->close();
    state.keyboardOpen = false;
}

void acquireKeyboard() {
    if (platform::Keyboard* device = keyboard()) device->acquire();
}

void unacquireKeyboard() {
    if (platform::Keyboard* device = keyboard()) device->unacquire();
}

void pollInput() {
    state.previous = state.current;
    std::memset(&state.current, 0, sizeof state.current);
    if (hasJoystick()) {
        platform::JoystickPosition position;
        // A failed read leaves the zeroed record: x = y = 0, no buttons.
        if (state.platform->joystick().readPosition(static_cast<unsigned>(state.joystickNumber),
                                                    position)) {
            state.current.joyX = position.x;
            state.current.joyY = position.y;
            state.current.joyZ = position.z;
            state.current.joyButtons = position.buttons;
        }
    }
    if (platform::Keyboard* device = keyboard()) {
        platform::ReadResult result = device->readState(state.current.keys);
        if (result != platform::ReadResult::Ok) {
            if (result == platform::ReadResult::InputLost ||
                result == platform::ReadResult::NotAcquired)
                device->acquire();
            std::memset(state.current.keys, 0, sizeof state.current.keys);
        }
    }
}

int isKeyDown(int code) {
    if (!keyboard() || code < 0 || code > 255) return 0;
    return state.current.keys[code] & KeyDownBit;
}

bool isKeyPressed(int code) {
    if (!keyboard() || code < 0 || code > 255) return false;
    return !(state.previous.keys[code] & KeyDownBit) && (state.current.keys[code] & KeyDownBit);
}

bool isJoyButtonPressed(int index) {
    if (!hasJoystick() || index < 0 || index > 3) return false;
    uint32_t mask = 1u << index;
    return (state.current.joyButtons & mask) && !(state.previous.joyButtons & mask);
}

int joyDirection(int which) {
    if (!hasJoystick()) return -1;
    return directionOf(frameOf(which));
}

bool isJoyDirectionEntered(int d) {
    if (!hasJoystick()) return false;
    return directionOf(state.previous) != d && directionOf(state.current) == d;
}

int joyHorizontal(int which) {
    if (!hasJoystick()) return -1;
    return horizontalOf(frameOf(which));
}

int arrowHorizontal() {
    if (!keyboard()) return -1;
    bool right = state.current.keys[platform::key::Right] & KeyDownBit;
    bool left = state.current.keys[platform::key::Left] & KeyDownBit;
    if (right && !left) return 0;
    if (left && !right) return 16;
    return -1;
}

bool isConfirmPressed() {
    return isKeyPressed(platform::key::NumpadEnter) || isKeyPressed(platform::key::Return) ||
           isKeyPressed(platform::key::Space) || isJoyButtonPressed(0) || isJoyButtonPressed(1);
}

void readTypedChars(GameString& text) {
    platform::Keyboard* device = keyboard();
    if (!device) return;
    size_t count = 0;
    platform::ReadResult result = device->pendingEvents(count);
    if (result == platform::ReadResult::InputLost) {
        device->acquire();
        return;
    }
    if (result != platform::ReadResult::Ok) return;
    platform::KeyEvent events[KeyEventCapacity];
    if (count > KeyEventCapacity) count = KeyEventCapacity;
    if (device->readEvents(events, count) != platform::ReadResult::Ok) return;
    for (size_t i = 0; i < count && i < KeyEventCapacity; ++i) {
        if (!(events[i].data & KeyDownBit)) continue;
        char c = scanCodeToChar(events[i].code);
        if (c == 0) continue;
        text.append(c);
        if (text.length() >= TypedCharLimit) break;  // the rest of this frame's typing is lost
    }
}

void flushTypedChars() {
    if (!keyboard()) return;
    for (int i = 0; i < 10; ++i) {
        GameString discarded;
        readTypedChars(discarded);
    }
}

char scanCodeToChar(int code) {
    namespace k = platform::key;
    static const char* const topRow = "QWERTYUIOP";
    static const char* const homeRow = "ASDFGHJKL";
    static const char* const bottomRow = "ZXCVBNM";
    if (code >= k::Digit1 && code <= k::Digit9) return static_cast<char>('1' + code - k::Digit1);
    if (code >= k::Q && code <= k::P) return topRow[code - k::Q];
    if (code >= k::A && code <= k::L) return homeRow[code - k::A];
    if (code >= k::Z && code <= k::M) return bottomRow[code - k::Z];
    switch (code) {
        case k::Numpad1:
            return '1';
        case k::Numpad2:
            return '2';
        case k::Numpad3:
            return '3';
        case k::Numpad4:
            return '4';
        case k::Numpad5:
            return '5';
        case k::Numpad6:
            return '6';
        case k::Numpad7:
            return '7';
        case k::Numpad8:
            return '8';
        case k::Numpad9:
            return '9';
        case k::Digit0:
        case k::Numpad0:
            return '0';
        case k::Minus:
        case k::Subtract:
            return '-';
        case k::Backspace:
        case k::Left:
            return 8;
        case k::Return:
        case k::NumpadEnter:
            return 10;
        case k::Period:
        case k::Decimal:
            return '.';
        case k::Space:
            return ' ';
        default:
            return 0;
    }
}

#include "input/input.h"

#include <cstring>

#include "input/keyboard_model.h"
#include "input/pad_model.h"
#include "platform/key_codes.h"

namespace {

const int KeyDownBit = 0x80;
const unsigned TypedCharLimit = 10;
const size_t KeyEventCapacity = KeyboardModel::BufferSize;

// The one picture of the input that every scene shares.
struct InputState {
    platform::Platform* platform = nullptr;
    bool inputOpen = false;
    KeyboardModel keyboard;
    PadModel padModel;
    InputFrame current{};
    InputFrame previous{};
    // Every player's pad this frame and the last; PLAYER 1's is also in the records above.
    PadReading padNow[PadModel::Players], padBefore[PadModel::Players];
    bool padAttached[PadModel::Players] = {}, padAttachedBefore[PadModel::Players] = {};
    uint32_t joyLeft = 0, joyRight = 0, joyUp = 0, joyDown = 0;
};

InputState state;

KeyboardModel* keyboard() { return state.keyboard.isOpen() ? &state.keyboard : nullptr; }

// The joystick is the pad given to PLAYER 1.
bool hasJoystick() { return state.padModel.attached(0); }

int directionOf(uint32_t x, uint32_t y) {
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

int directionOf(const InputFrame& frame) { return directionOf(frame.joyX, frame.joyY); }

int horizontalOf(uint32_t x) {
    if (x > state.joyRight) return 0;
    if (x < state.joyLeft) return 16;
    return -1;
}

bool validPlayer(int player) { return player >= 0 && player < PadModel::Players; }

const InputFrame& frameOf(int which) { return which ? state.current : state.previous; }

}  // namespace

bool initInput(platform::Platform& platform) {
    state.platform = &platform;
    std::memset(&state.current, 0, sizeof state.current);
    std::memset(&state.previous, 0, sizeof state.previous);
    state.padModel.clear();
    state.padModel.setAcquired(true);
    state.inputOpen = platform.openInput();
    openJoystick(0);  // the game runs without one
    return openKeyboard();
}

bool openJoystick(int number) {
    // Every pad reports the same range; the outer tenth of each axis counts as deflected.
    const uint32_t min = 0, max = platform::PadAxisMax;
    uint32_t d = (max - min) / 10;
    state.joyLeft = state.joyUp = min + d;
    state.joyRight = state.joyDown = max - d;
    return state.padModel.attached(number);
}

bool openKeyboard() {
    state.keyboard.close();
    if (!state.platform || !state.inputOpen) return false;
    state.keyboard.open();
    state.keyboard.acquire();
    return true;
}

void shutdownInput() {
    state.keyboard.close();
    state.padModel.clear();
    if (state.platform && state.inputOpen) state.platform->closeInput();
    state.inputOpen = false;
}

// The pads follow the keyboard: released together, taken again together.
void acquireKeyboard() {
    if (KeyboardModel* device = keyboard()) device->acquire();
    state.padModel.setAcquired(true);
}

void unacquireKeyboard() {
    if (KeyboardModel* device = keyboard()) device->unacquire();
    state.padModel.setAcquired(false);
}

void feedInput(const platform::Event& event) {
    using platform::EventKind;
    switch (event.kind) {
        case EventKind::KeyDown:
            if (!event.repeat) state.keyboard.keyChanged(event.key, true, event.typed);
            break;
        case EventKind::KeyUp: state.keyboard.keyChanged(event.key, false, 0); break;
        case EventKind::FocusLost:
            state.keyboard.releaseAll();
            state.padModel.releaseAll();
            break;
        case EventKind::PadAdded: state.padModel.added(event.pad); break;
        case EventKind::PadRemoved: state.padModel.removed(event.pad); break;
        case EventKind::PadButtonDown:
            state.padModel.control(event.pad, event.control, true);
            break;
        case EventKind::PadButtonUp: state.padModel.control(event.pad, event.control, false); break;
        case EventKind::PadAxis: state.padModel.axis(event.pad, event.control, event.value); break;
        default: break;
    }
}

void endInputFrame() {
    state.keyboard.endFrame();
    state.padModel.endFrame();
}

bool isKeyboardAcquired() { return state.keyboard.isAcquired(); }

void pollInput() {
    state.previous = state.current;
    std::memset(&state.current, 0, sizeof state.current);
    for (int p = 0; p < PadModel::Players; ++p) {
        state.padBefore[p] = state.padNow[p];
        state.padAttachedBefore[p] = state.padAttached[p];
        state.padAttached[p] = state.padModel.read(p, state.padNow[p]);
    }
    if (state.padAttached[0]) {
        state.current.joyX = state.padNow[0].x;
        state.current.joyY = state.padNow[0].y;
        // Buttons 1 to 4 are A, B, X and Y.
        state.current.joyButtons = state.padNow[0].buttons & 0xF;
    }
    if (KeyboardModel* device = keyboard()) {
        ReadResult result = device->readState(state.current.keys);
        if (result != ReadResult::Ok) {
            if (result == ReadResult::InputLost || result == ReadResult::NotAcquired)
                acquireKeyboard();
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
    return horizontalOf(frameOf(which).joyX);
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
           isKeyPressed(platform::key::Space) || isJoyButtonPressed(0) || isJoyButtonPressed(1) ||
           isAnyPadControlPressed(platform::PadA) || isAnyPadControlPressed(platform::PadB);
}

bool isBackPressed() {
    return isKeyPressed(platform::key::Escape) || isAnyPadControlPressed(platform::PadBack);
}

bool isPadAttached(int player) { return state.padModel.attached(player); }

int padHorizontal(int player) {
    if (!validPlayer(player) || !state.padAttached[player]) return -1;
    return horizontalOf(state.padNow[player].x);
}

bool isAnyPadDirectionEntered(int d) {
    for (int p = 0; p < PadModel::Players; ++p) {
        if (!state.padAttached[p]) continue;
        const PadReading& now = state.padNow[p];
        const PadReading& before = state.padBefore[p];
        if (directionOf(before.x, before.y) != d && directionOf(now.x, now.y) == d) return true;
    }
    return false;
}

bool isAnyPadControlPressed(int control) {
    if (control < 0 || control >= platform::PadControlCount) return false;
    const uint32_t mask = 1u << control;
    for (int p = 0; p < PadModel::Players; ++p)
        if (state.padAttached[p] && (state.padNow[p].buttons & mask) &&
            !(state.padBefore[p].buttons & mask))
            return true;
    return false;
}

void readTypedChars(GameString& text) {
    KeyboardModel* device = keyboard();
    if (!device) return;
    size_t count = 0;
    ReadResult result = device->pendingEvents(count);
    if (result == ReadResult::InputLost) {
        acquireKeyboard();
        return;
    }
    if (result != ReadResult::Ok) return;
    KeyEvent events[KeyEventCapacity];
    if (count > KeyEventCapacity) count = KeyEventCapacity;
    if (device->readEvents(events, count) != ReadResult::Ok) return;
    for (size_t i = 0; i < count && i < KeyEventCapacity; ++i) {
        if (!(events[i].data & KeyDownBit)) continue;
        char c = typedCharOf(events[i].code, events[i].typed);
        if (c == 0) continue;
        text.append(c);
        if (text.length() >= TypedCharLimit) break;  // the rest of this frame's typing is lost
    }
}

char typedCharOf(int code, char layoutChar) {
    const char byPlace = scanCodeToChar(code);
    if (layoutChar == 0) return byPlace;
    char c = layoutChar;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ' ')
        return c;
    // A symbol: on some layouts the digit row gives its digits only with Shift.
    if (code >= platform::key::Digit1 && code <= platform::key::Digit0) return byPlace;
    return 0;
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
        case k::Numpad1: return '1';
        case k::Numpad2: return '2';
        case k::Numpad3: return '3';
        case k::Numpad4: return '4';
        case k::Numpad5: return '5';
        case k::Numpad6: return '6';
        case k::Numpad7: return '7';
        case k::Numpad8: return '8';
        case k::Numpad9: return '9';
        case k::Digit0:
        case k::Numpad0: return '0';
        case k::Minus:
        case k::Subtract: return '-';
        case k::Backspace:
        case k::Left: return 8;
        case k::Return:
        case k::NumpadEnter: return 10;
        case k::Period:
        case k::Decimal: return '.';
        case k::Space: return ' ';
        default: return 0;
    }
}

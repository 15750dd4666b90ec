/*
 * Turns platform events into readings that are taken once per frame and compared with those of the
 * frame before. feedInput passes events to the keyboard and pad models, pollInput shifts the
 * current readings to the previous ones and takes new ones, and the press and direction queries
 * look for a change between the two. endInputFrame has to come after the poll, or a tap shorter
 * than a frame is dropped before it is seen. Typing takes another path: readTypedChars empties the
 * keyboard model's event queue, which keeps the order of the keys.
 */
#include "input/input.h"

#include <cstring>

#include "input/keyboard_model.h"
#include "input/pad_model.h"
#include "platform/key_codes.h"

namespace {

const int KeyDownBit = 0x80;
const unsigned TypedCharLimit = 10;
const size_t KeyEventCapacity = KeyboardModel::BufferSize;

bool validPlayer(int player) { return player >= 0 && player < PadModel::Players; }

}  // namespace

// The one picture of the input that every scene shares.
struct Input::State {
    platform::Platform* platform = nullptr;
    bool inputOpen = false;
    KeyboardModel keyboardModel;
    PadModel padModel;
    InputFrame current{};
    InputFrame previous{};
    // Every player's pad this frame and the last; PLAYER 1's is also in the records above.
    PadReading padNow[PadModel::Players], padBefore[PadModel::Players];
    bool padAttached[PadModel::Players] = {}, padAttachedBefore[PadModel::Players] = {};
    // Deflection limits, set by openJoystick, which has to run before a direction is worked out:
    // while they are zero, any axis value above zero reads as right or down.
    uint32_t joyLeft = 0, joyRight = 0, joyUp = 0, joyDown = 0;

    KeyboardModel* keyboard() { return keyboardModel.isOpen() ? &keyboardModel : nullptr; }

    // The joystick is the pad given to PLAYER 1.
    bool hasJoystick() const { return padModel.attached(0); }

    // Steps run from right (0) through up (8) and left (16) to down (24), with y growing
    // downwards, so a diagonal lies 4 steps from its neighbours. A value equal to a limit counts
    // as centred. With limits of 100 and 900, x 950 and y 50 give 4, right and up.
    int directionOf(uint32_t x, uint32_t y) const {
        if (x > joyRight) {
            if (y > joyDown) return 28;
            if (y < joyUp) return 4;
            return 0;
        }
        if (x < joyLeft) {
            if (y > joyDown) return 20;
            if (y < joyUp) return 12;
            return 16;
        }
        if (y > joyDown) return 24;
        if (y < joyUp) return 8;
        return -1;
    }

    int directionOf(const InputFrame& frame) const { return directionOf(frame.joyX, frame.joyY); }

    int horizontalOf(uint32_t x) const {
        if (x > joyRight) return 0;
        if (x < joyLeft) return 16;
        return -1;
    }

    const InputFrame& frameOf(int which) const { return which ? current : previous; }
};

Input::Input() : s_(std::make_unique<State>()) {}

Input::~Input() = default;

bool Input::initInput(platform::Platform& platform) {
    State& state = *s_;
    state.platform = &platform;
    std::memset(&state.current, 0, sizeof state.current);
    std::memset(&state.previous, 0, sizeof state.previous);
    state.padModel.clear();
    state.padModel.setAcquired(true);
    state.inputOpen = platform.openInput();
    openJoystick(0);  // the game runs without one
    return openKeyboard();
}

bool Input::openJoystick(int number) {
    State& state = *s_;
    // Every pad reports the same range; the outer tenth of each axis counts as deflected.
    const uint32_t min = 0, max = platform::PadAxisMax;
    // A range of 0 to 1000 gives limits of 100 and 900. They are set whether or not a pad is
    // attached, so one plugged in later works without another call.
    uint32_t d = (max - min) / 10;
    state.joyLeft = state.joyUp = min + d;
    state.joyRight = state.joyDown = max - d;
    return state.padModel.attached(number);
}

// Reopening forgets held keys and queued typing. On failure the keyboard stays closed, and the key
// queries then answer as if nothing were pressed.
bool Input::openKeyboard() {
    State& state = *s_;
    state.keyboardModel.close();
    if (!state.platform || !state.inputOpen) return false;
    state.keyboardModel.open();
    state.keyboardModel.acquire();
    return true;
}

void Input::shutdownInput() {
    State& state = *s_;
    state.keyboardModel.close();
    state.padModel.clear();
    if (state.platform && state.inputOpen) state.platform->closeInput();
    state.inputOpen = false;
}

// The pads follow the keyboard: released together, taken again together.
void Input::acquireKeyboard() {
    State& state = *s_;
    if (KeyboardModel* device = state.keyboard()) device->acquire();
    state.padModel.setAcquired(true);
}

// The release lasts until the next pollInput, which takes a released keyboard again, so a caller
// that wants it to stay released must not poll meanwhile.
void Input::unacquireKeyboard() {
    State& state = *s_;
    if (KeyboardModel* device = state.keyboard()) device->unacquire();
    state.padModel.setAcquired(false);
}

void Input::feedInput(const platform::Event& event) {
    State& state = *s_;
    using platform::EventKind;
    switch (event.kind) {
        case EventKind::KeyDown:
            // A repeat is dropped because it would mark as held again a key that a focus loss had
            // let go.
            if (!event.repeat) state.keyboardModel.keyChanged(event.key, true, event.typed);
            break;
        case EventKind::KeyUp: state.keyboardModel.keyChanged(event.key, false, 0); break;
        case EventKind::FocusLost:
            state.keyboardModel.releaseAll();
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

// Drops the latched presses in the models but leaves the frame records and the queued typing
// alone, so queries still answer after it.
void Input::endInputFrame() {
    State& state = *s_;
    state.keyboardModel.endFrame();
    state.padModel.endFrame();
}

bool Input::isKeyboardAcquired() { return s_->keyboardModel.isAcquired(); }

void Input::pollInput() {
    State& state = *s_;
    // Has to precede the clearing. A second poll in the same frame would copy the new presses here
    // too, and they would no longer count as new.
    state.previous = state.current;
    std::memset(&state.current, 0, sizeof state.current);
    for (int p = 0; p < PadModel::Players; ++p) {
        state.padBefore[p] = state.padNow[p];
        state.padAttachedBefore[p] = state.padAttached[p];
        // With no pad the reading is zeroed rather than centred, so the flag has to be tested
        // before x and y are used.
        state.padAttached[p] = state.padModel.read(p, state.padNow[p]);
    }
    if (state.padAttached[0]) {
        state.current.joyX = state.padNow[0].x;
        state.current.joyY = state.padNow[0].y;
        // Buttons 1 to 4 are A, B, X and Y.
        state.current.joyButtons = state.padNow[0].buttons & 0xF;
    }
    if (KeyboardModel* device = state.keyboard()) {
        ReadResult result = device->readState(state.current.keys);
        // A lost or released keyboard is taken again here, but this frame reads no keys; the next
        // poll can read them.
        if (result != ReadResult::Ok) {
            if (result == ReadResult::InputLost || result == ReadResult::NotAcquired)
                acquireKeyboard();
            std::memset(state.current.keys, 0, sizeof state.current.keys);
        }
    }
}

// Gives 128 for a key that is down, not 1, so test the result against zero.
int Input::isKeyDown(int code) {
    State& state = *s_;
    if (!state.keyboard() || code < 0 || code > 255) return 0;
    return state.current.keys[code] & KeyDownBit;
}

// True in one frame per press: a key down in frames 5 to 8 answers in 5. Two taps in neighbouring
// frames count once, as no frame between them reads the key up.
bool Input::isKeyPressed(int code) {
    State& state = *s_;
    if (!state.keyboard() || code < 0 || code > 255) return false;
    return !(state.previous.keys[code] & KeyDownBit) && (state.current.keys[code] & KeyDownBit);
}

bool Input::isJoyButtonPressed(int index) {
    State& state = *s_;
    if (!state.hasJoystick() || index < 0 || index > 3) return false;
    uint32_t mask = 1u << index;
    return (state.current.joyButtons & mask) && !(state.previous.joyButtons & mask);
}

int Input::joyDirection(int which) {
    State& state = *s_;
    if (!state.hasJoystick()) return -1;
    return state.directionOf(state.frameOf(which));
}

// Passing from right (0) straight to right and up (4) enters 4 without a return to the centre.
bool Input::isJoyDirectionEntered(int d) {
    State& state = *s_;
    if (!state.hasJoystick()) return false;
    return state.directionOf(state.previous) != d && state.directionOf(state.current) == d;
}

int Input::joyHorizontal(int which) {
    State& state = *s_;
    if (!state.hasJoystick()) return -1;
    return state.horizontalOf(state.frameOf(which).joyX);
}

int Input::arrowHorizontal() {
    State& state = *s_;
    if (!state.keyboard()) return -1;
    bool right = state.current.keys[platform::key::Right] & KeyDownBit;
    bool left = state.current.keys[platform::key::Left] & KeyDownBit;
    if (right && !left) return 0;
    if (left && !right) return 16;
    return -1;
}

bool Input::isConfirmPressed() {
    return isKeyPressed(platform::key::NumpadEnter) || isKeyPressed(platform::key::Return) ||
           isKeyPressed(platform::key::Space) || isJoyButtonPressed(0) || isJoyButtonPressed(1) ||
           isAnyPadControlPressed(platform::PadA) || isAnyPadControlPressed(platform::PadB);
}

bool Input::isBackPressed() {
    return isKeyPressed(platform::key::Escape) || isAnyPadControlPressed(platform::PadBack);
}

bool Input::isPadAttached(int player) { return s_->padModel.attached(player); }

int Input::padHorizontal(int player) {
    State& state = *s_;
    if (!validPlayer(player) || !state.padAttached[player]) return -1;
    return state.horizontalOf(state.padNow[player].x);
}

bool Input::isAnyPadDirectionEntered(int d) {
    State& state = *s_;
    for (int p = 0; p < PadModel::Players; ++p) {
        if (!state.padAttached[p]) continue;
        // Each pad is compared with its own last reading, so one pad held to the right does not
        // hide another being pushed there.
        const PadReading& now = state.padNow[p];
        const PadReading& before = state.padBefore[p];
        if (state.directionOf(before.x, before.y) != d && state.directionOf(now.x, now.y) == d)
            return true;
    }
    return false;
}

bool Input::isAnyPadControlPressed(int control) {
    State& state = *s_;
    if (control < 0 || control >= platform::PadControlCount) return false;
    const uint32_t mask = 1u << control;
    for (int p = 0; p < PadModel::Players; ++p)
        if (state.padAttached[p] && (state.padNow[p].buttons & mask) &&
            !(state.padBefore[p].buttons & mask))
            return true;
    return false;
}

// Appends to text without clearing it, and the limit counts what was already there: with 8
// characters in text and three more typed, two are added.
void Input::readTypedChars(GameString& text) {
    State& state = *s_;
    KeyboardModel* device = state.keyboard();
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

// An 'a' on the key placed at Q gives 'A', '&' on the first digit key gives '1', and ';' on a
// letter key gives 0, which types nothing. Backspace and Return give their codes 8 and 10 when
// layoutChar is 0; a control character from the layout is refused.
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

// When the keyboard was lost, the first pass just takes it again. The frame records are untouched,
// so a key flushed here can still read as pressed this frame.
void Input::flushTypedChars() {
    State& state = *s_;
    if (!state.keyboard()) return;
    for (int i = 0; i < 10; ++i) {
        GameString discarded;
        readTypedChars(discarded);
    }
}

char scanCodeToChar(int code) {
    namespace k = platform::key;
    // Indexed by the distance from the row's first key, so the codes of a row must run without
    // gaps in this order: k::Q + 2 gives 'E'.
    static const char* const topRow = "QWERTYUIOP";
    static const char* const homeRow = "ASDFGHJKL";
    static const char* const bottomRow = "ZXCVBNM";
    // Digit0 is left to the switch because '0' does not follow '9' in the character set.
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

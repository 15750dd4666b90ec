#include "platform/headless/headless_platform.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr size_t KeyBufferSize = 160;
constexpr uint32_t JoyCentre = 32767;
constexpr unsigned JoyButtons = 4;

struct Voice {
    int tag = 0;
    bool alive = false;
};

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

struct HeadlessPlatform::State {
    HeadlessOptions options;
    uint32_t clock = 0;

    // window
    std::deque<Event> events;
    std::function<void(int)> waitHook;
    bool deviceOpen = false, frameOpen = false, hidden = false, cursorShown = true;
    HeadlessFrame frame;
    int presents = 0;
    Colour palette[256] = {};
    bool paletteSet = false;
    std::vector<std::string> messages;
    std::string title = "Daubrix";
    std::vector<std::string> titles;
    bool fullScreen = true;
    int windowWidth = 0, windowHeight = 0;
    ScaleMode scale = ScaleMode::Crisp;

    // keyboard
    bool keyboardOpen = false, acquired = false;
    uint8_t keys[256] = {};
    std::deque<KeyEvent> keyEvents;

    // joystick
    JoystickPosition joy;

    // sound
    bool soundOpen = false;
    std::vector<Voice> voices;
    std::vector<int> played;
    int effectsVolume = 100;

    // sequencer
    bool tuneOpen = false, tunePlaying = false;
    std::vector<std::string> music;
    int musicVolume = 100;
};

bool parseFailStep(const std::string& name, FailStep& out) {
    static const struct {
        const char* name;
        FailStep step;
    } steps[] = {{"display", FailStep::Display},
                 {"surfaces", FailStep::Surfaces},
                 {"palette", FailStep::Palette},
                 {"input", FailStep::Input},
                 {"restore", FailStep::Restore}};
    for (const auto& s : steps) {
        if (name == s.name) {
            out = s.step;
            return true;
        }
    }
    return false;
}

namespace {

using State = HeadlessPlatform::State;

class HeadlessClock : public Clock {
public:
    explicit HeadlessClock(State& s) : s_(s) {}
    uint32_t milliseconds() override { return s_.clock; }

private:
    State& s_;
};

class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(State& s) : s_(s) {}
    bool registerClass() override { return true; }
    bool create(const char* title) override {
        s_.title = title;
        return true;
    }
    void setTitle(const char* title) override {
        s_.title = title;
        s_.titles.push_back(title);
    }
    void setWindowMode(bool fullScreen, int width, int height) override {
        s_.fullScreen = fullScreen;
        s_.windowWidth = width;
        s_.windowHeight = height;
    }
    bool openDevice() override {
        if (s_.options.fail == FailStep::Display) return false;
        s_.deviceOpen = true;
        return true;
    }
    bool openFrame(int width, int height) override {
        if (s_.options.fail == FailStep::Surfaces || !s_.deviceOpen) return false;
        s_.frameOpen = true;
        s_.frame.width = width;
        s_.frame.height = height;
        s_.frame.pixels.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    bool setPalette(const Colour (&entries)[256]) override {
        if (s_.options.fail == FailStep::Palette) return false;
        std::memcpy(s_.palette, entries, sizeof s_.palette);
        s_.paletteSet = true;
        return true;
    }
    bool present(const Surface& frame) override {
        if (!s_.frameOpen) return false;
        int w = frame.width() < s_.frame.width ? frame.width() : s_.frame.width;
        int h = frame.height() < s_.frame.height ? frame.height() : s_.frame.height;
        for (int y = 0; y < h; ++y)
            std::memcpy(&s_.frame.pixels[static_cast<size_t>(y) * s_.frame.width],
                        frame.pixels() + static_cast<size_t>(y) * frame.pitch(), w);
        s_.presents += 1;
        return true;
    }
    void setScaleMode(ScaleMode mode) override { s_.scale = mode; }  // kept, nothing is scaled
    bool frameLost() override {
        return s_.options.fail == FailStep::Restore && s_.presents >= HeadlessLostAfterPresents;
    }
    bool restoreFrame() override { return s_.options.fail != FailStep::Restore; }
    void closeFrame() override { s_.frameOpen = false; }
    void closeDevice() override {
        s_.frameOpen = false;
        s_.deviceOpen = false;
    }
    void hide() override { s_.hidden = true; }
    void showCursor(bool show) override { s_.cursorShown = show; }
    bool pollEvent(Event& event) override {
        if (s_.events.empty()) return false;
        event = s_.events.front();
        s_.events.pop_front();
        return true;
    }
    void waitEvent(int timeoutMs) override {
        if (!s_.events.empty()) return;  // something is waiting already: no sleep at all
        if (s_.waitHook) s_.waitHook(timeoutMs);
        if (timeoutMs < 0) {
            // Nothing more will ever come: end the run as a closed window would.
            if (s_.events.empty()) s_.events.push_back(Event{EventKind::Close, 0, false});
            return;
        }
        s_.clock += static_cast<uint32_t>(timeoutMs);
    }
    void showMessage(const char* caption, const char* text) override {
        std::fprintf(stderr, "message box: %s: %s\n", caption, text);
        s_.messages.push_back(std::string(caption) + ": " + text);
    }

private:
    State& s_;
};

class HeadlessKeyboard : public Keyboard {
public:
    explicit HeadlessKeyboard(State& s) : s_(s) {}
    bool open() override {
        if (s_.options.fail == FailStep::Input) return false;
        s_.keyboardOpen = true;
        return true;
    }
    void close() override {
        s_.keyboardOpen = false;
        s_.acquired = false;
        s_.keyEvents.clear();
    }
    void acquire() override {
        if (s_.keyboardOpen) s_.acquired = true;
    }
    void unacquire() override {
        // A released keyboard forgets what it had buffered, like the real one.
        s_.acquired = false;
        s_.keyEvents.clear();
    }
    ReadResult readState(uint8_t (&keys)[256]) override {
        if (!s_.keyboardOpen) return ReadResult::Failed;
        if (!s_.acquired) return ReadResult::NotAcquired;
        std::memcpy(keys, s_.keys, sizeof s_.keys);
        return ReadResult::Ok;
    }
    ReadResult pendingEvents(size_t& count) override {
        if (!s_.keyboardOpen) return ReadResult::Failed;
        if (!s_.acquired) return ReadResult::NotAcquired;
        count = s_.keyEvents.size();
        return ReadResult::Ok;
    }
    ReadResult readEvents(KeyEvent* out, size_t& count) override {
        if (!s_.keyboardOpen) return ReadResult::Failed;
        if (!s_.acquired) return ReadResult::NotAcquired;
        size_t n = 0;
        while (n < count && !s_.keyEvents.empty()) {
            out[n++] = s_.keyEvents.front();
            s_.keyEvents.pop_front();
        }
        count = n;
        return ReadResult::Ok;
    }

private:
    State& s_;
};

class HeadlessJoystick : public Joystick {
public:
    explicit HeadlessJoystick(State& s) : s_(s) {}
    unsigned deviceCount() override { return s_.options.joystick ? 1 : 0; }
    bool readPositionEx(unsigned number, JoystickPosition& out) override { return read(number, out); }
    bool capabilities(unsigned number, JoystickCaps& out) override {
        if (!present(number)) return false;
        out = JoystickCaps{0, 65535, 0, 65535, JoyButtons};
        return true;
    }
    bool readPosition(unsigned number, JoystickPosition& out) override { return read(number, out); }

private:
    bool present(unsigned number) const { return s_.options.joystick && number == 0; }
    bool read(unsigned number, JoystickPosition& out) {
        if (!present(number)) return false;
        out = s_.joy;
        return true;
    }
    State& s_;
};

class HeadlessSound : public SoundDevice {
public:
    explicit HeadlessSound(State& s) : s_(s) {}
    bool open() override {
        s_.soundOpen = !s_.options.noSoundDevice;
        return s_.soundOpen;
    }
    void close() override {
        s_.soundOpen = false;
        s_.voices.clear();
    }
    int createVoice(int tag, const uint8_t* samples, size_t count) override {
        if (!s_.soundOpen || !samples || count == 0) return -1;
        s_.voices.push_back(Voice{tag, true});
        return static_cast<int>(s_.voices.size()) - 1;
    }
    void destroyVoice(int voice) override {
        if (valid(voice)) s_.voices[voice].alive = false;
    }
    bool play(int voice) override {
        if (!valid(voice)) return false;
        s_.played.push_back(s_.voices[voice].tag);
        return true;
    }
    void stop(int) override {}
    void setVolume(int percent) override { s_.effectsVolume = percent; }

private:
    bool valid(int voice) const {
        return voice >= 0 && static_cast<size_t>(voice) < s_.voices.size() && s_.voices[voice].alive;
    }
    State& s_;
};

class HeadlessSequencer : public Sequencer {
public:
    explicit HeadlessSequencer(State& s) : s_(s) {}
    bool open(const std::string& path) override {
        s_.music.push_back("open " + fileNameOf(path));
        s_.tuneOpen = fileExists(path) && !s_.options.noSoundFont;
        s_.tunePlaying = false;
        return s_.tuneOpen;
    }
    bool play(bool fromStart) override {
        s_.music.push_back(fromStart ? "play 0" : "resume");
        s_.tunePlaying = s_.tuneOpen;
        return s_.tuneOpen;
    }
    bool stop() override {
        s_.music.push_back("stop");
        s_.tunePlaying = false;
        return s_.tuneOpen;
    }
    bool closeAll() override {
        s_.music.push_back("close");
        s_.tuneOpen = false;
        s_.tunePlaying = false;
        return true;
    }
    void setVolume(int percent) override { s_.musicVolume = percent; }
    bool hasInstruments() override { return !s_.options.noSoundFont; }

private:
    State& s_;
};

}  // namespace

struct HeadlessPlatform::Devices {
    explicit Devices(State& s) : clock(s), window(s), keyboard(s), joystick(s), sound(s), sequencer(s) {}
    HeadlessClock clock;
    HeadlessWindow window;
    HeadlessKeyboard keyboard;
    HeadlessJoystick joystick;
    HeadlessSound sound;
    HeadlessSequencer sequencer;
};

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options) : state_(std::make_unique<State>()) {
    state_->options = options;
    state_->clock = options.clockStart;
    state_->joy.x = JoyCentre;
    state_->joy.y = JoyCentre;
    devices_ = std::make_unique<Devices>(*state_);
}

HeadlessPlatform::~HeadlessPlatform() = default;

Clock& HeadlessPlatform::clock() { return devices_->clock; }
Window& HeadlessPlatform::window() { return devices_->window; }
Keyboard& HeadlessPlatform::keyboard() { return devices_->keyboard; }
Joystick& HeadlessPlatform::joystick() { return devices_->joystick; }
SoundDevice& HeadlessPlatform::sound() { return devices_->sound; }
Sequencer& HeadlessPlatform::sequencer() { return devices_->sequencer; }

void HeadlessPlatform::keyDown(int code) {
    uint8_t c = static_cast<uint8_t>(code);
    bool wasDown = state_->keys[c] & 0x80;
    state_->keys[c] = 0x80;
    // The buffer holds physical changes only, and only while the game holds the keyboard.
    if (!wasDown && state_->acquired && state_->keyEvents.size() < KeyBufferSize)
        state_->keyEvents.push_back(KeyEvent{c, 0x80});
    postEvent(Event{EventKind::KeyDown, c, wasDown});
}

void HeadlessPlatform::keyUp(int code) {
    uint8_t c = static_cast<uint8_t>(code);
    bool wasDown = state_->keys[c] & 0x80;
    state_->keys[c] = 0;
    if (wasDown && state_->acquired && state_->keyEvents.size() < KeyBufferSize)
        state_->keyEvents.push_back(KeyEvent{c, 0x00});
    postEvent(Event{EventKind::KeyUp, c, false});
}

void HeadlessPlatform::keyRepeat(int code) {
    postEvent(Event{EventKind::KeyDown, static_cast<uint8_t>(code), true});
}

void HeadlessPlatform::setJoystick(uint32_t x, uint32_t y, uint32_t buttons) {
    state_->joy.x = x;
    state_->joy.y = y;
    state_->joy.buttons = buttons;
}

void HeadlessPlatform::focus(bool gained) {
    postEvent(Event{gained ? EventKind::FocusGained : EventKind::FocusLost, 0, false});
}

void HeadlessPlatform::close() { postEvent(Event{EventKind::Close, 0, false}); }

void HeadlessPlatform::resize(int width, int height) {
    Event event{EventKind::Resized, 0, false};
    event.width = width;
    event.height = height;
    postEvent(event);
}

bool HeadlessPlatform::endTune() {
    if (!state_->tunePlaying) return false;
    state_->tunePlaying = false;
    postEvent(Event{EventKind::TuneEnded, 0, false});
    return true;
}

void HeadlessPlatform::advanceClock(uint32_t ms) { state_->clock += ms; }
void HeadlessPlatform::postEvent(const Event& event) { state_->events.push_back(event); }
void HeadlessPlatform::setWaitHook(std::function<void(int)> hook) { state_->waitHook = std::move(hook); }

std::vector<int> HeadlessPlatform::takeSounds() {
    std::vector<int> out;
    out.swap(state_->played);
    return out;
}

std::vector<std::string> HeadlessPlatform::takeMusic() {
    std::vector<std::string> out;
    out.swap(state_->music);
    return out;
}

const HeadlessFrame& HeadlessPlatform::presentedFrame() const { return state_->frame; }
int HeadlessPlatform::presentCount() const { return state_->presents; }
const Colour* HeadlessPlatform::palette() const { return state_->palette; }
bool HeadlessPlatform::paletteSet() const { return state_->paletteSet; }
const std::vector<std::string>& HeadlessPlatform::messages() const { return state_->messages; }
bool HeadlessPlatform::keyboardAcquired() const { return state_->acquired; }
bool HeadlessPlatform::windowHidden() const { return state_->hidden; }
bool HeadlessPlatform::cursorShown() const { return state_->cursorShown; }
uint32_t HeadlessPlatform::now() const { return state_->clock; }
const std::vector<std::string>& HeadlessPlatform::titles() const { return state_->titles; }
std::string HeadlessPlatform::title() const { return state_->title; }
bool HeadlessPlatform::fullScreen() const { return state_->fullScreen; }
int HeadlessPlatform::windowWidth() const { return state_->windowWidth; }
int HeadlessPlatform::windowHeight() const { return state_->windowHeight; }
ScaleMode HeadlessPlatform::scaleMode() const { return state_->scale; }
int HeadlessPlatform::effectsVolume() const { return state_->effectsVolume; }
int HeadlessPlatform::musicVolume() const { return state_->musicVolume; }

}  // namespace platform

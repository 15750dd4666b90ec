/*
 * Plays the part of display, input, sound and music devices entirely in memory, so a program can
 * run with no screen or sound card. One State holds everything: the device objects keep a
 * reference to it, write down what the program asks of them, and the accessors at the end read it
 * back. Scripted keys and pads, resizes and tune ends join one event queue, which the window hands
 * out in order. Time is simulated too: it moves when the window waits or the clock is advanced by
 * hand. HeadlessOptions picks a step that fails, to exercise error paths.
 */
#include "platform/headless/headless_platform.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// A voice's number is its index in State::voices. Destroying one just clears alive, because
// erasing the element would renumber the voices after it.
struct Voice {
    int tag = 0;
    bool alive = false;
};

// Keeps the music log independent of where the files lie: "a/b.mid" and "b.mid" both give "b.mid".
// A path ending in a slash gives an empty name.
std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link to a regular file counts, while a folder does not.
bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Must stay at one address for its whole life: hands captures this, and each device holds a
// reference. That is why it lives behind a pointer and is not copied or moved.
struct HeadlessPlatform::State {
    HeadlessOptions options;
    uint64_t clockUs = 0;

    // window
    std::deque<Event> events;
    // Called when the program waits with an empty queue, with the wait in milliseconds or -1 for
    // an endless one. It may post events.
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

    // input
    bool inputOpen = false;
    ScriptedInput hands{[this](const Event& e) { events.push_back(e); }};

    // sound
    bool soundOpen = false;
    std::vector<Voice> voices;
    // Tags of the sounds played, not voice numbers, in the order of the calls.
    std::vector<int> played;
    int effectsVolume = 100;

    // sequencer
    bool tuneOpen = false, tunePlaying = false;
    std::vector<std::string> music;
    int musicVolume = 100;
};

// Matches the exact lower-case name; for an unknown one it returns false and leaves out as it was.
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
    // Rounds down, so 1999 microseconds read as 1 ms, and wraps to 0 after 2^32 ms, about 49.7
    // days.
    uint32_t milliseconds() override { return static_cast<uint32_t>(s_.clockUs / 1000); }
    uint64_t microseconds() override { return s_.clockUs; }

private:
    State& s_;
};

class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(State& s) : s_(s) {}
    bool registerClass() override { return true; }
    // Sets the title without adding it to titles, which records just the later changes made
    // through setTitle.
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
    // Needs openDevice first. The new frame starts with every pixel 0, whatever an earlier one
    // held.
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
    // Copies the part both sizes share, so with a smaller surface the rest of the kept frame
    // retains its former pixels. It goes row by row because the surface's pitch may be larger than
    // its width. A refused present is not counted.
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
    void setFullScreen(bool fullScreen) override { s_.fullScreen = fullScreen; }
    void setScaleMode(ScaleMode mode) override { s_.scale = mode; }  // kept, nothing is scaled
    // Since presents never goes down and restoreFrame fails under the same option, a frame once
    // lost stays lost.
    bool frameLost() override {
        return s_.options.fail == FailStep::Restore && s_.presents >= HeadlessLostAfterPresents;
    }
    bool restoreFrame() override { return s_.options.fail != FailStep::Restore; }
    void closeFrame() override { s_.frameOpen = false; }
    // Closes the frame as well, so present fails until both are opened again. The last picture
    // stays readable through presentedFrame.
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
    void waitEvent(int64_t timeoutUs) override {
        if (!s_.events.empty()) return;  // something is waiting already: no sleep at all
        // Rounded up so that a short wait is not announced as none: 1500 microseconds give 2 ms, 1
        // gives 1, and 0 stays 0.
        if (s_.waitHook)
            s_.waitHook(timeoutUs < 0 ? -1 : static_cast<int>((timeoutUs + 999) / 1000));
        // The queue is looked at again because the hook may have posted something.
        if (timeoutUs < 0) {
            // Nothing more will ever come: end the run as a closed window would.
            if (s_.events.empty()) s_.events.push_back(Event{EventKind::Close});
            return;
        }
        // Instead of sleeping, the clock jumps by the exact timeout, not the rounded figure the
        // hook was given. This comes on top of any time the hook itself added.
        s_.clockUs += static_cast<uint64_t>(timeoutUs);
    }
    void showMessage(const char* caption, const char* text) override {
        std::fprintf(stderr, "message box: %s: %s\n", caption, text);
        s_.messages.push_back(std::string(caption) + ": " + text);
    }

private:
    State& s_;
};

class HeadlessSound : public SoundDevice {
public:
    explicit HeadlessSound(State& s) : s_(s) {}
    bool open() override {
        s_.soundOpen = !s_.options.noSoundDevice;
        return s_.soundOpen;
    }
    // Voice numbers start again from 0 after this, so those handed out earlier must not be used.
    // The log of played sounds is kept.
    void close() override {
        s_.soundOpen = false;
        s_.voices.clear();
    }
    // Keeps the tag alone, not the samples. Returns -1 when the device is closed or there is
    // nothing to play; the first voice is 0.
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
    // The range is checked before the element is read, so -1 from a failed createVoice is simply
    // refused.
    bool valid(int voice) const {
        return voice >= 0 && static_cast<size_t>(voice) < s_.voices.size() &&
               s_.voices[voice].alive;
    }
    State& s_;
};

class HeadlessSequencer : public Sequencer {
public:
    explicit HeadlessSequencer(State& s) : s_(s) {}
    // Logged before the outcome is known, so a failed open shows in the log too. A failure also
    // leaves no tune open, even if one was before.
    bool open(const std::string& path) override {
        s_.music.push_back("open " + fileNameOf(path));
        s_.tuneOpen = fileExists(path) && !s_.options.noSoundFont;
        s_.tunePlaying = false;
        return s_.tuneOpen;
    }
    // There is no position to keep: fromStart changes just the log entry. The tune then counts as
    // playing until it is stopped, closed, replaced or ended by endTune.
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
    explicit Devices(State& s) : clock(s), window(s), sound(s), sequencer(s) {}
    HeadlessClock clock;
    HeadlessWindow window;
    HeadlessSound sound;
    HeadlessSequencer sequencer;
};

// The state comes first because the devices bind references to it. The start time is widened
// before the multiplication: 5,000,000 ms make 5,000,000,000 microseconds, more than 32 bits hold.
HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options)
    : state_(std::make_unique<State>()) {
    state_->options = options;
    state_->clockUs = static_cast<uint64_t>(options.clockStart) * 1000;
    devices_ = std::make_unique<Devices>(*state_);
}

// Defined here, where State and Devices are complete types, as unique_ptr needs in order to delete
// them.
HeadlessPlatform::~HeadlessPlatform() = default;

Clock& HeadlessPlatform::clock() { return devices_->clock; }
Window& HeadlessPlatform::window() { return devices_->window; }

// Pads are numbered from 1, and a count above HeadlessMaxPads is cut to it.
bool HeadlessPlatform::openInput() {
    if (state_->options.fail == FailStep::Input) return false;
    state_->inputOpen = true;
    // The pads of --joystick and --pads are plugged in from the start.
    for (int pad = 1; pad <= state_->options.pads && pad <= HeadlessMaxPads; ++pad) plugPad(pad);
    return true;
}

void HeadlessPlatform::closeInput() { state_->inputOpen = false; }
SoundDevice& HeadlessPlatform::sound() { return devices_->sound; }
Sequencer& HeadlessPlatform::sequencer() { return devices_->sequencer; }

void HeadlessPlatform::keyDown(int code) { state_->hands.keyDown(code); }
void HeadlessPlatform::keyUp(int code) { state_->hands.keyUp(code); }
void HeadlessPlatform::keyRepeat(int code) { state_->hands.keyRepeat(code); }
// The single joystick is pad 1.
void HeadlessPlatform::setJoystick(uint32_t x, uint32_t y, uint32_t buttons) {
    state_->hands.setPad(1, x, y, buttons);
}
void HeadlessPlatform::setPad(int pad, uint32_t x, uint32_t y, uint32_t buttons) {
    state_->hands.setPad(pad, x, y, buttons);
}
void HeadlessPlatform::plugPad(int pad) { state_->hands.plugPad(pad); }
void HeadlessPlatform::unplugPad(int pad) { state_->hands.unplugPad(pad); }
void HeadlessPlatform::focus(bool gained) { state_->hands.focus(gained); }
void HeadlessPlatform::close() { state_->hands.close(); }
ScriptedInput& HeadlessPlatform::scriptedInput() { return state_->hands; }

// Just queues the event; windowWidth and windowHeight still tell what setWindowMode last asked
// for.
void HeadlessPlatform::resize(int width, int height) {
    Event event{EventKind::Resized};
    event.width = width;
    event.height = height;
    postEvent(event);
}

// Acts as a tune reaching its end. A second call returns false and posts nothing, but the tune
// stays open, so play can start it again.
bool HeadlessPlatform::endTune() {
    if (!state_->tunePlaying) return false;
    state_->tunePlaying = false;
    postEvent(Event{EventKind::TuneEnded});
    return true;
}

// Moves time without calling the wait hook or queuing an event.
void HeadlessPlatform::advanceClock(uint32_t ms) {
    state_->clockUs += static_cast<uint64_t>(ms) * 1000;
}
void HeadlessPlatform::postEvent(const Event& event) { state_->events.push_back(event); }
bool HeadlessPlatform::eventsWaiting() const { return !state_->events.empty(); }
// An empty function removes the hook, since waitEvent tests it before calling.
void HeadlessPlatform::setWaitHook(std::function<void(int)> hook) {
    state_->waitHook = std::move(hook);
}

// Swapping empties the log, so each sound is reported once, to the first call after it was played.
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

// Refers to the live frame, which the next present overwrites; copy it to compare two pictures.
const HeadlessFrame& HeadlessPlatform::presentedFrame() const { return state_->frame; }
int HeadlessPlatform::presentCount() const { return state_->presents; }
// Points to 256 entries, zeroed until setPalette first succeeds, which paletteSet tells.
const Colour* HeadlessPlatform::palette() const { return state_->palette; }
bool HeadlessPlatform::paletteSet() const { return state_->paletteSet; }
// Unlike the sound and music logs, this one is not emptied by reading.
const std::vector<std::string>& HeadlessPlatform::messages() const { return state_->messages; }
bool HeadlessPlatform::windowHidden() const { return state_->hidden; }
bool HeadlessPlatform::cursorShown() const { return state_->cursorShown; }
uint32_t HeadlessPlatform::now() const { return static_cast<uint32_t>(state_->clockUs / 1000); }
const std::vector<std::string>& HeadlessPlatform::titles() const { return state_->titles; }
std::string HeadlessPlatform::title() const { return state_->title; }
bool HeadlessPlatform::fullScreen() const { return state_->fullScreen; }
int HeadlessPlatform::windowWidth() const { return state_->windowWidth; }
int HeadlessPlatform::windowHeight() const { return state_->windowHeight; }
ScaleMode HeadlessPlatform::scaleMode() const { return state_->scale; }
int HeadlessPlatform::effectsVolume() const { return state_->effectsVolume; }
int HeadlessPlatform::musicVolume() const { return state_->musicVolume; }

}  // namespace platform

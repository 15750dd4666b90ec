#pragma once
// The headless backend: a virtual clock, a keyboard and joystick that tests and scripts
// press, a sound device and sequencer that record what the game asked of them, and a
// window that keeps the last presented frame. Nothing here touches the machine, so runs
// are repeatable to the byte.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script_player.h"
#include "platform/platform.h"

namespace platform {

// The platform step a run makes fail, to watch the game's own handling.
enum class FailStep { None, Display, Surfaces, Palette, Input, Restore };
// "display", "surfaces", "palette", "input", "restore"; false for anything else.
bool parseFailStep(const std::string& name, FailStep& out);

// A scripted pad's stick is 0 to 65535 on both axes, its controls bit n for control n
// (platform::PadControl: 1 A, 2 B, 4 X, 8 Y, 16 Back, 32 Start, 64 up, 128 down, 256 left,
// 512 right on the d-pad).
constexpr int HeadlessMaxPads = ScriptedPads;

struct HeadlessOptions {
    bool noSoundDevice = false;
    bool noSoundFont = false;  // the sequencer has nothing to play tunes with
    int pads = 0;              // pads 1 to `pads` are plugged in from the start (--joystick is one)
    FailStep fail = FailStep::None;
    uint32_t clockStart = 0;
};

// A copy of a presented 8-bit frame.
struct HeadlessFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows `width` bytes apart
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// With --fail restore the frame reports itself lost from this many presents on.
constexpr int HeadlessLostAfterPresents = 3;

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(const HeadlessOptions& options = HeadlessOptions());
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Clock& clock() override;
    Window& window() override;
    bool openInput() override;
    void closeInput() override;
    SoundDevice& sound() override;
    Sequencer& sequencer() override;
    bool acquireSingleInstance() override { return true; }  // tests run side by side

    // What a player does, posted as the window's events, as a real keyboard and pad would
    // (through scriptedInput()). The stick and its buttons tell the game something only
    // with a stick plugged in.
    void keyDown(int code);
    void keyUp(int code);
    void keyRepeat(int code);  // a key-down message only: no state change, nothing buffered
    void setJoystick(uint32_t x, uint32_t y, uint32_t buttons);  // pad 1
    // Pads 1 to HeadlessMaxPads. A pad plugged in is centred, nothing pressed.
    void setPad(int pad, uint32_t x, uint32_t y, uint32_t buttons);
    void plugPad(int pad);
    void unplugPad(int pad);
    void focus(bool gained);
    void close();
    // The hands behind the calls above, for a ScriptPlayer to play a script with.
    ScriptedInput& scriptedInput();
    void resize(int width, int height);  // the player drags the window's edge
    // The playing tune reaches its end: posts TuneEnded. False when nothing was playing.
    bool endTune();
    void advanceClock(uint32_t ms);
    bool eventsWaiting() const;
    void postEvent(const Event& event);

    // Called when the game goes to sleep in waitEvent with no event waiting, before the
    // clock moves (-1: paused, waiting for ever). The scripted driver delivers its input
    // from here. While paused, a wait that leaves the queue empty posts Close, so a run
    // never hangs. A wait with an event already queued returns at once.
    void setWaitHook(std::function<void(int timeoutMs)> hook);

    // What the game did. take* return what came since their last call.
    std::vector<int> takeSounds();  // the tags of the voices played
    std::vector<std::string>
    takeMusic();  // "open Music01.mid", "play 0", "resume", "stop", "close"
    const HeadlessFrame& presentedFrame() const;
    int presentCount() const;
    const Colour* palette() const;  // the last palette set, 256 entries
    bool paletteSet() const;
    const std::vector<std::string>& messages() const;  // "CAPTION: TEXT" of each message box
    bool windowHidden() const;
    bool cursorShown() const;
    uint32_t now() const;
    const std::vector<std::string>& titles() const;  // every title set, in order
    std::string title() const;                       // the one in force ("Daubrix" at first)
    bool fullScreen() const;                         // as last asked by setWindowMode
    int windowWidth() const;
    int windowHeight() const;
    ScaleMode scaleMode() const;
    int effectsVolume() const;
    int musicVolume() const;

    struct State;

private:
    struct Devices;
    std::unique_ptr<State> state_;
    std::unique_ptr<Devices> devices_;
};

}  // namespace platform

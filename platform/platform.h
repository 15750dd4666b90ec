#pragma once
// The platform layer: everything the game hands to the machine goes through these
// interfaces. Two backends implement them: platform/sdl (the real game) and
// platform/headless (tests and the scripted game). The entry function builds one and hands
// it to the game; nothing in the game knows which it got.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some fixed point; wraps at 2^32 like any 32-bit tick counter.
    virtual uint32_t milliseconds() = 0;
    // The same clock in microseconds: milliseconds() is always this divided by 1000, cut
    // to 32 bits, so the loop can tell how far into the current millisecond it is.
    virtual uint64_t microseconds() = 0;
};

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

enum class EventKind {
    Close,        // the window is closed from outside (window manager, Alt+F4)
    FocusLost,    // the game left the foreground
    FocusGained,  // and came back
    KeyDown,      // a key went down, or the keyboard's auto-repeat (repeat set)
    KeyUp,
    PadAdded,  // a pad was plugged in (or was there at start-up)
    PadRemoved,
    PadButtonDown,
    PadButtonUp,
    PadAxis,    // a stick axis moved
    Expose,     // the window must be drawn again
    TuneEnded,  // the sequencer's tune played to its own end (never after stop or close)
    Resized,    // the player resized the window (not full screen): width and height
};

// A pad's controls as the backends name them: a game controller's buttons by their place
// (A is the bottom face button), or a plain joystick's first four buttons and its hat.
enum PadControl {
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadStart,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadControlCount
};
enum PadAxisId { PadAxisX, PadAxisY };
// Stick positions run from 0 (left, up) to PadAxisMax (right, down).
constexpr int PadAxisMax = 65535;
constexpr int PadAxisCentre = 32767;

// How the 640x480 picture fills a window or screen larger than itself.
enum class ScaleMode {
    Crisp,    // the largest whole factor with sharp pixels, then smoothly to fit (the default)
    Integer,  // whole factors only, black bars round the picture
    Nearest,  // sharp pixels straight to fit: some pixels one screen pixel wider than others
};

// What the player did, as the backend saw it. The rules of what a frame reads from it
// (key state, short taps, typing, pads) are the game's own, above every backend.
struct Event {
    EventKind kind = EventKind::Close;
    int key = 0;                // KeyDown, KeyUp: the game key code (the key's place)
    bool repeat = false;        // KeyDown: the keyboard's auto-repeat, no change of state
    bool system = false;        // KeyDown: pressed with Alt held
    char typed = 0;             // KeyDown: the printable character the player's layout puts on the
                                // key, 0 when there is none or the backend does not know the layout
    int pad = 0;                // Pad*: the pad, numbered by the backend while it is plugged in
    int control = 0;            // PadButtonDown, PadButtonUp: a PadControl; PadAxis: a PadAxisId
    int value = 0;              // PadAxis: the position, 0 to PadAxisMax
    int width = 0, height = 0;  // Resized: the window's new size
};

// The application window and the 640x480 8-bit picture shown in it.
class Window {
public:
    virtual ~Window() = default;
    // Makes ready what windows need (the window class); false when there is no display.
    virtual bool registerClass() = 0;
    virtual bool create(const char* title) = 0;
    virtual void setTitle(const char* title) = 0;
    // Whether the frame opens full screen, and the window's size when it is not (on screen
    // and after Alt+Enter). Asked before openFrame.
    virtual void setWindowMode(bool fullScreen, int width, int height) = 0;
    // The drawing device behind the window; false when there is none.
    virtual bool openDevice() = 0;
    // The full-screen picture of the given size: false when the display cannot give it.
    virtual bool openFrame(int width, int height) = 0;
    virtual bool setPalette(const Colour (&entries)[256]) = 0;
    // Shows the frame through the palette.
    virtual bool present(const Surface& frame) = 0;
    virtual void setScaleMode(ScaleMode mode) = 0;
    // Full screen or a window now, while the frame is shown (the options screen); before
    // openFrame it only says how the frame opens. A window that has none does nothing.
    virtual void setFullScreen(bool fullScreen) { (void)fullScreen; }
    // The picture's resources were lost (the renderer reset them) and must be restored.
    virtual bool frameLost() = 0;
    virtual bool restoreFrame() = 0;
    virtual void closeFrame() = 0;
    virtual void closeDevice() = 0;
    virtual void hide() = 0;
    virtual void showCursor(bool show) = 0;
    virtual bool pollEvent(Event& event) = 0;
    // Sleeps until an event is waiting or timeoutUs microseconds have passed; -1 waits
    // for ever. It may wake a little early, never more than a fraction of a millisecond late.
    virtual void waitEvent(int64_t timeoutUs) = 0;
    // A modal message; also written to standard error, so it is seen without a display.
    virtual void showMessage(const char* caption, const char* text) = 0;
    // Hands the player the file the game just wrote for them (a screenshot). A desktop
    // has it on its disk already; a browser's files live only in the page, which offers
    // a copy as a download.
    virtual void offerFile(const std::string& path) { (void)path; }
};

// The sound device: voices hold 8-bit unsigned mono samples at 22050 per second,
// converted once when the voice is made; playing allocates nothing.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual bool open() = 0;  // false: no device, the game runs silently
    virtual void close() = 0;
    // tag: the sound's id, for the record the headless backend keeps. -1 on failure.
    virtual int createVoice(int tag, const uint8_t* samples, size_t count) = 0;
    virtual void destroyVoice(int voice) = 0;
    virtual bool play(int voice) = 0;  // from the start, once; cuts the voice if it sounds
    virtual void stop(int voice) = 0;
    virtual void setVolume(int percent) = 0;  // 0 silent to 100 full, for every voice
    // While paused nothing is mixed at all (a real device is closed, and opened again
    // when play goes on); the voices stay.
    virtual void setPaused(bool) {}
    // Why open() failed, in the sound library's words; empty when it did not say.
    virtual std::string failure() const { return std::string(); }
};

// The MIDI sequencer: one tune open at a time. A tune that plays to its own end posts one
// TuneEnded event to the window's queue; a stop or close never does.
class Sequencer {
public:
    virtual ~Sequencer() = default;
    virtual bool open(const std::string& path) = 0;
    virtual bool play(bool fromStart) = 0;  // fromStart false: resume where it stopped
    virtual bool stop() = 0;
    virtual bool closeAll() = 0;
    virtual void setVolume(int percent) = 0;  // 0 silent to 100 full
    // Whether there is anything to play the tunes with (for MIDI: a soundfont).
    virtual bool hasInstruments() = 0;
    // A soundfont the player asked for that is not there, and what is used instead, in a
    // sentence for the player; empty when there is nothing to say.
    virtual std::string instrumentsNote() { return std::string(); }
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual Clock& clock() = 0;
    virtual Window& window() = 0;
    // The keyboard and pads: from now on their events come through the window's queue
    // (pads already plugged in as PadAdded). False when there is no keyboard to be had.
    virtual bool openInput() = 0;
    virtual void closeInput() = 0;
    virtual SoundDevice& sound() = 0;
    virtual Sequencer& sequencer() = 0;
    // Only one copy of the game runs: false when another holds the instance lock.
    virtual bool acquireSingleInstance() = 0;
    // Where the player finds a file the game kept aside beside its data (the old ranking
    // table before a save replaced it), in words for a message: the path itself on a
    // desktop. A backend whose files live only in memory keeps it where the player can get
    // at it first, and names that place.
    virtual std::string keptFileLocation(const std::string& path) { return path; }
    // Makes a wait for window events return soon. Safe to call from any thread; what it
    // leaves in the queue, if anything, is no event the game sees.
    virtual void wake() {}
};

}  // namespace platform

#pragma once
// The browser's platform: the page's canvas, keyboard and gamepads, Web Audio, and the
// browser's storage for the ranking file. The JavaScript half (web_backend.js) listens to
// the page and calls in with events; this half hands the game's pixels, sounds and tunes
// out to it. Nothing here decides anything the game can observe: keys, pads, the focus and
// the end of a tune become the same events the other backends report.
//
// The game's clock is the frame pump's: the page's main loop moves it one frame interval
// for every frame it runs, so the game sees frames exactly 40 ms apart whatever the
// display's refresh rate.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

class WebPlatform : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Clock& clock() override;
    Window& window() override;
    bool openInput() override;
    void closeInput() override;
    SoundDevice& sound() override;
    Sequencer& sequencer() override;
    // The page holds the profile's lock (Web Locks) before it starts the game.
    bool acquireSingleInstance() override;
    // A kept-aside file goes into the browser's storage at once, under a key of its own
    // beside the table's (daubrix/registry.reg.bak, .bak.1, ... never over an older one).
    std::string keptFileLocation(const std::string& path) override;

    void advanceClock(uint64_t microseconds);
    // From the page (which sends keys and pads only while input is open) and from the
    // stepped mode's script.
    void postEvent(const Event& event);
    bool eventsWaiting() const;
    // Live: the page's keys, pads, focus and tune ends reach the game. The stepped mode
    // turns it off, so only its script does.
    void setLive(bool live);
    // Reads the gamepads now (the Gamepad API is polled, not evented).
    void pollPads();

    // The ranking file and the settings file live in the browser's storage; the game reads
    // and writes them in the memory file system in the same forms as on disk.
    // restoreStoredFiles() puts the stored copies where the game reads them;
    // storeChangedFiles() hands back to the browser's storage each one the game has written
    // since.
    // The replays folder is kept there too, a storage key for each replay.
    void restoreStoredFiles();
    void storeChangedFiles();
    // Where the settings file is in the memory file system.
    static std::string settingsPath();

    struct State;

private:
    void storeReplays();
    struct Devices;
    std::unique_ptr<State> state_;
    std::unique_ptr<Devices> devices_;
};

}  // namespace platform

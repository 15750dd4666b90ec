#pragma once
// The game's window on SDL: full screen at the desktop's own resolution (the display mode
// is never changed) or a resizable window of the size the game asks for, the 640x480 frame
// scaled into it with its aspect kept and black bars (SdlPresenter draws it). Alt+Enter
// switches between the two; the game never sees that key. A resize by the player reaches
// the game as an event, so it can keep the size.
#include <SDL.h>

#include <deque>

#include "platform/platform.h"
#include "platform/sdl/sdl_presenter.h"

namespace platform {

class SdlPads;
class SdlSequencer;

class SdlWindow : public Window {
public:
    SdlWindow(SdlPads& pads, SdlSequencer& sequencer);
    ~SdlWindow() override;

    bool registerClass() override;
    bool create(const char* title) override;
    void setTitle(const char* title) override;
    void setWindowMode(bool fullScreen, int width, int height) override;
    bool openDevice() override;
    bool openFrame(int width, int height) override;
    bool setPalette(const Colour (&entries)[256]) override;
    bool present(const Surface& frame) override;
    void setScaleMode(ScaleMode mode) override;
    void setFullScreen(bool fullScreen) override;
    bool frameLost() override;
    bool restoreFrame() override;
    void closeFrame() override;
    void closeDevice() override;
    void hide() override;
    void showCursor(bool show) override;
    bool pollEvent(Event& event) override;
    void waitEvent(int64_t timeoutUs) override;
    void showMessage(const char* caption, const char* text) override;

private:
    // What the game is told of an SDL event goes to pending_.
    void translate(const SDL_Event& in);
    void toggleFullScreen();
    void showWindowed();
    void placeWindow();
    void placeWithFrameEdges();
    void setIcon();
    void checkFullScreenGranted();
    void coverScreen();

    SdlPads& pads_;
    SdlSequencer& sequencer_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SdlPresenter presenter_;
    int frameWidth_ = 0, frameHeight_ = 0;
    unsigned presents_ = 0;  // since the frame was opened or the window's size last changed
    int lastWidth_ = 0, lastHeight_ = 0;
    bool lost_ = false;
    bool fullScreen_ = true;
    bool startFullScreen_ = true;
    int windowWidth_ = 1280, windowHeight_ = 960;  // when not full screen
    bool cursorShown_ = true;
    bool closeReported_ = false;
    bool swallowReturnUp_ = false;
    std::deque<Event> pending_;
    bool displayLostTold_ = false;  // the Close of a lost display was handed out
};

}  // namespace platform

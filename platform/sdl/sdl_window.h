#pragma once
// The game's window on SDL: full screen at the desktop's own resolution (the display mode
// is never changed), the 640x480 frame scaled into it with its aspect kept and black bars
// (SdlPresenter draws it). Alt+Enter switches to a resizable window and back; the game
// never sees that key.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_presenter.h"

namespace platform {

class SdlKeyboard;
class SdlSequencer;

class SdlWindow : public Window {
  public:
    SdlWindow(SdlKeyboard& keyboard, SdlSequencer& sequencer);
    ~SdlWindow() override;

    bool registerClass() override;
    bool create(const char* title) override;
    bool openDevice() override;
    bool openFrame(int width, int height) override;
    bool setPalette(const Colour (&entries)[256]) override;
    bool present(const Surface& frame) override;
    void setScaleMode(ScaleMode mode) override;
    bool frameLost() override;
    bool restoreFrame() override;
    void closeFrame() override;
    void closeDevice() override;
    void hide() override;
    void showCursor(bool show) override;
    bool pollEvent(Event& event) override;
    void waitEvent(int timeoutMs) override;
    void showMessage(const char* caption, const char* text) override;

  private:
    bool translate(const SDL_Event& in, Event& out);
    void toggleFullScreen();
    void setIcon();
    void checkFullScreenGranted();
    void coverScreen();

    SdlKeyboard& keyboard_;
    SdlSequencer& sequencer_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SdlPresenter presenter_;
    int frameWidth_ = 0, frameHeight_ = 0;
    unsigned presents_ = 0;  // since the frame was opened or the window's size last changed
    int lastWidth_ = 0, lastHeight_ = 0;
    bool lost_ = false;
    bool fullScreen_ = true;
    bool cursorShown_ = true;
    bool closeReported_ = false;
    bool swallowReturnUp_ = false;
};

}  // namespace platform

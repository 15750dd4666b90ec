#pragma once
// The window's title says what the player cannot see in the picture: "Daubrix — paused"
// while the game is paused, and for a few seconds after F12 where the screenshot went. The
// window only hears of a change.
#include <cstdint>
#include <string>

#include "platform/platform.h"

class WindowTitle {
public:
    static constexpr uint32_t NoticeMs = 3000;
    static const char* const Name;  // "Daubrix", the title the window is created with

    // Forgets any notice; the window is taken to show the plain name.
    void reset();
    // Shows "Daubrix — text" from `now` for NoticeMs, paused or not.
    void notice(const std::string& text, uint32_t now);
    // The title for this moment.
    std::string text(bool paused, uint32_t now) const;
    // Gives the window the title for this moment when it differs from the last one given.
    void refresh(platform::Window& window, bool paused, uint32_t now);
    // Milliseconds until the title changes by itself; -1 when it will not.
    int untilChange(uint32_t now) const;

private:
    std::string notice_;
    uint32_t noticeFrom_ = 0;
    std::string shown_ = Name;
};

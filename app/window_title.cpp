/*
 * Derives the title from the notice, its start time and the paused flag; refresh compares it with
 * shown_ and passes on only a change.
 */
#include "app/window_title.h"

namespace {
const char* const Dash = " \xE2\x80\x94 ";  // an em dash between blanks
}

const char* const WindowTitle::Name = "Daubrix";

void WindowTitle::reset() {
    notice_.clear();
    shown_ = Name;
}

void WindowTitle::notice(const std::string& text, uint32_t now) {
    notice_ = text;
    noticeFrom_ = now;
}

std::string WindowTitle::text(bool paused, uint32_t now) const {
    // Unsigned differences: the millisecond counter may wrap in between.
    if (!notice_.empty() && now - noticeFrom_ < NoticeMs) return Name + std::string(Dash) + notice_;
    return paused ? Name + std::string(Dash) + "paused" : std::string(Name);
}

void WindowTitle::refresh(platform::Window& window, bool paused, uint32_t now) {
    std::string title = text(paused, now);
    // An expired notice left in place would keep untilChange at 0, and would show again once the
    // counter wrapped.
    if (!notice_.empty() && now - noticeFrom_ >= NoticeMs) notice_.clear();
    if (title == shown_) return;
    shown_ = title;
    window.setTitle(shown_.c_str());
}

int WindowTitle::untilChange(uint32_t now) const {
    if (notice_.empty()) return -1;
    uint32_t elapsed = now - noticeFrom_;
    // A notice from 1000 asked about at 2200 has 3000 - 1200 = 1800 left.
    return elapsed >= NoticeMs ? 0 : static_cast<int>(NoticeMs - elapsed);
}

#pragma once
// What changed in the picture since it was last presented, so a present converts, scales
// and hands to the window system only that. The 8-bit frame is compared with the one last
// presented in tiles of 16x16 pixels: in a battle about one tile in twenty changes from one
// frame to the next. A new palette changes every pixel; a window drawn afresh (exposed,
// resized, a new scale mode, a device that lost what it showed) needs everything again.
// Plain code with no display library: every backend that presents 32-bit pixels uses it.
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace platform {

class FrameChanges {
public:
    static const int Tile = 16;

    // The next comparison reports the whole frame, whatever it holds.
    void redrawAll() { redrawAll_ = true; }
    // Compares frame and the palette it is shown through (the 32-bit pixel of each index)
    // with the last ones compared, keeps them as the last, and returns what differs: the
    // changed tiles cut to the frame, a run of them along a row of tiles in one rectangle,
    // runs of the same columns in consecutive rows of tiles joined, no two overlapping.
    // The whole frame (one rectangle) the first time, after redrawAll(), after a change of
    // size and when any palette entry differs; nothing when nothing changed.
    const std::vector<Rect>& compare(const Surface& frame, const uint32_t palette[256]);
    // Whether the last comparison reported the whole frame.
    bool wasWhole() const { return whole_; }

private:
    void keep(const Surface& frame, const Rect& r);

    bool redrawAll_ = true;
    bool whole_ = false;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> last_;  // the last frame, width_ bytes a row
    uint32_t palette_[256] = {};
    std::vector<uint8_t> dirty_;  // one flag a tile of the row of tiles being compared
    std::vector<Rect> changed_;
};

}  // namespace platform

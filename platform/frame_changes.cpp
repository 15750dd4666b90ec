#include "platform/frame_changes.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Marks in dirty every tile of the row whose pixels differ between a and b; a tile already
// marked is not looked at again.
void markRow(const uint8_t* a, const uint8_t* b, int width, uint8_t* dirty) {
    // Most rows are the same as before: the library's comparison of the whole row (wider
    // than 16 bytes a step where the processor has it) settles those first.
    if (std::memcmp(a, b, static_cast<size_t>(width)) == 0) return;
    const int tile = FrameChanges::Tile;
    const int whole = width / tile;
    for (int t = 0; t < whole; ++t) {
        if (dirty[t]) continue;
        const int x = t * tile;
#ifdef __SSE2__
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        dirty[t] = _mm_movemask_epi8(_mm_cmpeq_epi8(pa, pb)) != 0xFFFF;
#else
        dirty[t] = std::memcmp(a + x, b + x, tile) != 0;
#endif
    }
    const int rest = width - whole * tile;
    if (rest > 0 && !dirty[whole])
        dirty[whole] =
            std::memcmp(a + whole * tile, b + whole * tile, static_cast<size_t>(rest)) != 0;
}

}  // namespace

void FrameChanges::keep(const Surface& frame, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(last_.data() + static_cast<size_t>(y) * width_ + r.left,
                    frame.pixels() + static_cast<size_t>(y) * frame.pitch() + r.left,
                    static_cast<size_t>(r.width()));
}

const std::vector<Rect>& FrameChanges::compare(const Surface& frame, const uint32_t palette[256]) {
    changed_.clear();
    const int w = frame.width(), h = frame.height();
    whole_ = redrawAll_ || w != width_ || h != height_ ||
             std::memcmp(palette, palette_, sizeof palette_) != 0;
    redrawAll_ = false;
    if (whole_) {
        width_ = w;
        height_ = h;
        std::memcpy(palette_, palette, sizeof palette_);
        last_.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
        const Rect all{0, 0, w, h};
        if (all.empty()) return changed_;
        keep(frame, all);
        changed_.push_back(all);
        return changed_;
    }
    const int across = (w + Tile - 1) / Tile;
    dirty_.resize(static_cast<size_t>(across));
    // The rectangles that reach the bottom of the row of tiles above, which a run of the
    // same columns in this row lengthens.
    size_t aboveFrom = 0, aboveTo = 0;
    for (int top = 0; top < h; top += Tile) {
        const int bottom = std::min(top + Tile, h);
        std::fill(dirty_.begin(), dirty_.end(), 0);
        for (int y = top; y < bottom; ++y)
            markRow(frame.pixels() + static_cast<size_t>(y) * frame.pitch(),
                    last_.data() + static_cast<size_t>(y) * w, w, dirty_.data());
        const size_t rowFrom = changed_.size();
        size_t above = aboveFrom;
        for (int t = 0; t < across;) {
            if (!dirty_[static_cast<size_t>(t)]) {
                ++t;
                continue;
            }
            int end = t;
            while (end < across && dirty_[static_cast<size_t>(end)]) ++end;
            const Rect run{t * Tile, top, std::min(end * Tile, w), bottom};
            // The rectangles above are in order from the left, as the runs are.
            while (above < aboveTo && changed_[above].left < run.left) ++above;
            if (above < aboveTo && changed_[above].left == run.left &&
                changed_[above].right == run.right) {
                // Moved to the end so the rectangles reaching this row stay together.
                Rect longer = changed_[above];
                longer.bottom = bottom;
                changed_.push_back(longer);
                changed_[above].right = changed_[above].left;  // emptied, removed below
                ++above;
            } else {
                changed_.push_back(run);
            }
            t = end;
        }
        aboveFrom = rowFrom;
        aboveTo = changed_.size();
    }
    changed_.erase(
        std::remove_if(changed_.begin(), changed_.end(), [](const Rect& r) { return r.empty(); }),
        changed_.end());
    for (const Rect& r : changed_) keep(frame, r);
    return changed_;
}

}  // namespace platform

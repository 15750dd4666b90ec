#pragma once
// An 8-bit surface: palette indices in rows `pitch` bytes apart, a clip rectangle that
// every blit and fill onto it respects, and a source colour key used when it is blitted
// keyed. Sprites hang over any edge: clipping happens inside the blit.
#include <cstdint>
#include <memory>

namespace platform {

// Right and bottom are exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

// How a keyed source is drawn (opaque spans or a 16-byte select, chosen row by row), built
// when it is first blitted keyed and again after its pixels or its key change.
class BlitPlan;

class Surface {
public:
    Surface(int width, int height);  // zero-filled, clip = whole surface, no colour key
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    // Direct pixel access, what a lock gives. Writing through the non-const form marks
    // any cached blit plan stale.
    uint8_t* pixels();
    const uint8_t* pixels() const { return pixels_; }

    // The clip rectangle is cut to the surface; an empty one clips everything away.
    void setClip(const Rect& clip);
    void clearClip();
    const Rect& clip() const { return clip_; }

    void setColourKey(int index);  // -1: none
    int colourKey() const { return colourKey_; }
    // How often the keyed blit plan was worked out; a read of the pixels must not add one.
    unsigned planBuilds() const { return planBuilds_; }

    // Copies srcRect of src onto dstRect of this surface, stretched (nearest pixel) when
    // the two sizes differ, clipped to this surface's clip rectangle. With `keyed`, the
    // source pixels equal to src's colour key leave the destination unchanged. Returns
    // false only for unusable arguments (a source rectangle outside src); a blit that is
    // clipped away entirely succeeds and draws nothing.
    bool blit(const Rect& dstRect, const Surface& src, const Rect& srcRect, bool keyed);
    // Fills r (null: the whole surface) cut to the clip rectangle.
    bool fill(const Rect* r, uint8_t index);

private:
    int width_, height_, pitch_;
    uint8_t* pixels_;
    Rect clip_;
    int colourKey_ = -1;
    mutable std::unique_ptr<BlitPlan> plan_;
    mutable bool planStale_ = true;
    mutable unsigned planBuilds_ = 0;
    friend class BlitPlan;
};

// Whether keyed spans may move 32 bytes at a time where the processor has AVX2 (the
// default); false keeps to SSE2, so the tests run both paths on any machine. Returns the
// choice in force before.
bool allowAvx2(bool allow);

}  // namespace platform

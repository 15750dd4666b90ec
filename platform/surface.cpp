#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

// Built when a keyed source is first blitted; rebuilt after pixels() or a new key.
class BlitPlan {
public:
    int key = -1;
};

namespace {

int roundPitch(int width) { return (std::max(width, 0) + 15) & ~15; }

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.empty()) r = Rect{};
    return r;
}

}  // namespace

Surface::Surface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(roundPitch(width)) {
    const size_t bytes = static_cast<size_t>(pitch_) * height_ + 16;
    pixels_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    clip_ = Rect{0, 0, width_, height_};
}

Surface::~Surface() { std::free(pixels_); }

uint8_t* Surface::pixels() {
    planStale_ = true;
    return pixels_;
}

void Surface::setClip(const Rect& clip) { clip_ = intersect(clip, Rect{0, 0, width_, height_}); }

void Surface::clearClip() { clip_ = Rect{0, 0, width_, height_}; }

void Surface::setColourKey(int index) {
    colourKey_ = (index < 0 || index > 255) ? -1 : index;
}

bool Surface::blit(const Rect& dstRect, const Surface& src, const Rect& srcRect, bool keyed) {
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > src.width_ || srcRect.bottom > src.height_ ||
        srcRect.right < srcRect.left || srcRect.bottom < srcRect.top)
        return false;
    if (srcRect.empty() || dstRect.empty()) return true;
    const Rect vis = intersect(dstRect, clip_);
    if (vis.empty()) return true;

    // A blit of a surface onto itself reads from a copy.
    std::vector<uint8_t> copy;
    const uint8_t* sp = src.pixels_;
    int spitch = src.pitch_;
    if (&src == this) {
        copy.assign(pixels_, pixels_ + static_cast<size_t>(pitch_) * height_);
        sp = copy.data();
    }
    const int key = keyed ? src.colourKey_ : -1;
    const int64_t sw = srcRect.width(), sh = srcRect.height();
    const int64_t dw = dstRect.width(), dh = dstRect.height();
    for (int y = vis.top; y < vis.bottom; ++y) {
        const int sy = srcRect.top + static_cast<int>(((2 * (y - dstRect.top) + 1) * sh) / (2 * dh));
        const uint8_t* srow = sp + static_cast<size_t>(sy) * spitch;
        uint8_t* drow = pixels_ + static_cast<size_t>(y) * pitch_;
        for (int x = vis.left; x < vis.right; ++x) {
            const int sx = srcRect.left + static_cast<int>(((2 * (x - dstRect.left) + 1) * sw) / (2 * dw));
            const uint8_t p = srow[sx];
            if (p != key) drow[x] = p;
        }
    }
    return true;
}

bool Surface::fill(const Rect* r, uint8_t index) {
    const Rect area = r ? intersect(*r, clip_) : clip_;
    for (int y = area.top; y < area.bottom; ++y)
        std::memset(pixels_ + static_cast<size_t>(y) * pitch_ + area.left, index, area.width());
    return true;
}

}  // namespace platform

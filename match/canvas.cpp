/*
 * Holds the paint as a picture with one byte per pixel and puts it back to blank between rounds
 * from a copy taken when the picture was made. The first reset() makes both picture and copy,
 * later ones only copy pixels back, and both kinds set the clip rectangle anew. Loading goes
 * through the same reset() when there is no picture yet.
 */
#include "match/canvas.h"

#include <cstring>

#include "gfx/display.h"
#include "scene/scene_context.h"
#include "gfx/state_io.h"

Canvas::Canvas(SceneContext* owner) : app(owner) {}

Canvas::~Canvas() = default;

void Canvas::reset() {
    clipped_ = false;
    if (!picture) {
        // The blank canvas is loaded once; every later round copies it back over the paint.
        picture = std::make_unique<Sprite>(bitmaps::BlankCanvas);
        picture->setTransparent(0);
        if (const Surface* s = picture->getSurface()) {
            blank_ = std::make_unique<Surface>(s->width(), s->height());
            copyPixels(*s, *blank_);
        }
    } else if (Surface* s = picture->getSurface()) {
        if (blank_) copyPixels(*blank_, *s);
    }
    Surface* s = picture->getSurface();
    if (s) s->clearClip();
    // Without a display there is nothing to make the clipper with: stamps are then cut only
    // by the surface itself.
    if (s == nullptr || app == nullptr || !app->display().created()) return;
    // With margins of 1 the added 4 gives left and top 5; a 640x448 picture then gets right 635
    // and bottom 443.
    platform::Rect clip;
    clip.left = margins_.left + 4;
    clip.top = margins_.top + 4;
    clip.right = picture->getWidth() - margins_.right - 4;
    clip.bottom = picture->getHeight() - margins_.bottom - 4;
    s->setClip(clip);
    clipped_ = true;
}

Surface* Canvas::surface() const { return picture ? picture->getSurface() : nullptr; }

void Canvas::copyPixels(const Surface& from, Surface& to) {
    // A row's width is also its length in bytes. Rows are copied singly because the two pitches
    // may differ, and the target must be at least as wide as the source.
    const size_t rowBytes = static_cast<size_t>(from.width());
    const uint8_t* in = from.pixels();
    uint8_t* out = to.pixels();
    for (int y = 0; y < from.height() && y < to.height(); ++y)
        std::memcpy(out + static_cast<size_t>(y) * to.pitch(),
                    in + static_cast<size_t>(y) * from.pitch(), rowBytes);
}

void Canvas::draw(int x, int y, Surface* target) {
    if (picture) picture->drawAt(x, y, target);
}

void Canvas::save(StateWriter& out) const {
    const Surface* s = surface();
    if (!s) return;
    const size_t rowBytes = static_cast<size_t>(s->width());
    // Rows without padding lie back to back and go out in one call; otherwise the loop leaves the
    // padding out.
    if (static_cast<size_t>(s->pitch()) == rowBytes) {
        out.bytes(s->pixels(), rowBytes * static_cast<size_t>(s->height()));
        return;
    }
    for (int y = 0; y < s->height(); ++y)
        out.bytes(s->pixels() + static_cast<size_t>(y) * s->pitch(), rowBytes);
}

void Canvas::load(StateReader& in, bool present) {
    if (!present) {
        picture.reset();
        clipped_ = false;
        return;
    }
    // Going through reset() also makes the blank copy and the clip that later rounds rely on; the
    // pixels read below then replace the blank ones.
    if (!picture) reset();
    Surface* s = surface();
    if (!s) {
        in.fail();
        return;
    }
    const size_t rowBytes = static_cast<size_t>(s->width());
    uint8_t* pixels = s->pixels();
    if (static_cast<size_t>(s->pitch()) == rowBytes) {
        in.bytes(pixels, rowBytes * static_cast<size_t>(s->height()));
        return;
    }
    for (int y = 0; y < s->height(); ++y)
        in.bytes(pixels + static_cast<size_t>(y) * s->pitch(), rowBytes);
}

#include "match/canvas.h"

#include "gfx/display.h"
#include "scene/scene_context.h"

Canvas::Canvas(SceneContext* owner) : app(owner) {}

Canvas::~Canvas() = default;

void Canvas::reset() {
    clipped_ = false;
    picture.reset();
    picture = std::make_unique<Sprite>(bitmaps::BlankCanvas);
    picture->setTransparent(0);
    Surface* s = picture->getSurface();
    // Without a display there is nothing to make the clipper with: stamps are then cut only
    // by the surface itself.
    if (s == nullptr || app == nullptr || !app->display().created()) return;
    platform::Rect clip;
    clip.left = margins_.left + 4;
    clip.top = margins_.top + 4;
    clip.right = picture->getWidth() - margins_.right - 4;
    clip.bottom = picture->getHeight() - margins_.bottom - 4;
    s->setClip(clip);
    clipped_ = true;
}

Surface* Canvas::surface() const { return picture ? picture->getSurface() : nullptr; }

void Canvas::draw(int x, int y, Surface* target) {
    if (picture) picture->drawAt(x, y, target);
}

#include "match/magic_item.h"

#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "gfx/state_io.h"
#include "match/canvas.h"
#include "match/painter.h"
#include "menus/match_settings.h"

// The item draws and places itself; it needs nothing of the game beyond its sprites.
MagicItem::MagicItem(SceneContext*)
    : Sprite(bitmaps::MagicItems), mask(std::make_unique<Sprite>(bitmaps::ItemMask)),
      shadow(std::make_unique<Sprite>(bitmaps::ItemShadow)) {}

MagicItem::~MagicItem() = default;

void MagicItem::setBounds(const Canvas& canvas) {
    CanvasMargins m = canvas.margins();
    minX_ = m.left;
    // The largest allowed left edge, so the picture's own width comes off as well as the margin.
    maxX_ = canvas.width() - m.right - width;
    minY_ = m.top;
    maxY_ = canvas.height() - m.bottom - frameHeight;
}

void MagicItem::placeRandomly() {
    int px = random->below(maxX_ - minX_) + minX_;
    int py = random->below(maxY_ - minY_) + minY_;
    placeAt(px, py);
}

void MagicItem::placeAt(int px, int py) {
    setPosition(px, py);
    // The mask does not follow by itself; moving the item with setPosition alone would leave it
    // behind.
    mask->setPosition(px, py);
}

void MagicItem::setType(int t) {
    type_ = t;
    // The pick-up test compares the picture shown, so it follows the type at once.
    if (t >= ItemClock && t <= ItemBrushes) frame = t - 1;
}

void MagicItem::draw(Surface* target) {
    if (type_ < ItemClock || type_ > ItemBrushes) return;
    // Types start at 1 and frames at 0, so ItemPotion (5) shows frame 4.
    frame = type_ - 1;
    Sprite::draw(target);
}

void MagicItem::drawShadow(Surface* target) {
    if (type_ == ItemNone) return;
    shadow->centreAt(getCentreX(), getCentreY() + 16);
    shadow->draw(target);
}

bool MagicItem::farFromPainters(Painter* const painters[4]) const {
    for (int i = 0; i < 4; ++i) {
        const Painter* p = painters[i];
        if (p == nullptr || p->kind() == DISABLED) continue;
        if (distanceBetween(getCentreX(), getCentreY(), p->getCentreX(), p->getCentreY()) < 140.0)
            return false;
    }
    return true;
}

// If every try fails, the item stays at the last position drawn.
void placeItemAwayFrom(MagicItem& item, Painter* const painters[4]) {
    // Four 140-pixel discs never cover the canvas, so this ends; the cap only guards an
    // item whose bounds were never set.
    for (int tries = 0; tries < 100000; ++tries) {
        item.placeRandomly();
        if (item.farFromPainters(painters)) return;
    }
}

void MagicItem::save(StateWriter& out) const {
    saveMotion(out);
    out.put(type_);
    out.put(mask->getX());
    out.put(mask->getY());
}

void MagicItem::load(StateReader& in) {
    loadMotion(in);
    in.get(type_);
    const int mx = in.get<int>();
    const int my = in.get<int>();
    mask->setPosition(mx, my);
}

#pragma once
// The match's one magic item: a picture per type lying on the canvas until a painter
// collects it. What each type does is Painter::applyItem's.
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class Canvas;
class Painter;
class RandomSource;
class StateReader;
class StateWriter;

enum MagicItemType {
    ItemNone = 0,
    ItemClock = 1,    // freezes the rivals
    ItemShoe = 2,     // fast
    ItemRocket = 3,   // a big splash
    ItemRockets = 4,  // a rain of dots
    ItemPotion = 5,   // dries the rivals' brushes
    ItemBrushes = 6,  // big brush
};

class MagicItem : public Sprite {
public:
    explicit MagicItem(SceneContext* app);
    ~MagicItem() override;

    void setBounds(const Canvas& canvas);
    // Where its places come from: the match's random numbers.
    void setRandomSource(RandomSource* source) { random = source; }
    // Anywhere the whole picture stays inside the margins.
    void placeRandomly();
    // Top-left of the picture and its collision mask.
    void placeAt(int x, int y);
    void setType(int t);
    int type() const { return type_; }
    const Sprite& collisionMask() const { return *mask; }
    void draw(Surface* target) override;
    void drawShadow(Surface* target);

    int minX() const { return minX_; }
    int maxX() const { return maxX_; }
    int minY() const { return minY_; }
    int maxY() const { return maxY_; }

    // True when every painter that takes part has its centre 140 pixels or more from
    // the item's centre.
    bool farFromPainters(Painter* const painters[4]) const;

    // What a saved match keeps of the item: its type and place.
    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    int type_ = ItemNone;
    RandomSource* random = nullptr;
    std::unique_ptr<Sprite> mask;
    std::unique_ptr<Sprite> shadow;
    int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// Places the item at random until it lies far from every painter that takes part.
void placeItemAwayFrom(MagicItem& item, Painter* const painters[4]);

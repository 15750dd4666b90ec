#pragma once
// The match's 50 effect slots. A full list drops new effects rather than growing.
#include <memory>

#include "match/effect.h"

class SceneContext;

class EffectList {
public:
    static constexpr int Slots = 50;
    explicit EffectList(SceneContext* app);
    virtual ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    void clear();  // every round start
    // A new effect of that kind centred at (x, y) in the lowest free slot; unknown kinds
    // and a full list do nothing.
    void spawn(int kind, int x, int y);
    // Once per frame of play: advances every effect, deletes the finished ones.
    void update();
    void draw(Surface* target);
    int findFreeSlot() const;
    int liveCount() const;
    const Effect* at(int slot) const { return slots[slot].get(); }

private:
    SceneContext* app;
    std::unique_ptr<Effect> slots[Slots];
};

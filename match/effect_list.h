#pragma once
// The match's 50 effect slots. A full list drops new effects rather than growing.
#include <memory>

#include "match/effect.h"

class SceneContext;
class RandomSource;
class SoundEvents;
class StateReader;
class StateWriter;

class EffectList {
public:
    static constexpr int Slots = 50;
    explicit EffectList(SceneContext* app);
    virtual ~EffectList();
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;

    // The match's random numbers (the blast's puffs) and its sounds (none: the game plays
    // them at once).
    void use(RandomSource* source, SoundEvents* events) {
        random = source;
        soundEvents = events;
    }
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

    // Every slot: empty, or the kind of its effect and what the effect keeps. Loading keeps
    // an effect already in its slot when it is of the same kind.
    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    // A new effect of that kind (none for an unknown kind), without its sound.
    std::unique_ptr<Effect> make(int kind, int x, int y) const;

    SceneContext* app;
    RandomSource* random = nullptr;
    SoundEvents* soundEvents = nullptr;
    std::unique_ptr<Effect> slots[Slots];
};

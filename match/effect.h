#pragma once
// Short animations over the play field. They only show: they never touch the canvas or
// the painters. Each reports when it has finished so that its owner deletes it.
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class RandomSource;
class SoundEvents;
class StateReader;
class StateWriter;

enum EffectKind {
    EffectRing = 0,     // a new magic item
    EffectPuff = 1,     // a sprayed dot lands
    EffectBlast = 2,    // the rocket item
    EffectSparkle = 3,  // a fast painter's trail
    EffectBurst = 4,    // a painter frozen or dried
    EffectRipple = 5,   // a big brush
};

class Effect {
public:
    explicit Effect(SceneContext* owner) : app(owner) {}
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual void update();
    virtual void draw(Surface* target) { (void)target; }
    int isAlive() const { return alive; }
    int getAge() const { return age; }
    virtual int kind() const = 0;
    // What a saved match keeps of an effect: its age and the motion of its pictures. A
    // loaded effect is one of the same kind made anywhere and then given the saved values.
    virtual void save(StateWriter& out) const;
    virtual void load(StateReader& in);
    // The match's random numbers and its sounds (no list: the game plays them at once).
    void use(RandomSource* source, SoundEvents* events) {
        random = source;
        soundEvents = events;
    }

protected:
    SceneContext* app;
    RandomSource* random = nullptr;
    SoundEvents* soundEvents = nullptr;
    int age = 0;
    int alive = 1;
};

// One animation strip played once, centred where it was spawned.
class SpriteEffect : public Effect {
public:
    SpriteEffect(SceneContext* app, const BitmapResource& bitmap, int frameDelay, int x, int y);
    void update() override;
    void draw(Surface* target) override;
    const Sprite& sprite() const { return *sprite_; }
    void save(StateWriter& out) const override;
    void load(StateReader& in) override;

private:
    std::unique_ptr<Sprite> sprite_;
};

class RingEffect : public SpriteEffect {  // the list plays sound 174 when it makes one
public:
    RingEffect(SceneContext* app, int x, int y);
    int kind() const override { return EffectRing; }
};

class PuffEffect : public SpriteEffect {
public:
    PuffEffect(SceneContext* app, int x, int y);
    int kind() const override { return EffectPuff; }
};

class SparkleEffect : public SpriteEffect {
public:
    SparkleEffect(SceneContext* app, int x, int y);
    int kind() const override { return EffectSparkle; }
};

class RippleEffect : public SpriteEffect {
public:
    RippleEffect(SceneContext* app, int x, int y);
    int kind() const override { return EffectRipple; }
};

// The rocket's blast: throws two puffs a frame for 40 frames, hissing every fourth;
// its puffs are its own, not the list's.
class BlastEffect : public Effect {
public:
    static constexpr int PuffSlots = 20;
    BlastEffect(SceneContext* app, int x, int y);
    void update() override;
    void draw(Surface* target) override;
    int puffCount() const;
    const PuffEffect* puff(int slot) const { return puffs[slot].get(); }
    int kind() const override { return EffectBlast; }
    void save(StateWriter& out) const override;
    void load(StateReader& in) override;

private:
    void throwPuff();
    int cx, cy;
    std::unique_ptr<PuffEffect> puffs[PuffSlots];
};

// Five sparkles: four fly off along the diagonals, the fifth stays at the centre.
class BurstEffect : public Effect {
public:
    BurstEffect(SceneContext* app, int x, int y);
    void update() override;
    void draw(Surface* target) override;
    const Sprite& sprite(int i) const { return *sprites[i]; }
    int kind() const override { return EffectBurst; }
    void save(StateWriter& out) const override;
    void load(StateReader& in) override;

private:
    std::unique_ptr<Sprite> sprites[5];
};

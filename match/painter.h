#pragma once
// A painter: one of the four brushes. It moves along its heading at the speed of its
// condition, stamps its colour under its tip, bounces off rivals, and is steered by a
// human's keys or by the computer (painter_steering.cpp).
#include <cstdint>
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class Canvas;
class MagicItem;
class EffectList;
class RandomSource;
class SoundEvents;
class StateReader;
class StateWriter;

enum PainterCondition {
    ConditionNormal = 0,
    ConditionFast = 1,
    ConditionSlow = 2,    // after a bump, 110 frames
    ConditionFrozen = 3,  // 385 frames, or until bumped
    ConditionDry = 4,     // paints nothing
    ConditionBigBrush = 5,
    ConditionBumped = 6,  // a 34-frame jump
};

// The pictures of painter 0 to 3: body, paint dot, big dot, splash, tumble.
struct PainterLook {
    int body, dot, bigDot, splash, tumble;
};
extern const PainterLook PainterLooks[4];

struct PainterBounds {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

class Painter : public Sprite {
public:
    Painter(SceneContext* app, int bodyId, int dotId, int bigDotId, int splashId, int tumbleId);
    ~Painter() override;

    // Set-up: rivals in ascending index order, then item, effects, canvas, kind.
    void setRivals(Painter* a, Painter* b, Painter* c);
    void setMagicItem(MagicItem* magicItem) { item = magicItem; }
    void setEffectList(EffectList* list) { effects = list; }
    void setCanvas(Canvas* canvas);  // also derives the move and spray bounds
    // The match's random numbers and its sounds (none: the game plays them at once).
    void setRandomSource(RandomSource* source) { random = source; }
    void setSoundEvents(SoundEvents* events) { soundEvents = events; }
    void setKind(int k) { kind_ = k; }
    int kind() const { return kind_; }

    void resetForRound();
    void blink(unsigned counter);
    void turnLeft();
    void turnRight();
    void steer(unsigned counter);
    void step() override;
    void updateEffect();
    void clampToCanvas();
    void collide();
    bool touchesItem() const;
    void applyItem();
    void setCondition(int c);
    void paint();
    void sprayDot();
    void drawShadow(Surface* target);
    void setArrowVisible(int flag) { arrowVisible = static_cast<uint8_t>(flag); }
    void draw(Surface* target) override;

    int findThreat() const;
    int headingAwayFrom(int i) const;
    int nearestRival() const;
    void setReactionDelay(int frames) { reactionDelay_ = frames; }

    uint8_t colourIndex() const { return colourIndex_; }
    int coverage() const { return coverage_; }
    void setCoverage(int c) { coverage_ = c; }
    int wins() const { return wins_; }
    void setWins(int w) { wins_ = w; }

    int condition() const { return condition_; }
    int conditionTimer() const { return conditionTimer_; }
    int lift() const { return lift_; }
    int sprayCount() const { return sprayCount_; }
    int reactionDelay() const { return reactionDelay_; }
    int isTurning() const { return turning; }
    int steerTarget() const { return steerTarget_; }
    int isBlinkOn() const { return blinkOn; }
    int isArrowVisible() const { return arrowVisible; }
    const PainterBounds& moveBounds() const { return moveBounds_; }
    const PainterBounds& sprayBounds() const { return sprayBounds_; }
    const Sprite& collisionMask() const { return *mask; }

    // What a saved match keeps of a painter: its place and motion, its collision mask's
    // place, its condition and counters, kind, wins and coverage.
    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    SceneContext* app;
    Painter* rivals[3] = {nullptr, nullptr, nullptr};
    MagicItem* item = nullptr;
    Canvas* canvas = nullptr;
    EffectList* effects = nullptr;
    RandomSource* random = nullptr;
    SoundEvents* soundEvents = nullptr;
    std::unique_ptr<Sprite> tumble, frozen, dry, dot, bigDot, splash, bandage, mask, shadow;
    std::unique_ptr<Sprite> arrows[2];  // 117, 118
    int kind_ = 0;
    int blinkOn = 0;
    int arrowVisible = 1;
    PainterBounds moveBounds_;
    PainterBounds sprayBounds_;
    int steerTarget_ = -1;
    int lift_ = 0;
    int conditionTimer_ = 0;
    int wins_ = 0;
    int coverage_ = 0;
    uint8_t colourIndex_ = 0;
    int turning = 0;
    int condition_ = ConditionNormal;
    int sprayCount_ = 0;
    int reactionDelay_ = 0;

    void spawnEffect(int kind);
    void jumpStep();
};

// One frame of play for all four painters in index order: steer, step, updateEffect,
// clampToCanvas, collide. The match scene calls blink and the humans' turns before it,
// then the item spawn and findCollector after it.
void stepPainters(Painter* const painters[4], unsigned counter);
// The painter that collects the item this frame: the highest index that touches it, or -1.
int findCollector(Painter* const painters[4]);

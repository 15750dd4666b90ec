/*
 * Plays the short animations frame by frame. An update ages the effect and clears its alive flag
 * once its strip has run through or its last puff is gone; the drawing methods here then show
 * nothing, and the owner can delete it. The single-strip effects differ only in bitmap, frame
 * delay and kind, while the blast owns a set of puffs and the burst moves five sprites. Loading
 * must read the fields in the order saving wrote them, the base's first.
 */
#include "match/effect.h"

#include "scene/scene_context.h"
#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "gfx/state_io.h"
#include "match/sound_events.h"

void Effect::update() {
    if (alive) ++age;
}

SpriteEffect::SpriteEffect(SceneContext* owner, const BitmapResource& bitmap, int frameDelay, int x,
                           int y)
    : Effect(owner), sprite_(std::make_unique<Sprite>(bitmap)) {
    sprite_->setFrameDelay(frameDelay);
    sprite_->centreAt(x, y);
}

// n frames held d + 1 updates each: the effect ends when the strip wraps to frame 0.
void SpriteEffect::update() {
    if (!alive) return;
    ++age;
    sprite_->animate();
    if (!sprite_->isFirstCycle()) alive = 0;
}

void SpriteEffect::draw(Surface* target) {
    if (alive) sprite_->draw(target);
}

RingEffect::RingEffect(SceneContext* owner, int x, int y)
    : SpriteEffect(owner, bitmaps::RingAnimation, 1, x, y) {}

PuffEffect::PuffEffect(SceneContext* owner, int x, int y)
    : SpriteEffect(owner, bitmaps::PuffAnimation, 0, x, y) {}

SparkleEffect::SparkleEffect(SceneContext* owner, int x, int y)
    : SpriteEffect(owner, bitmaps::SparkleAnimation, 1, x, y) {}

RippleEffect::RippleEffect(SceneContext* owner, int x, int y)
    : SpriteEffect(owner, bitmaps::RippleAnimation, 2, x, y) {}

BlastEffect::BlastEffect(SceneContext* owner, int x, int y) : Effect(owner), cx(x), cy(y) {}

int BlastEffect::puffCount() const {
    int n = 0;
    for (const auto& p : puffs) n += p ? 1 : 0;
    return n;
}

void BlastEffect::update() {
    if (!alive) return;
    ++age;
    // Old puffs advance before new ones are thrown, so a slot freed here can be filled again in
    // the same frame and a new puff is drawn once before its first update.
    for (auto& p : puffs) {
        if (!p) continue;
        p->update();
        if (!p->isAlive()) p.reset();
    }
    // Two puffs a frame for 40 frames; each lives 8, so at most 16 are ever in the air.
    if (age <= 40) {
        throwPuff();
        throwPuff();
        // The age was raised above, so this holds at 1, 5, 9 and so on up to 37: ten sounds in
        // all.
        if (age % 4 == 1) emitSound(soundEvents, app, sounds::Spray);
    }
    // Throwing comes before this test, so the count cannot be zero while puffs are still being
    // thrown; afterwards the blast lasts until its last puff ends.
    if (puffCount() == 0) alive = 0;
}

void BlastEffect::throwPuff() {
    for (auto& p : puffs) {
        if (p) continue;
        // The angle is drawn before the radius, and swapping the two would change what the same
        // random numbers give. The radius runs from 15 to 104, and dy is subtracted below because
        // y grows downwards on the screen.
        int a = random->below(256);
        float r = static_cast<float>(random->below(90) + 15);
        int dx = roundToInt(cosOf(a) * r);
        int dy = roundToInt(sinOf(a) * r);
        p = std::make_unique<PuffEffect>(app, cx + dx, cy - dy);
        return;
    }
}

void BlastEffect::draw(Surface* target) {
    if (!alive) return;
    for (auto& p : puffs)
        if (p) p->draw(target);
}

BurstEffect::BurstEffect(SceneContext* owner, int x, int y) : Effect(owner) {
    static const int headings[5] = {96, 32, 160, 224, -1};
    for (int i = 0; i < 5; ++i) {
        sprites[i] = std::make_unique<Sprite>(bitmaps::SparkleAnimation);
        sprites[i]->setFrameDelay(1);
        sprites[i]->centreAt(x, y);
        sprites[i]->setSpeed(1.6f);
        sprites[i]->setHeading(headings[i]);
    }
}

void BurstEffect::update() {
    if (!alive) return;
    ++age;
    for (auto& s : sprites) {
        s->step();
        s->animate();
    }
    // The five sprites share one strip and one delay and animate together, so the first can answer
    // for the others.
    if (!sprites[0]->isFirstCycle()) alive = 0;
}

void BurstEffect::draw(Surface* target) {
    if (!alive) return;
    for (auto& s : sprites) s->draw(target);
}

void Effect::save(StateWriter& out) const {
    out.put(age);
    out.put(alive);
}

void Effect::load(StateReader& in) {
    in.get(age);
    in.get(alive);
}

void SpriteEffect::save(StateWriter& out) const {
    Effect::save(out);
    sprite_->saveMotion(out);
}

void SpriteEffect::load(StateReader& in) {
    Effect::load(in);
    sprite_->loadMotion(in);
}

void BlastEffect::save(StateWriter& out) const {
    Effect::save(out);
    out.put(cx);
    out.put(cy);
    for (const auto& p : puffs) {
        out.put(static_cast<uint8_t>(p ? 1 : 0));
        if (p) p->save(out);
    }
}

void BlastEffect::load(StateReader& in) {
    Effect::load(in);
    in.get(cx);
    in.get(cy);
    for (auto& p : puffs) {
        if (in.get<uint8_t>() == 0) {
            p.reset();
            continue;
        }
        // Made at 0, 0 because the saved motion is read into it next. It gets no random source or
        // sound list, as a puff's own code uses neither.
        if (!p) p = std::make_unique<PuffEffect>(app, 0, 0);
        p->load(in);
    }
}

void BurstEffect::save(StateWriter& out) const {
    Effect::save(out);
    for (const auto& s : sprites) s->saveMotion(out);
}

void BurstEffect::load(StateReader& in) {
    Effect::load(in);
    for (auto& s : sprites) s->loadMotion(in);
}

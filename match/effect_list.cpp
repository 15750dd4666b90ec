/*
 * Keeps the running effects in a fixed array where a null pointer is a free slot. Spawning fills
 * the lowest free one, updating frees the finished ones, and drawing goes by slot number, so a
 * higher slot is painted over a lower one. Spawning and loading share make(), which turns a kind
 * into an object.
 */
#include "match/effect_list.h"

#include <utility>

#include "gfx/state_io.h"
#include "match/sound_events.h"

EffectList::EffectList(SceneContext* owner) : app(owner) {}

EffectList::~EffectList() { clear(); }

void EffectList::clear() {
    for (auto& s : slots) s.reset();
}

int EffectList::findFreeSlot() const {
    for (int i = 0; i < Slots; ++i)
        if (!slots[i]) return i;
    return -1;
}

int EffectList::liveCount() const {
    int n = 0;
    for (const auto& s : slots) n += s ? 1 : 0;
    return n;
}

std::unique_ptr<Effect> EffectList::make(int kind, int x, int y) const {
    std::unique_ptr<Effect> e;
    switch (kind) {
        case EffectRing: e = std::make_unique<RingEffect>(app, x, y); break;
        case EffectPuff: e = std::make_unique<PuffEffect>(app, x, y); break;
        case EffectBlast: e = std::make_unique<BlastEffect>(app, x, y); break;
        case EffectSparkle: e = std::make_unique<SparkleEffect>(app, x, y); break;
        case EffectBurst: e = std::make_unique<BurstEffect>(app, x, y); break;
        case EffectRipple: e = std::make_unique<RippleEffect>(app, x, y); break;
        default: return nullptr;
    }
    // An effect gets the sources the list holds at this moment, so use() on the list has to come
    // before the first effect is made.
    e->use(random, soundEvents);
    return e;
}

void EffectList::spawn(int kind, int x, int y) {
    int s = findFreeSlot();
    if (s < 0) return;
    std::unique_ptr<Effect> e = make(kind, x, y);
    if (!e) return;
    slots[s] = std::move(e);
    // Played here and not in make(), so that loading a saved match makes its rings silently.
    if (kind == EffectRing) emitSound(soundEvents, app, sounds::ItemAppears);
}

void EffectList::save(StateWriter& out) const {
    for (const auto& s : slots) {
        // The kind is stored plus one to leave 0 for an empty slot: a ring (0) is written as 1, a
        // ripple (5) as 6.
        out.put(static_cast<uint8_t>(s ? s->kind() + 1 : 0));
        if (s) s->save(out);
    }
}

void EffectList::load(StateReader& in) {
    for (auto& s : slots) {
        const int kind = in.get<uint8_t>() - 1;
        if (kind < 0) {
            s.reset();
            continue;
        }
        if (!s || s->kind() != kind) s = make(kind, 0, 0);
        if (!s) {
            in.fail();  // not a kind of ours: the reader has lost its place
            return;
        }
        s->load(in);
    }
}

void EffectList::update() {
    for (auto& s : slots) {
        if (!s) continue;
        s->update();
        if (!s->isAlive()) s.reset();
    }
}

void EffectList::draw(Surface* target) {
    for (auto& s : slots)
        if (s) s->draw(target);
}

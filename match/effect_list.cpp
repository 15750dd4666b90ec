#include "match/effect_list.h"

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

void EffectList::spawn(int kind, int x, int y) {
    int s = findFreeSlot();
    if (s < 0) return;
    switch (kind) {
        case EffectRing: slots[s] = std::make_unique<RingEffect>(app, x, y); break;
        case EffectPuff: slots[s] = std::make_unique<PuffEffect>(app, x, y); break;
        case EffectBlast: slots[s] = std::make_unique<BlastEffect>(app, x, y); break;
        case EffectSparkle: slots[s] = std::make_unique<SparkleEffect>(app, x, y); break;
        case EffectBurst: slots[s] = std::make_unique<BurstEffect>(app, x, y); break;
        case EffectRipple: slots[s] = std::make_unique<RippleEffect>(app, x, y); break;
        default: break;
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

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "tests/match/world_fixture.h"

namespace {

// A seeded run only repeats if every random draw is made in the same order. Each case
// does one thing from a known seed and compares what it produced with the draws replayed,
// in the order the game makes them, from the same seed: two draws swapped, one too many
// or one missing moves the result.
struct DrawCase {
    const char* name;
    std::function<void(World&)> setUp;                      // before the seed is set
    std::function<void(World&)> act;                        // from the seed
    std::function<std::vector<int>(World&)> observe;        // what it produced
    std::function<std::vector<int>(RandomSource&)> replay;  // the same draws by hand
};

std::vector<int> centreOf(const Effect* e) {
    const auto* s = dynamic_cast<const SpriteEffect*>(e);
    if (s == nullptr) return {};
    return {s->sprite().getCentreX(), s->sprite().getCentreY()};
}

// The centres of the puffs the blast in slot 0 holds.
std::vector<int> puffCentres(World& w) {
    const auto* blast = dynamic_cast<const BlastEffect*>(w.effects.at(0));
    std::vector<int> out;
    if (blast == nullptr) return out;
    for (int i = 0; i < BlastEffect::PuffSlots; ++i)
        if (const PuffEffect* p = blast->puff(i)) {
            out.push_back(p->sprite().getCentreX());
            out.push_back(p->sprite().getCentreY());
        }
    return out;
}

// A blast's first update throws two puffs around (x, y).
std::vector<int> firstTwoPuffs(RandomSource& random, int x, int y) {
    std::vector<int> out;
    for (int n = 0; n < 2; ++n) {
        int a = random.below(256);
        float r = static_cast<float>(random.below(90) + 15);
        out.push_back(x + roundToInt(cosOf(a) * r));
        out.push_back(y - roundToInt(sinOf(a) * r));
    }
    return out;
}

const DrawCase Cases[] = {
    {"item placed: x, then y", [](World&) {}, [](World& w) { w.item.placeRandomly(); },
     [](World& w) {
         return std::vector<int>{w.item.getX(), w.item.getY()};
     },
     [](RandomSource& r) {
         int x = r.below(595 - 1) + 1;
         int y = r.below(403 - 1) + 1;
         return std::vector<int>{x, y};
     }},
    {"sprayed dot: x, then y; the puff at the dot's centre", [](World&) {},
     [](World& w) { w.p(0).sprayDot(); }, [](World& w) { return centreOf(w.effects.at(0)); },
     [](RandomSource& r) {
         int x = r.below(604 - 5) + 5;
         int y = r.below(412 - 5) + 5;
         return std::vector<int>{x + 16, y + 16};
     }},
    {"potion: one delay per affected rival, in rivals order; the bumped one draws nothing",
     [](World& w) {
         w.p(1).setCondition(ConditionBumped);
         w.putItem(ItemPotion, 300, 200);
     },
     [](World& w) { w.p(2).applyItem(); },  // rivals 0, 1 (bumped), 3
     [](World& w) {
         return std::vector<int>{w.p(0).reactionDelay(), w.p(1).reactionDelay(),
                                 w.p(3).reactionDelay()};
     },
     [](RandomSource& r) {
         int first = r.below(80);
         int second = r.below(80);
         return std::vector<int>{first, 0, second};
     }},
    {"wall: the spread of the reflected heading",
     [](World& w) {
         for (int i = 1; i < 4; ++i) w.p(i).setKind(DISABLED);
         w.place(0, 1, 200, 96);
     },
     [](World& w) { w.p(0).steer(0); },
     [](World& w) { return std::vector<int>{w.p(0).steerTarget()}; },
     [](RandomSource& r) {
         return std::vector<int>{wrapDirection(mirrorDirectionX(96) + 4 * r.below(5) - 8)};
     }},
    {"blast: per puff the direction, then the distance; up is minus y",
     [](World& w) { w.effects.spawn(EffectBlast, 320, 220); },
     [](World& w) { w.effects.update(); },  // age 1: two puffs
     puffCentres, [](RandomSource& r) { return firstTwoPuffs(r, 320, 220); }},
    {"rocket: the blast thrown from the item's centre",
     [](World& w) { w.putItem(ItemRocket, 300, 200); },  // centre (322, 222)
     [](World& w) {
         w.p(1).applyItem();
         w.effects.update();
     },
     puffCentres, [](RandomSource& r) { return firstTwoPuffs(r, 322, 222); }},
};

TEST(RandomOrder, DrawsAreMadeInTheGamesOrder) {
    for (const DrawCase& c : Cases) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            World w(seed);
            c.setUp(w);
            w.random.seed(seed);
            c.act(w);
            std::vector<int> got = c.observe(w);
            RandomSource replayed(seed);
            std::vector<int> want = c.replay(replayed);
            ASSERT_FALSE(want.empty()) << c.name;
            EXPECT_EQ(got, want) << c.name << ", seed " << seed;
        }
    }
}

}  // namespace

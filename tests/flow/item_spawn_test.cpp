// Placing a magic item: its random draws come in a fixed order, which every seeded run
// depends on.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "match/effect.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "match/status_bar.h"
#include "tests/flow/match_fixture.h"

namespace {

struct Spawn {
    int type, x, y;
    std::vector<int> delays;
    bool operator==(const Spawn& o) const {
        return type == o.type && x == o.x && y == o.y && delays == o.delays;
    }
};

std::ostream& operator<<(std::ostream& os, const Spawn& s) {
    os << "type " << s.type << " at " << s.x << "," << s.y << " delays";
    for (int d : s.delays) os << " " << d;
    return os;
}

// The draws by hand, from the seed already set: the kind out of `kinds`, then places
// until the item's centre is 140 pixels from every painter that takes part, then one
// reaction delay per painter in index order.
Spawn replay(MatchScene& scene, int kinds, RandomSource& random) {
    const int order[6] = {ItemShoe, ItemBrushes, ItemRocket, ItemRockets, ItemPotion, ItemClock};
    const MagicItem& item = scene.magicItem();
    Spawn s;
    s.type = order[random.below(kinds)];
    for (bool far = false; !far;) {
        s.x = random.below(item.maxX() - item.minX()) + item.minX();
        s.y = random.below(item.maxY() - item.minY()) + item.minY();
        const int cx = s.x + item.getWidth() / 2, cy = s.y + item.getHeight() / 2;
        far = true;
        for (int i = 0; i < 4; ++i) {
            const Painter& p = scene.painter(i);
            if (p.kind() != DISABLED &&
                distanceBetween(cx, cy, p.getCentreX(), p.getCentreY()) < 140.0)
                far = false;
        }
    }
    for (int i = 0; i < 4; ++i) s.delays.push_back(random.below(25) + 5);
    return s;
}

bool ringCentredOn(const MatchScene& scene, int cx, int cy) {
    for (int slot = 0; slot < EffectList::Slots; ++slot) {
        const auto* ring = dynamic_cast<const RingEffect*>(scene.effects().at(slot));
        if (ring && ring->sprite().getCentreX() == cx && ring->sprite().getCentreY() == cy)
            return true;
    }
    return false;
}

TEST(ItemSpawn, DrawsKindThenPlaceThenDelaysFromTheRightNumberOfKinds) {
    struct Case {
        const char* what;
        bool battle;
        int due;    // items fallen due this round, the one being placed included
        int kinds;  // how many kinds it is drawn from
    };
    const Case cases[] = {
        {"first battle item", true, 1, 6},
        {"second battle item", true, 2, 6},
        {"third battle item, never the clock", true, 3, 5},
        {"ranking item, painters 1 to 3 left out", false, 1, 4},
        {"second ranking item", false, 2, 4},
    };
    for (const Case& c : cases) {
        MatchSetup setup;
        setup.battle = c.battle;
        // A disabled painter standing at the centre must not push the item away.
        setup.kinds = {{HUMAN, COMPUTER, DISABLED, COMPUTER}};
        MatchGame m(setup);
        // Up to the frame that would place it.
        for (int n = 0; n < 5000 && m.inMatch(); ++n) {
            const StatusBar& bar = m.scene().statusBar();
            if (m.scene().phase() == PhasePlay && bar.itemDue() && bar.itemsSpawned() == c.due)
                break;
            m.game.frame();
        }
        ASSERT_TRUE(m.inMatch()) << c.what;
        MatchScene& scene = m.scene();
        ASSERT_EQ(scene.statusBar().itemsSpawned(), c.due) << c.what;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            scene.randomSource().seed(seed);
            // What the placing asks to be heard joins the frame's sounds.
            const size_t soundsBefore = scene.soundEvents().ids().size();
            scene.spawnMagicItem();
            Spawn got{
                scene.magicItem().type(), scene.magicItem().getX(), scene.magicItem().getY(), {}};
            for (int i = 0; i < 4; ++i) got.delays.push_back(scene.painter(i).reactionDelay());
            const std::vector<int> heard(scene.soundEvents().ids().begin() + soundsBefore,
                                         scene.soundEvents().ids().end());
            RandomSource replayed(seed);
            EXPECT_EQ(got, replay(scene, c.kinds, replayed)) << c.what << ", seed " << seed;
            // The ring that announces it, at its centre.
            EXPECT_TRUE(ringCentredOn(scene, scene.magicItem().getCentreX(),
                                      scene.magicItem().getCentreY()))
                << c.what << ", seed " << seed;
            EXPECT_EQ(heard, std::vector<int>{174}) << c.what << ", seed " << seed;
        }
    }
}

}  // namespace

// What the match scene puts on the screen over the play field: the countdown pictures and
// the item pause's portrait and banner, and the bare paint under the tally, as presented.
#include <gtest/gtest.h>

#include "match/canvas.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "tests/flow/match_fixture.h"

namespace {

TEST(MatchPicture, CountdownShowsThreeTwoOneThenGo) {
    MatchGame m;
    ASSERT_GE(m.runUntilPhase(PhaseCountdown), 0);
    Sprite digits(156, 3), go(155, 1);
    // Both centred on (320, 224).
    const int dx = 320 - digits.getWidth() / 2, dy = 224 - digits.getHeight() / 2;
    const int gx = 320 - go.getWidth() / 2, gy = 224 - go.getHeight() / 2;
    struct Shown {
        unsigned counter;
        int digitFrame;  // -1: the word Go!
    };
    const Shown expected[] = {{0, 2},  {19, 2}, {20, 1},  {39, 1},
                              {40, 0}, {59, 0}, {60, -1}, {79, -1}};
    size_t k = 0;
    for (unsigned c = 0; c < 80 && k < sizeof expected / sizeof expected[0]; ++c) {
        ASSERT_EQ(m.scene().phaseCounter(), c);
        m.game.frame();
        if (expected[k].counter != c) continue;
        const platform::HeadlessFrame& shown = m.game.presented();
        for (int f = 0; f < 3; ++f) {
            digits.setFrame(f);
            EXPECT_EQ(showsSprite(shown, digits, dx, dy), f == expected[k].digitFrame)
                << "counter " << c << ", digit frame " << f;
        }
        EXPECT_EQ(showsSprite(shown, go, gx, gy), expected[k].digitFrame < 0) << "counter " << c;
        ++k;
    }
    EXPECT_EQ(m.scene().phase(), PhasePlay);
}

TEST(MatchPicture, ItemPauseShowsTheCollectorInBattleAndOnlyTheBannerInRanking) {
    struct Case {
        const char* what;
        bool battle;
        int collector;
        int bannerY;  // the banner's centre
    };
    const Case cases[] = {
        {"battle, pink collects", true, 0, 274},
        {"battle, orange collects", true, 2, 274},
        {"ranking", false, 0, 224},
    };
    for (const Case& c : cases) {
        MatchSetup s;
        s.battle = c.battle;
        s.kinds = {{HUMAN, COMPUTER, COMPUTER, COMPUTER}};
        MatchGame m(s);
        ASSERT_GE(m.runUntilPhase(PhasePlay), 0) << c.what;
        // An item right on the collector: the next frame of play finds it touched.
        MagicItem& item = m.scene().magicItem();
        const Painter& p = m.scene().painter(c.collector);
        item.setType(ItemShoe);
        item.placeAt(p.getCentreX() - item.getWidth() / 2, p.getCentreY() - item.getHeight() / 2);
        m.game.frame();
        ASSERT_EQ(m.scene().phase(), PhaseItemGot) << c.what;
        ASSERT_EQ(m.scene().itemCollector(), c.collector) << c.what;
        Sprite banner(221, 1), portrait(211, 4);
        portrait.setTransparent(0);
        const int bx = 320 - banner.getWidth() / 2, by = c.bannerY - banner.getHeight() / 2;
        const int px = 320 - portrait.getWidth() / 2, py = 188 - portrait.getHeight() / 2;
        for (int f = 0; f < 20; ++f) {
            m.game.frame();
            const platform::HeadlessFrame& shown = m.game.presented();
            EXPECT_TRUE(showsSprite(shown, banner, bx, by)) << c.what << ", frame " << f;
            // Above the ranking banner's top, which would cover its lower part.
            const int clear = 224 - banner.getHeight() / 2;
            for (int who = 0; who < 4; ++who) {
                portrait.setFrame(who);
                EXPECT_EQ(showsSprite(shown, portrait, px, py, clear),
                          c.battle && who == c.collector)
                    << c.what << ", frame " << f << ", portrait " << who;
            }
        }
        EXPECT_EQ(m.scene().phase(), PhasePlay) << c.what;
        // Play again: neither is on show.
        m.game.frame();
        EXPECT_FALSE(showsSprite(m.game.presented(), banner, bx, by)) << c.what;
    }
}

// Whether rows 0 to 447 of the picture are the canvas's own pixels, nothing over them.
bool bareCanvas(const platform::HeadlessFrame& shown, const Surface& canvas) {
    for (int row = 0; row < 448; ++row)
        for (int col = 0; col < 640; ++col)
            if (shown.at(col, row) != canvas.pixels()[row * canvas.pitch() + col]) return false;
    return true;
}

TEST(MatchPicture, TheTallyShowsThePaintWithoutPaintersOrItem) {
    for (bool battle : {true, false}) {
        MatchSetup s;
        s.battle = battle;
        MatchGame m(s);
        ASSERT_GE(m.runUntilPhase(PhaseRoundOver), 0) << battle;
        m.game.frames(29);
        ASSERT_EQ(m.scene().phase(), PhaseRoundOver) << battle;
        ASSERT_EQ(m.scene().phaseCounter(), 29u) << battle;
        const Surface& canvas = *m.scene().canvas().surface();
        m.game.frame();  // the last frame of standing still: the painters on show
        EXPECT_FALSE(bareCanvas(m.game.presented(), canvas)) << battle;
        ASSERT_EQ(m.scene().phase(), PhaseTally) << battle;
        m.game.frame();  // the panel starts above the screen
        EXPECT_TRUE(bareCanvas(m.game.presented(), canvas)) << battle;
    }
}

}  // namespace

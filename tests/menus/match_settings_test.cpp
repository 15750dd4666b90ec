/*
 * Checks the match settings through their public calls alone: the defaults, how each value cycles
 * or toggles, and the reset. Each test starts from a fresh object, so the expected values count
 * from the defaults, not from zero.
 */
#include "menus/match_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchSettings, StartsFromTheDefaults) {
    MatchSettings s;
    EXPECT_EQ(s.winsNeeded(), 2);
    EXPECT_EQ(s.isSingleBattle(), 1);
    EXPECT_EQ(s.isBattleMode(), 1);
    const int kinds[4] = {HUMAN, COMPUTER, COMPUTER, COMPUTER};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.playerKind(i), kinds[i]) << "painter " << i;
}

TEST(MatchSettings, WinsCycleOneToThreeAndBack) {
    MatchSettings s;
    // Starting at 2, five presses pass the wrap from 3 to 1 twice.
    const int expected[] = {3, 1, 2, 3, 1};
    for (int want : expected) {
        s.cycleWinsNeeded();
        EXPECT_EQ(s.winsNeeded(), want);
    }
}

TEST(MatchSettings, BattleTypeToggles) {
    MatchSettings s;
    s.toggleBattleType();
    EXPECT_EQ(s.isSingleBattle(), 0);
    s.toggleBattleType();
    EXPECT_EQ(s.isSingleBattle(), 1);
}

TEST(MatchSettings, KindsCycleHumanComputerDisabledForThatPainterOnly) {
    struct Case {
        int painter;
        int presses;
        int kinds[4];
    };
    // Each row gives the kinds of all four painters, so a press that leaked to a neighbour would
    // show. Painter 0 starts as HUMAN and the others as COMPUTER, so two presses take painter 2
    // through DISABLED to HUMAN, and three bring any painter back to its start.
    const Case cases[] = {
        {0, 1, {COMPUTER, COMPUTER, COMPUTER, COMPUTER}},
        {0, 2, {DISABLED, COMPUTER, COMPUTER, COMPUTER}},
        {0, 3, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {1, 1, {HUMAN, DISABLED, COMPUTER, COMPUTER}},
        {2, 2, {HUMAN, COMPUTER, HUMAN, COMPUTER}},
        {3, 3, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
        {3, 4, {HUMAN, COMPUTER, COMPUTER, DISABLED}},
    };
    for (const Case& c : cases) {
        MatchSettings s;
        for (int i = 0; i < c.presses; ++i) s.cyclePlayerKind(c.painter);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.playerKind(i), c.kinds[i])
                << "painter " << c.painter << " x" << c.presses << ", kind of " << i;
    }
}

TEST(MatchSettings, BattleModeIsStoredAsOneOrZero) {
    MatchSettings s;
    // Zero goes first because the default is already 1; the 7 then has to change the stored value.
    s.setBattleMode(0);
    EXPECT_EQ(s.isBattleMode(), 0);
    s.setBattleMode(7);
    EXPECT_EQ(s.isBattleMode(), 1);
}

TEST(MatchSettings, ResetRestoresEverything) {
    MatchSettings s;
    // Every value leaves its default first, or a reset that did nothing would pass: wins go to 3,
    // both flags to 0, painter 0 to COMPUTER and the rest to DISABLED.
    s.cycleWinsNeeded();
    s.toggleBattleType();
    s.setBattleMode(0);
    for (int i = 0; i < 4; ++i) s.cyclePlayerKind(i);
    s.reset();
    EXPECT_EQ(s.winsNeeded(), 2);
    EXPECT_EQ(s.isSingleBattle(), 1);
    EXPECT_EQ(s.isBattleMode(), 1);
    EXPECT_EQ(s.playerKind(0), HUMAN);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(s.playerKind(i), COMPUTER);
}

}  // namespace

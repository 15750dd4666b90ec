/*
 * Holds the match choices and keeps each within its range, whether they are cycled one at a time
 * or assigned together.
 */
#include "menus/match_settings.h"

MatchSettings::MatchSettings() { reset(); }

MatchSettings::~MatchSettings() = default;

void MatchSettings::reset() {
    winsNeeded_ = 2;
    singleBattle = 1;
    battleMode = 1;
    playerKinds[0] = HUMAN;
    playerKinds[1] = playerKinds[2] = playerKinds[3] = COMPUTER;
}

void MatchSettings::assign(int battle, int single, int wins, const int kinds[4]) {
    battleMode = battle ? 1 : 0;
    singleBattle = single ? 1 : 0;
    // Wins go to the nearest bound, 0 to 1 and 7 to 3, but a player kind out of range becomes
    // DISABLED.
    winsNeeded_ = wins < 1 ? 1 : wins > 3 ? 3 : wins;
    for (int i = 0; i < 4; ++i)
        playerKinds[i] = kinds[i] < HUMAN || kinds[i] > DISABLED ? DISABLED : kinds[i];
}

void MatchSettings::cycleWinsNeeded() {
    winsNeeded_ += 1;
    if (winsNeeded_ > 3) winsNeeded_ = 1;
}

void MatchSettings::toggleBattleType() { singleBattle = singleBattle == 0 ? 1 : 0; }

void MatchSettings::cyclePlayerKind(int i) {
    // i has to be 0 to 3.
    int& kind = playerKinds[i];
    kind = kind == HUMAN ? COMPUTER : kind == COMPUTER ? DISABLED : HUMAN;
}

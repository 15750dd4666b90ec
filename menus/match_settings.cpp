/*
 * Holds the match choices and steps them round fixed cycles, so that a menu can change a value
 * with a single button.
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

void MatchSettings::cycleWinsNeeded() {
    winsNeeded_ += 1;
    if (winsNeeded_ > 3) winsNeeded_ = 1;
}

void MatchSettings::toggleBattleType() { singleBattle = singleBattle == 0 ? 1 : 0; }

// The index is not checked and must be 0 to 3.
void MatchSettings::cyclePlayerKind(int i) {
    int& kind = playerKinds[i];
    kind = kind == HUMAN ? COMPUTER : kind == COMPUTER ? DISABLED : HUMAN;
}

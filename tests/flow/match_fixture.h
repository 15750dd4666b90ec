#pragma once
// A headless game taken straight into a match with chosen settings, and ways to run it
// to a phase.
#include <array>

#include "app/game_app.h"
#include "match/match_scene.h"
#include "menus/match_settings.h"
#include "tests/support/test_game.h"

struct MatchSetup {
    bool battle = true;
    bool single = true;
    int wins = 2;
    std::array<int, 4> kinds = {{COMPUTER, COMPUTER, COMPUTER, COMPUTER}};
};

inline void applySetup(MatchSettings& s, const MatchSetup& m) {
    s.reset();
    s.setBattleMode(m.battle);
    if (!m.single) s.toggleBattleType();
    while (s.winsNeeded() != m.wins) s.cycleWinsNeeded();
    for (int i = 0; i < 4; ++i)
        while (s.playerKind(i) != m.kinds[i]) s.cyclePlayerKind(i);
}

class MatchGame {
public:
    explicit MatchGame(const MatchSetup& setup = MatchSetup(), unsigned seed = 1) : game(seed) {
        applySetup(*game.app().settings, setup);
        game.app().sceneId = SceneMatchStart;
        game.frame();  // creates the scene; the next frame is its first step
        game.sounds();
    }
    MatchScene& scene() { return *game.app().matchScene; }
    bool inMatch() { return game.app().sceneId == SceneMatch && game.app().matchScene; }
    // Frames until the match is in `phase`, at most `limit`; the number run, or -1.
    int runUntilPhase(int phase, int limit = 20000) {
        for (int n = 0; n <= limit; ++n) {
            if (!inMatch()) return -1;
            if (scene().phase() == phase) return n;
            game.frame();
        }
        return -1;
    }
    TestGame game;
};

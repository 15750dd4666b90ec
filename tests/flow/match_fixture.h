#pragma once
// A headless game taken straight into a match with chosen settings, and ways to run it
// to a phase.
#include <array>

#include "app/game_app.h"
#include "gfx/sprite.h"
#include "match/match_scene.h"
#include "menus/match_settings.h"
#include "platform/surface.h"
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
        applySetup(game.app().settings(), setup);
        game.app().setSceneId(SceneMatchStart);
        game.frame();  // creates the scene; the next frame is its first step
        game.sounds();
    }
    MatchScene& scene() { return *game.app().sceneAs<MatchScene>(); }
    bool inMatch() {
        return game.app().sceneId() == SceneMatch && game.app().sceneAs<MatchScene>();
    }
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

// Whether the picture shows the sprite's current frame with its top-left at (x, y): every
// pixel the sprite covers there, above row `above`, has the sprite's colour, whatever lies
// around it.
inline bool showsSprite(const platform::HeadlessFrame& picture, Sprite& sprite, int x, int y,
                        int above = 1 << 30) {
    // Drawn over black and over white, the pixels that agree are the sprite's own.
    platform::Surface black(picture.width, picture.height), white(picture.width, picture.height);
    black.fill(nullptr, 0);
    white.fill(nullptr, 255);
    sprite.drawAt(x, y, &black);
    sprite.drawAt(x, y, &white);
    int covered = 0;
    for (int row = 0; row < picture.height && row < above; ++row) {
        for (int col = 0; col < picture.width; ++col) {
            const uint8_t own = black.pixels()[row * black.pitch() + col];
            if (own != white.pixels()[row * white.pitch() + col]) continue;
            ++covered;
            if (picture.at(col, row) != own) return false;
        }
    }
    return covered > 0;
}

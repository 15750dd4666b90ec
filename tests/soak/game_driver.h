#pragma once
// Plays the real game as a player at the keyboard would: waits until a menu takes input,
// taps keys one frame apart (a key held over two frames is pressed only once), sets up a
// battle row by row on the setup screen, steers with held arrows and types names into
// the name entry. Every frame goes through frame(), so a watcher sees all of them.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "base/high_score_entry.h"
#include "base/high_score_table.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "match/ranking_scene.h"
#include "match/results_scene.h"
#include "menus/match_settings.h"
#include "menus/menu_phase.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"
#include "platform/key_codes.h"
#include "tests/support/test_game.h"

namespace drive {

namespace key = platform::key;

struct Battle {
    int single = 1;  // 0 team battle
    int wins = 1;
    int kinds[4] = {COMPUTER, COMPUTER, COMPUTER, COMPUTER};
};

inline std::string describe(const Battle& b) {
    std::string s = b.single ? "single" : "team";
    s += " wins " + std::to_string(b.wins) + " kinds";
    for (int k : b.kinds) s += " " + std::to_string(k);
    return s;
}

// The scan code of a character the name entry accepts; 0 for any other.
inline int keyFor(char c) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int firstCode[] = {key::Q, key::A, key::Z};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == c) return firstCode[r] + i;
    if (c >= '1' && c <= '9') return key::Digit1 + (c - '1');
    if (c == '0') return key::Digit0;
    if (c == ' ') return key::Space;
    if (c == '-') return key::Minus;
    if (c == '.') return key::Period;
    return 0;
}

// The name the match scene records for a typed text: at most 15 characters kept, blanks
// at both ends removed, nothing left gives KOVRIN.
inline std::string recordedName(const std::string& typed) {
    std::string kept = typed.substr(0, 15);
    size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return "KOVRIN";
    size_t last = kept.find_last_not_of(' ');
    return kept.substr(first, last - first + 1);
}

class Player {
public:
    explicit Player(TestGame& game) : game_(game) {}

    // Called after every frame; returns false to stop the drive (an invariant broke).
    void watch(std::function<bool()> watcher) { watcher_ = std::move(watcher); }
    bool ok() const { return ok_; }
    long framesRun() const { return frames_; }
    const std::string& failure() const { return failure_; }

    bool frame() {
        if (!ok_) return false;
        game_.frame();
        frames_ += 1;
        if (watcher_ && !watcher_()) fail("an invariant broke");
        return ok_;
    }
    bool frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!frame()) return false;
        return true;
    }
    bool untilScene(int id, int limit) {
        for (int i = 0; i < limit && game_.app().sceneId() != id; ++i)
            if (!frame()) return false;
        return game_.app().sceneId() == id ||
               fail("scene " + std::to_string(id) + " never came, still in " +
                    std::to_string(game_.app().sceneId()));
    }
    bool until(const std::function<bool()>& condition, int limit, const std::string& what) {
        for (int i = 0; i < limit && !condition(); ++i)
            if (!frame()) return false;
        return condition() || fail(what + " never came");
    }

    // The menu phase of the scene running now, -1 when it is not a menu.
    int menuPhase() const {
        GameApp& app = game_.app();
        switch (app.sceneId()) {
            case SceneTitle: return app.sceneAs<TitleScene>()->phase();
            case SceneSetup: return app.sceneAs<SetupScene>()->phase();
            case SceneRanking: return app.sceneAs<RankingScene>()->phase();
            case SceneResults: return app.sceneAs<ResultsScene>()->phase();
            default: return -1;
        }
    }
    int menuCursor() const {
        GameApp& app = game_.app();
        switch (app.sceneId()) {
            case SceneTitle: return app.sceneAs<TitleScene>()->cursor();
            case SceneSetup: return app.sceneAs<SetupScene>()->cursor();
            case SceneRanking: return app.sceneAs<RankingScene>()->cursor();
            default: return -1;
        }
    }

    // Waits for the menu to take input, taps the key, then lets one frame pass with it up.
    // The menu's first active frame is let pass too: input is read only in that phase, so
    // its first read compares with whatever the scene before read last, and a key that was
    // down then does not count as pressed again.
    bool menuTap(int code) {
        if (!until([this] { return menuPhase() == MenuActive; }, 400, "a menu taking input"))
            return false;
        if (!frame()) return false;
        game_.press(code);
        bool ran = frame();
        game_.release(code);
        return ran && frame();
    }
    // Up or Down until the cursor is on `item`, at most `count` steps.
    bool menuChoose(int item, int count) {
        for (int i = 0; i <= count && menuCursor() != item; ++i)
            if (!menuTap(key::Down)) return false;
        return menuCursor() == item ||
               fail("the cursor never reached item " + std::to_string(item));
    }

    // From the logo or any menu: to the title menu taking input.
    bool toTitle() {
        for (int i = 0; i < 3 && game_.app().sceneId() != SceneTitle; ++i) {
            int id = game_.app().sceneId();
            if (id == SceneLogo || id == SceneLogoStart) {
                if (!untilScene(SceneTitle, 400)) return false;
            } else if (!menuTap(key::Escape) || !untilScene(SceneTitle, 200)) {
                return false;
            }
        }
        return until([this] { return menuPhase() == MenuActive; }, 200, "the title taking input");
    }

    // On the setup screen: every row to the battle's value by the screen's own keys,
    // then START (the match begins once the closing wipe is over).
    bool setUpAndStart(const Battle& b) {
        MatchSettings& s = game_.app().settings();
        auto confirmUntil = [&](int row, const std::function<bool()>& done) {
            if (!menuChoose(row, 8)) return false;
            for (int i = 0; i < 3 && !done(); ++i)
                if (!menuTap(key::Return)) return false;
            return done() || fail("setup row " + std::to_string(row) + " never took its value");
        };
        if (!confirmUntil(RowWinMatch, [&] { return s.winsNeeded() == b.wins; })) return false;
        if (!confirmUntil(RowBattleType, [&] { return s.isSingleBattle() == b.single; }))
            return false;
        for (int i = 0; i < 4; ++i)
            if (!confirmUntil(RowPlayer1 + i, [&] { return s.playerKind(i) == b.kinds[i]; }))
                return false;
        return menuChoose(RowStart, 8) && menuTap(key::Return) && untilScene(SceneMatch, 100);
    }

    // Holds Left, Right or neither for random stretches while a human painter plays.
    void steerRandomly(std::mt19937& rng) {
        if (holdLeft_ > 0) {
            holdLeft_ -= 1;
            return;
        }
        game_.release(key::Left);
        game_.release(key::Right);
        int choice = static_cast<int>(rng() % 3);
        if (choice == 1) game_.press(key::Left);
        if (choice == 2) game_.press(key::Right);
        holdLeft_ = 5 + static_cast<int>(rng() % 36);
    }
    void releaseSteering() {
        game_.release(key::Left);
        game_.release(key::Right);
        holdLeft_ = 0;
    }

    // Types text a few characters a frame, as the keyboard's buffer delivers them, then Return.
    bool typeName(const std::string& text, std::mt19937& rng) {
        size_t i = 0;
        while (i < text.size()) {
            int burst = 1 + static_cast<int>(rng() % 3);
            for (; burst > 0 && i < text.size(); --burst, ++i) {
                int code = keyFor(text[i]);
                game_.press(code);
                game_.release(code);
            }
            if (!frame()) return false;
        }
        game_.press(key::Return);
        game_.release(key::Return);
        return frame();
    }

    bool fail(const std::string& what) {
        if (ok_) failure_ = what + " (after " + std::to_string(frames_) + " frames)";
        ok_ = false;
        return false;
    }

private:
    TestGame& game_;
    std::function<bool()> watcher_;
    bool ok_ = true;
    long frames_ = 0;
    int holdLeft_ = 0;
    std::string failure_;
};

// A random name for the entry: letters, digits, '-', '.' and blanks, blanks at the ends
// now and then, sometimes longer than the field or blanks only.
inline std::string randomName(std::mt19937& rng) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.    ";
    int length = static_cast<int>(rng() % 18);
    std::string s;
    if (rng() % 5 == 0) return std::string(static_cast<size_t>(rng() % 4), ' ');
    for (int i = 0; i < length; ++i) s += alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

}  // namespace drive

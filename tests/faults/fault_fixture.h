#pragma once
// What the fault tests share: a picture of the game's state to compare two runs by, the
// places in the game a player can be in, and reading back the ranking table a run saved.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/trace.h"
#include "base/high_score_table.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry_file.h"
#include "tests/support/ranking_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/soak/game_driver.h"

namespace faults {

// Everything a frame of the trace shows apart from the pause flag, the sounds and the
// music, with the frames completed and a checksum of the picture last presented. The tune
// is left out too: whether one plays depends on files beside the test program, which
// other tests put there, and the scenario files check the music.
inline std::string snapshot(TestGame& game) {
    std::string line = traceFrameLine(game.app(), 0, {}, {});
    for (const char* field : {"\"paused\":", "\"tune\":"}) {
        size_t at = line.find(field);
        if (at == std::string::npos) continue;
        size_t end = line.find(',', at);
        line.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    uint64_t sum = 1469598103934665603ull;
    for (uint8_t p : game.presented().pixels) sum = (sum ^ p) * 1099511628211ull;
    return line + " frames " + std::to_string(game.app().loop().frameCount) + " picture " +
           std::to_string(sum);
}

using ::defaultRows;
using ::Row;
using ::rowsOf;
using ::withEntry;

// The table the next start of the game would show, from the data folder `dir`. The
// game's own start-up reads it (and its exit writes it back unchanged).
inline std::vector<Row> tableAtNextStart(const std::string& dir) {
    platform::setRegistryDirectory(dir);
    std::vector<Row> rows;
    {
        platform::HeadlessPlatform platform;
        GameApp next(platform);
        rows = rowsOf(next.highScores());
    }
    platform::setRegistryDirectory("");
    return rows;
}

// A place in the game a player can be in, and how a player gets there from the start.
struct Place {
    const char* name;
    std::function<bool(drive::Player&, TestGame&)> reach;
};

inline bool inMatchPhase(drive::Player& p, TestGame& g, int phase, int limit) {
    return p.until(
        [&] {
            return g.app().sceneId() == SceneMatch &&
                   g.app().sceneAs<MatchScene>()->phase() == phase;
        },
        limit, "match phase " + std::to_string(phase));
}

// A single battle of four computer painters, one win.
inline bool toBattle(drive::Player& p, TestGame& g) {
    drive::Battle b;
    return p.toTitle() && p.menuChoose(TitleBattleMode, 3) && p.menuTap(drive::key::Return) &&
           p.untilScene(SceneSetup, 100) && p.setUpAndStart(b) && g.app().sceneId() == SceneMatch;
}

// A ranking round whose score is sure to enter: the last row is brought down to 0 first.
inline bool toRankingMatch(drive::Player& p, TestGame& g) {
    if (!(p.toTitle() && p.menuChoose(TitleRankingMode, 3) && p.menuTap(drive::key::Return) &&
          p.untilScene(SceneRanking, 100)))
        return false;
    g.app().highScores().at(9).setScore(0);
    return p.menuTap(drive::key::Return) && p.untilScene(SceneMatch, 100);
}

inline bool toNameEntry(drive::Player& p, TestGame& g) {
    if (!toRankingMatch(p, g)) return false;
    g.press(drive::key::Left);  // a circle of paint: a score above 0
    bool ok = inMatchPhase(p, g, PhaseNameEntry, 3000);
    g.release(drive::key::Left);
    return ok;
}

// The places, with a few typed letters in the name entry.
inline std::vector<Place> everyPlace() {
    using drive::Player;
    auto menuActive = [](Player& p) {
        return p.until([&] { return p.menuPhase() == MenuActive; }, 100, "the menu taking input");
    };
    return {
        {"Logo", [](Player& p, TestGame&) { return p.frames(60); }},
        {"Title", [](Player& p, TestGame&) { return p.toTitle(); }},
        {"Setup",
         [=](Player& p, TestGame&) {
             return p.toTitle() && p.menuChoose(TitleBattleMode, 3) &&
                    p.menuTap(drive::key::Return) && p.untilScene(SceneSetup, 100) && menuActive(p);
         }},
        {"MatchOpening", [](Player& p, TestGame& g) { return toBattle(p, g) && p.frames(5); }},
        {"MatchCountdown",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhaseCountdown, 100);
         }},
        {"MatchPlay",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhasePlay, 200) && p.frames(300);
         }},
        {"MatchItemPause",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhaseItemGot, 3000) && p.frames(5);
         }},
        {"MatchRoundOver",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhaseRoundOver, 3500);
         }},
        {"MatchTally",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhaseTally, 3500) && p.frames(40);
         }},
        {"MatchClosing",
         [](Player& p, TestGame& g) {
             return toBattle(p, g) && inMatchPhase(p, g, PhaseClosing, 4000);
         }},
        {"Results",
         [=](Player& p, TestGame& g) {
             return toBattle(p, g) && p.untilScene(SceneResults, 6000) && menuActive(p);
         }},
        {"Ranking",
         [=](Player& p, TestGame&) {
             return p.toTitle() && p.menuChoose(TitleRankingMode, 3) &&
                    p.menuTap(drive::key::Return) && p.untilScene(SceneRanking, 100) &&
                    menuActive(p);
         }},
        {"RankingPlay",
         [](Player& p, TestGame& g) {
             return toRankingMatch(p, g) && inMatchPhase(p, g, PhasePlay, 200) && p.frames(200);
         }},
        {"NameEntry",
         [](Player& p, TestGame& g) {
             if (!toNameEntry(p, g)) return false;
             for (int code : {drive::key::A, drive::key::D, drive::key::A}) {
                 g.press(code);
                 g.release(code);
             }
             return p.frames(2);
         }},
    };
}

inline std::vector<std::string> placeNames() {
    std::vector<std::string> names;
    for (const Place& p : everyPlace()) names.push_back(p.name);
    return names;
}

inline Place placeNamed(const std::string& name) {
    for (const Place& p : everyPlace())
        if (name == p.name) return p;
    return {"", nullptr};
}

}  // namespace faults

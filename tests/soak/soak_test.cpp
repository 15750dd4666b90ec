// The soak: one long run of the real game, played through its menus, with the invariants
// of the whole game checked after every frame. DAUBRIX_SOAK_BATTLES and
// DAUBRIX_SOAK_RANKING set how many battles and ranking rounds it plays; tools/soak.sh
// runs the long form under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "tests/soak/game_driver.h"

namespace {

using drive::Battle;

int amountFromEnv(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (*end == '\0' && n >= 0 && n < 100000) ? static_cast<int>(n) : fallback;
}

// Battle i of the soak, from a fixed seed: single and team, 1 to 3 wins, four COMPUTER
// painters in most, one or two left out in every third, now and then a human pink painter.
// The short form plays the first few of the long form's battles.
Battle battleFor(int i) {
    std::mt19937 rng(7919u * static_cast<unsigned>(i) + 17u);
    Battle b;
    b.single = static_cast<int>(rng() % 2);
    b.wins = 1 + static_cast<int>(rng() % 3);
    if (i % 3 == 2) {
        int left = 1 + static_cast<int>(rng() % 2);
        for (int n = 0; n < left; ++n) b.kinds[rng() % 4] = DISABLED;  // never all four
    }
    if (i % 5 == 4) b.kinds[0] = HUMAN;
    return b;
}

// The painter's region once clamped: x 1..601, y -13..393 on the 640 x 448 canvas.
constexpr int MinX = 1, MaxX = 601, MinY = -13, MaxY = 393;

class Invariants {
public:
    explicit Invariants(TestGame& game) : game_(game) {}

    // The first broken invariant, or empty.
    std::string check() {
        GameApp& app = game_.app();
        frame_ += 1;
        std::ostringstream why;
        if (app.liveScenes() > 1) why << app.liveScenes() << " scene objects alive; ";
        const HighScoreTable& table = app.highScores();
        if (table.count() != 10) why << "ranking table has " << table.count() << " rows; ";
        for (unsigned r = 1; r < table.count(); ++r)
            if (table.at(r).score() > table.at(r - 1).score())
                why << "ranking row " << r << " above the one before; ";
        if (app.sceneAs<MatchScene>() && app.sceneAs<MatchScene>()->roundNumber() >= 1) {
            const MatchScene& m = *app.sceneAs<MatchScene>();
            bool battle = app.settings().isBattleMode();
            int maxCoverage = battle ? 97 : 970;
            for (int i = 0; i < 4; ++i) {
                const Painter& p = m.painter(i);
                if (p.coverage() < 0 || p.coverage() > maxCoverage)
                    why << "painter " << i << " coverage " << p.coverage() << "; ";
                if (p.kind() == DISABLED) continue;
                const PainterBounds& b = p.moveBounds();
                if (b.minX < MinX || b.maxX > MaxX || b.minY < MinY || b.maxY > MaxY)
                    why << "painter " << i << " bounds " << b.minX << ".." << b.maxX << ", "
                        << b.minY << ".." << b.maxY << "; ";
                if (p.getX() < b.minX || p.getX() > b.maxX || p.getY() < b.minY ||
                    p.getY() > b.maxY)
                    why << "painter " << i << " at (" << p.getX() << ", " << p.getY()
                        << ") in phase " << m.phase() << "; ";
            }
        }
        std::string s = why.str();
        if (!s.empty()) s = "frame " + std::to_string(frame_) + ": " + s;
        return s;
    }

private:
    TestGame& game_;
    long frame_ = 0;
};

class Soak : public ::testing::Test {
protected:
    Soak() : game(20261218u), player(game), invariants(game) {
        player.watch([this] {
            std::string broken = invariants.check();
            if (broken.empty()) return true;
            ADD_FAILURE() << broken;
            return false;
        });
    }

    // From the setup screen: one whole battle to its results and back to the setup screen.
    void playBattle(const Battle& b) {
        SCOPED_TRACE(drive::describe(b));
        ASSERT_TRUE(player.setUpAndStart(b)) << player.failure();
        std::mt19937 steering(static_cast<unsigned>(player.framesRun()));
        GameApp& app = game.app();
        // Drawn rounds add rounds without limit; forty is far beyond any real match.
        const long limit = 40L * 3000;
        for (long i = 0; app.sceneId() == SceneMatch && i < limit; ++i) {
            if (b.kinds[0] == HUMAN) player.steerRandomly(steering);
            ASSERT_TRUE(player.frame()) << player.failure();
            if (app.sceneId() == SceneResultsStart) {
                // The winner is a side's first painter in team battle and has the wins asked for.
                ASSERT_TRUE(app.sceneAs<MatchScene>() != nullptr);
                const int w = app.winner();
                ASSERT_TRUE(w >= 0 && w <= 3) << w;
                if (b.single) {
                    EXPECT_NE(b.kinds[w], DISABLED) << w;
                } else {
                    EXPECT_TRUE(w == 0 || w == 2) << w;
                }
                EXPECT_GE(app.sceneAs<MatchScene>()->painter(w).wins(), b.wins);
                rounds_ += app.sceneAs<MatchScene>()->roundNumber();
            }
        }
        player.releaseSteering();
        ASSERT_TRUE(player.untilScene(SceneResults, 10)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
        ASSERT_TRUE(player.untilScene(SceneSetup, 100)) << player.failure();
    }

    // From the ranking screen: START, one round steered at random, the name typed when the
    // score enters, and back on the ranking screen with the name in the table.
    void playRankingRound(std::mt19937& rng) {
        GameApp& app = game.app();
        ASSERT_TRUE(player.menuChoose(0, 2)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
        ASSERT_TRUE(player.untilScene(SceneMatch, 100)) << player.failure();
        for (int i = 0; i < 4000 && app.sceneId() == SceneMatch &&
                        app.sceneAs<MatchScene>()->phase() != PhaseNameEntry;
             ++i) {
            player.steerRandomly(rng);
            ASSERT_TRUE(player.frame()) << player.failure();
        }
        player.releaseSteering();
        // Either the name entry is open or the round has just handed over to the ranking screen.
        ASSERT_TRUE(app.sceneAs<MatchScene>() != nullptr);
        ASSERT_TRUE(app.sceneId() == SceneMatch || app.sceneId() == SceneRankingStart)
            << app.sceneId();
        const unsigned score =
            static_cast<unsigned>(app.sceneAs<MatchScene>()->painter(0).coverage());
        HighScoreEntry probe(GameString("Dummy"), score);
        const int position = app.highScores().insertPosition(probe);
        if (app.sceneAs<MatchScene>()->phase() == PhaseFinished) {
            // Only a score that does not enter skips the name entry.
            EXPECT_EQ(position, -1) << "score " << score;
        } else {
            ASSERT_NE(position, -1) << "the name entry opened for score " << score;
            // The rows from the entry's place down, as they will move.
            std::vector<std::string> below;
            for (unsigned r = static_cast<unsigned>(position); r + 1 < app.highScores().count();
                 ++r)
                below.push_back(app.highScores().at(r).name().text());
            const std::string typed = drive::randomName(rng);
            SCOPED_TRACE("typed \"" + typed + "\", score " + std::to_string(score));
            ASSERT_TRUE(player.typeName(typed, rng)) << player.failure();
            ASSERT_TRUE(player.untilScene(SceneRankingStart, 10)) << player.failure();
            const HighScoreEntry& row = app.highScores().at(static_cast<unsigned>(position));
            EXPECT_EQ(std::string(row.name().text()), drive::recordedName(typed));
            EXPECT_EQ(row.score(), score);
            for (size_t k = 0; k < below.size(); ++k)
                EXPECT_EQ(
                    std::string(
                        app.highScores().at(static_cast<unsigned>(position) + 1 + k).name().text()),
                    below[k]);
            entered_ += 1;
        }
        ASSERT_TRUE(player.untilScene(SceneRanking, 10)) << player.failure();
    }

    TestGame game;
    drive::Player player;
    Invariants invariants;
    long rounds_ = 0;
    int entered_ = 0;
};

TEST_F(Soak, BattlesAndRankingRoundsKeepEveryInvariant) {
    const int battles = amountFromEnv("DAUBRIX_SOAK_BATTLES", 6);
    const int ranking = amountFromEnv("DAUBRIX_SOAK_RANKING", 3);
    const auto start = std::chrono::steady_clock::now();

    ASSERT_TRUE(player.toTitle()) << player.failure();
    if (battles > 0) {
        ASSERT_TRUE(player.menuChoose(TitleBattleMode, 3)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
        ASSERT_TRUE(player.untilScene(SceneSetup, 100)) << player.failure();
        for (int i = 0; i < battles; ++i) {
            ASSERT_NO_FATAL_FAILURE(playBattle(battleFor(i))) << "battle " << i;
        }
        ASSERT_TRUE(player.toTitle()) << player.failure();
    }
    if (ranking > 0) {
        ASSERT_TRUE(player.menuChoose(TitleRankingMode, 3)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
        ASSERT_TRUE(player.untilScene(SceneRanking, 100)) << player.failure();
        std::mt19937 rng(4242u);
        for (int i = 0; i < ranking; ++i) {
            ASSERT_NO_FATAL_FAILURE(playRankingRound(rng)) << "ranking round " << i;
        }
    }
    // Leaving through EXIT ends the game after that frame.
    ASSERT_TRUE(player.toTitle()) << player.failure();
    ASSERT_TRUE(player.menuChoose(TitleExit, 3)) << player.failure();
    ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
    ASSERT_TRUE(player.until([this] { return game.app().liveScenes() == 0; }, 100, "the quit"))
        << player.failure();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak: %d battles (%ld rounds), %d ranking rounds (%d names entered), %ld frames, %.1f s\n",
        battles, rounds_, ranking, entered_, player.framesRun(), seconds);
    RecordProperty("frames", static_cast<int>(player.framesRun()));
}

}  // namespace

namespace {

// The checks themselves: each broken invariant is reported, so a quiet soak means something.
TEST(SoakInvariants, ReportWhatIsBroken) {
    TestGame game(3);
    drive::Player player(game);
    Invariants invariants(game);
    ASSERT_TRUE(player.toTitle()) << player.failure();
    ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
    ASSERT_TRUE(player.untilScene(SceneSetup, 100)) << player.failure();
    ASSERT_TRUE(player.menuTap(drive::key::Return)) << player.failure();
    ASSERT_TRUE(player.until(
        [&] {
            return game.app().sceneAs<MatchScene>() &&
                   game.app().sceneAs<MatchScene>()->roundNumber() == 1;
        },
        100, "the first round"))
        << player.failure();
    EXPECT_EQ(invariants.check(), "");

    MatchScene& match = *game.app().sceneAs<MatchScene>();
    match.painter(2).setX(match.painter(2).moveBounds().maxX + 1);
    EXPECT_NE(invariants.check().find("painter 2 at"), std::string::npos);
    match.painter(2).setX(match.painter(2).moveBounds().maxX);
    match.painter(1).setCoverage(98);
    EXPECT_NE(invariants.check().find("painter 1 coverage 98"), std::string::npos);
    match.painter(1).setCoverage(0);
    game.app().highScores().at(4).setScore(999);
    EXPECT_NE(invariants.check().find("ranking row 4"), std::string::npos);
}

}  // namespace

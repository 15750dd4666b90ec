#include "match/ranking_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/high_score_table.h"
#include "tests/menus/menu_fixture.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"

namespace {

using namespace platform::key;

RankingScene& ranking(TestGame& game) { return *game.app().sceneAs<RankingScene>(); }

struct CursorCase {
    const char* what;
    // Keys in an inner list go down together, and the inner lists are played in order.
    std::vector<std::vector<int>> chords;
    int cursor;
    // All sounds of the run in order, so a surplus one fails too. A cursor step adds 180, a
    // confirm or escape 176; the jump escape makes to BACK adds no 180.
    std::vector<int> sounds;
    int phase;
};

TEST(RankingScene, CursorRules) {
    const CursorCase cases[] = {
        {"opens on START", {}, 0, {}, MenuActive},
        {"up from START wraps to BACK", {{Up}}, 1, {180}, MenuActive},
        {"down from BACK wraps to START", {{Down}, {Down}}, 0, {180, 180}, MenuActive},
        {"up and down together: only up", {{Up, Down}}, 1, {180}, MenuActive},
        {"cursor then confirm", {{Down, Space}}, 1, {180, 176}, MenuFadingOut},
        {"confirm wins over escape", {{Return, Escape}}, 0, {176}, MenuFadingOut},
        {"escape on START goes to BACK", {{Escape}}, 1, {176}, MenuFadingOut},
        {"keys after the choice do nothing", {{Escape}, {Up}, {Return}}, 1, {176}, MenuFadingOut},
    };
    for (const CursorCase& c : cases) {
        TestGame game;
        openScene(game, SceneRankingStart);
        // A scene still in its opening wipe would ignore the chords, and the checks below would
        // then fail for a misleading reason.
        ASSERT_EQ(ranking(game).phase(), MenuActive) << c.what;
        for (const auto& keys : c.chords) chord(game, keys);
        EXPECT_EQ(ranking(game).cursor(), c.cursor) << c.what;
        EXPECT_EQ(ranking(game).phase(), c.phase) << c.what;
        EXPECT_EQ(game.sounds(), c.sounds) << c.what;
    }
}

TEST(RankingScene, LeavesAfterTheClosingWipe) {
    // The chords that close the scene, then the scene id expected after it. Escape needs no Down
    // first, since it moves the choice to BACK itself.
    const std::pair<std::vector<std::vector<int>>, int> cases[] = {
        {{{Return}}, SceneMatchStart},
        {{{Down}, {Return}}, SceneTitleStart},
        {{{Escape}}, SceneTitleStart},
    };
    for (const auto& c : cases) {
        TestGame game;
        openScene(game, SceneRankingStart);
        for (const auto& keys : c.first) chord(game, keys);
        // The closing chord already took two frames of the wipe, so these 18 make 20 and the scene
        // is still there; the next frame changes the id.
        game.frames(18);
        EXPECT_EQ(game.app().sceneId(), SceneRanking);
        game.frame();
        EXPECT_EQ(game.app().sceneId(), c.second);
    }
}

TEST(RankingScene, KeysDuringTheOpeningWipeAreIgnored) {
    TestGame game;
    game.app().setSceneId(SceneRankingStart);
    game.frame();
    // Even turns press Up, odd ones Return, which makes 11 Ups. If they counted, an odd number of
    // steps over two entries would end on 1, so cursor 0 can't come from wrapping round.
    for (int i = 0; i < 21; ++i) hit(game, {i % 2 ? Return : Up});
    EXPECT_EQ(ranking(game).phase(), MenuActive);
    EXPECT_EQ(ranking(game).cursor(), 0);
    EXPECT_TRUE(game.sounds().empty());
}

// The table in stand-in colours: every digit, glyph, plate and sign has its own colour.
class RankingPicture : public ::testing::Test {
protected:
    static uint8_t rankDigit(int d) { return static_cast<uint8_t>(190 + d); }
    static uint8_t scoreDigit(int d) { return static_cast<uint8_t>(210 + d); }
    // Letters are frames 0 to 25 of the glyph strip, so K is 40 + 10 = 50. Other characters give
    // 0, a colour not set up here, so expectRow suits names in capitals only.
    static uint8_t glyph(char c) {
        return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? 40 + (c - 'A') : 0);
    }
    // Point equals scoreDigit(11), the last frame of the score strip.
    static constexpr uint8_t Paper = 3, Plate = 181, Percent = 222, Point = 221;

    // Runs before the test body, so the bitmaps are in place when the body creates its TestGame.
    void SetUp() override {
        addStandIn(fx, 200, 640, 238, {Paper});
        addStandIn(fx, 245, 284, 46, {180});
        addStandIn(fx, 243, 180, 25, {Plate});
        addStandIn(fx, 218, 16, 17, {Percent});
        std::vector<uint8_t> ranks, scores, glyphs;
        // Twelve frames each keep the strips apart: ranks take 190 to 201, scores 210 to 221.
        for (int f = 0; f < 12; ++f) {
            ranks.push_back(rankDigit(f));
            scores.push_back(scoreDigit(f));
        }
        for (int f = 0; f < 38; ++f) glyphs.push_back(static_cast<uint8_t>(40 + f));
        addStandIn(fx, 244, 24, 25, ranks);
        addStandIn(fx, 104, 14, 22, scores);
        addStandIn(fx, 106, 11, 18, glyphs);
    }

    // Row k as drawn: the title spans 19 to 64, so the first row's y is 86.
    void expectRow(TestGame& game, int k, const std::string& name, unsigned score) {
        const int y = 86 + 30 * k;
        const int rank = k + 1;
        SCOPED_TRACE("row " + std::to_string(k));
        // Top edges: rank digits and plate at y - 2, name at y + 2, score at y, sign at y + 3.
        EXPECT_EQ(pixelAt(game, 171, y - 3), Paper);
        EXPECT_EQ(pixelAt(game, 383, y - 3), Paper);
        EXPECT_EQ(pixelAt(game, 213, y + 1), Plate);
        EXPECT_EQ(pixelAt(game, 409, y - 1), Paper);
        EXPECT_EQ(pixelAt(game, 453, y + 2), Paper);
        // Two rank places from x 146, a blank in front of a single digit.
        EXPECT_EQ(pixelAt(game, 147, y - 1), rank >= 10 ? rankDigit(rank / 10) : Paper);
        EXPECT_EQ(pixelAt(game, 171, y - 1), rankDigit(rank % 10));
        // The plate 10 right of the rank, the name 8 further in.
        EXPECT_EQ(pixelAt(game, 204, y - 1), Plate);
        // 180 wide from 204, the plate has its last column at 383.
        EXPECT_EQ(pixelAt(game, 383, y - 1), Plate);
        EXPECT_EQ(pixelAt(game, 384, y - 1), Paper);
        for (size_t i = 0; i < name.size(); ++i)
            EXPECT_EQ(pixelAt(game, 213 + 11 * static_cast<int>(i), y + 3), glyph(name[i])) << name;
        // Bare plate right after the last letter shows that the name isn't drawn too long.
        EXPECT_EQ(pixelAt(game, 213 + 11 * static_cast<int>(name.size()), y + 3), Plate);
        // Whole percent in two places from x 394, the point, the tenths, the sign.
        const unsigned whole = score / 10;
        // Scores count tenths of a percent: 734 has whole 73 and reads 7, 3, point, 4. A score of
        // 50 has whole 5, so its tens place stays blank.
        EXPECT_EQ(pixelAt(game, 395, y + 1), whole >= 10 ? scoreDigit(whole / 10 % 10) : Paper);
        EXPECT_EQ(pixelAt(game, 409, y + 1), scoreDigit(whole % 10));
        EXPECT_EQ(pixelAt(game, 423, y + 1), Point);
        EXPECT_EQ(pixelAt(game, 437, y + 1), scoreDigit(score % 10));
        EXPECT_EQ(pixelAt(game, 450, y + 4), Paper);
        EXPECT_EQ(pixelAt(game, 453, y + 4), Percent);
    }
    FixtureResources fx;
};

TEST_F(RankingPicture, AFreshTableShowsTenKovrinRows) {
    TestGame game;
    openScene(game, SceneRankingStart);
    for (int k = 0; k < 10; ++k) expectRow(game, k, "KOVRIN", 500 - 50 * k);
}

TEST_F(RankingPicture, ANewRowPushesTheOnesBelowDown) {
    TestGame game;
    // Both go in before the scene opens. 734 lands on top and 333 between 350 and 300, which
    // pushes the KOVRIN rows of 100 and 50 out of the ten shown.
    game.app().highScores().insert(HighScoreEntry(GameString("ADA"), 734));
    game.app().highScores().insert(HighScoreEntry(GameString("BO"), 333));
    openScene(game, SceneRankingStart);
    const std::pair<const char*, unsigned> rows[10] = {
        {"ADA", 734}, {"KOVRIN", 500}, {"KOVRIN", 450}, {"KOVRIN", 400}, {"KOVRIN", 350},
        {"BO", 333},  {"KOVRIN", 300}, {"KOVRIN", 250}, {"KOVRIN", 200}, {"KOVRIN", 150},
    };
    for (int k = 0; k < 10; ++k) expectRow(game, k, rows[k].first, rows[k].second);
}

TEST_F(RankingPicture, TheBackgroundScrollsUpOnePixelAFrame) {
    // A paper with one dark row at its top.
    std::vector<uint8_t> paper(640 * 238, Paper);
    for (int x = 0; x < 640; ++x) paper[x] = 4;
    fx.addBitmap(200, 640, 238, paper);
    TestGame game;
    game.app().setSceneId(SceneRankingStart);
    game.frame();
    struct Case {
        int steps;
        int row;  // where the dark row is at x 0, which the opening wipe leaves clear
    };
    // After n steps the dark row is at 239 - n, wrapped at the paper's height of 238: 100 gives
    // 139, 239 gives 0, and 240 comes in again at 237.
    const Case cases[] = {{2, 237}, {3, 236}, {100, 139}, {238, 1}, {239, 0}, {240, 237}};
    int ran = 0;
    for (const Case& c : cases) {
        // One game runs through all the cases, so only the difference is played and the steps must
        // rise from case to case.
        game.frames(c.steps - ran);
        ran = c.steps;
        // The screen is over twice as high as the paper, so several rows can be dark; scanning
        // downwards makes front() the topmost.
        std::vector<int> dark;
        for (int y = 0; y < 480; ++y)
            if (pixelAt(game, 0, y) == 4) dark.push_back(y);
        ASSERT_FALSE(dark.empty()) << c.steps;
        EXPECT_EQ(dark.front(), c.row) << "after " << c.steps << " steps";
    }
}

// The arrows flank the chosen entry from the first choosing step on, and stay beside it
// through the closing wipe; the opening wipe shows none.
TEST(RankingScene, ArrowsFlankTheChosenEntry) {
    FixtureResources fx;
    addStandIn(fx, 200, 640, 238, {3});
    addStandIn(fx, 139, 82, 30, {80});  // START centred on (320, 416): x 279, centre y 416
    addStandIn(fx, 203, 71, 29, {81});  // BACK centred on (320, 454): x 285, centre y 454
    addStandIn(fx, 135, 16, 16, {70, 71});
    addStandIn(fx, 136, 16, 16, {72, 73});
    struct Entry {
        // Both points lie 12 pixels outside the entry's outer columns: START covers 279 to 360,
        // which gives 267 and 372.
        int left, right, centreY;  // entry x - 12, entry x + width + 11
    };
    const Entry entries[2] = {{279 - 12, 279 + 82 + 11, 416}, {285 - 12, 285 + 71 + 11, 454}};
    struct Case {
        const char* what;
        // A chord without keys, {{}}, still lets frames pass so that the arrows get drawn; {}
        // plays nothing.
        std::vector<std::vector<int>> chords;
        int beside;  // -1: no arrows
    };
    const Case cases[] = {
        {"opening wipe", {}, -1},
        {"START", {{}}, 0},
        {"BACK", {{Down}}, 1},
        {"escape: beside BACK while closing", {{Escape}}, 1},
        {"START chosen: beside it while closing", {{Return}}, 0},
    };
    for (const Case& c : cases) {
        TestGame game;
        if (c.beside < 0) {
            game.app().setSceneId(SceneRankingStart);
            game.frames(21);  // the 20th step of the opening wipe, at 5 percent
        } else {
            openScene(game, SceneRankingStart);
        }
        for (const auto& keys : c.chords) chord(game, keys);
        for (int e = 0; e < 2; ++e) {
            const uint8_t l = pixelAt(game, entries[e].left, entries[e].centreY);
            const uint8_t r = pixelAt(game, entries[e].right, entries[e].centreY);
            // Either frame of an arrow will do, as the animation step isn't pinned. With beside at
            // -1 the right-hand side is false for both entries, so an arrow at either one fails.
            EXPECT_EQ(l == 70 || l == 71, e == c.beside) << c.what << ", entry " << e;
            EXPECT_EQ(r == 72 || r == 73, e == c.beside) << c.what << ", entry " << e;
        }
    }
}

}  // namespace

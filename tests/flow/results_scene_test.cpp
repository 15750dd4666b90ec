// The results scene: the pictures and voice of each winner, the timed sounds, leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "match/results_scene.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"
#include "tests/flow/match_fixture.h"

namespace {

// A headless game taken straight to the results of `winner`.
struct ResultsGame {
    // The settings and the winner go in before the scene id, because the single frame that follows
    // opens the results scene and it must find both already set. The sounds and music of that
    // first frame are then read and dropped, so a test hears only what comes after.
    ResultsGame(bool single, int winner) {
        MatchSetup s;
        s.single = single;
        applySetup(game.app().settings(), s);
        game.app().setWinner(winner);
        game.app().setSceneId(SceneResultsStart);
        game.frame();
        game.sounds();
        game.music();
    }
    // Fetches the current scene at each call and dereferences it unchecked, so call it only while
    // the results scene is the one running.
    ResultsScene& scene() { return *game.app().sceneAs<ResultsScene>(); }
    // Sounds heard in each of the next n frames, as (frame of MenuActive, id).
    std::vector<std::pair<int, int>> listen(int n) {
        // The counter is read after the frame has run, so a pair (10, 198) means that sound 198
        // was waiting once the frame had left the counter at 10. Reading the sounds every frame
        // ties each to its own frame.
        std::vector<std::pair<int, int>> heard;
        for (int f = 0; f < n; ++f) {
            game.frame();
            for (int s : game.sounds())
                heard.push_back({static_cast<int>(scene().phaseCounter()), s});
        }
        return heard;
    }
    TestGame game;
};

TEST(ResultsScene, EachWinnersPicturesAndVoice) {
    // A single battle can be won by any painter from 0 to 3. A team win is given as the side's
    // first painter, 0 or 2, and is the case that has a second portrait.
    struct Case {
        bool single;
        int winner;
        int voice;
        int ax, ay;  // portrait A's centre
        bool two;
    };
    const Case cases[] = {
        {true, 0, 197, 280, 241, false}, {true, 1, 195, 360, 241, false},
        {true, 2, 196, 340, 240, false}, {true, 3, 194, 340, 240, false},
        {false, 0, 223, 210, 241, true}, {false, 2, 224, 420, 240, true},
    };
    for (const Case& c : cases) {
        ResultsGame r(c.single, c.winner);
        ResultsScene& scene = r.scene();
        EXPECT_EQ(scene.voice(), c.voice) << c.winner;
        // An assertion rather than an expectation, since the next lines dereference the portrait.
        ASSERT_NE(scene.portraitA(), nullptr);
        EXPECT_NEAR(scene.portraitA()->getCentreX(), c.ax, 1) << c.winner;
        EXPECT_NEAR(scene.portraitA()->getCentreY(), c.ay, 1) << c.winner;
        EXPECT_EQ(scene.portraitB() != nullptr, c.two) << c.winner;
        EXPECT_EQ(scene.sunburst().getCentreX(), 320);
        // The trace names the winner shown, for scripts that compare games' results.
        const std::string named = "\"results\":{\"winner\":" + std::to_string(c.winner) + "}";
        EXPECT_NE(scene.traceFields().find(named), std::string::npos) << scene.traceFields();
    }
}

TEST(ResultsScene, SoundsTimedFromTheEndOfTheOpening) {
    ResultsGame r(true, 2);
    std::vector<std::pair<int, int>> heard = r.listen(21);  // the opening wipe
    EXPECT_TRUE(heard.empty());
    ASSERT_EQ(r.scene().phase(), MenuActive);
    heard = r.listen(300);
    // Pairs of phase counter and sound id. The middle one, 196, is the voice the table above gives
    // for single winner 2. Listening for 300 frames also shows that none of the three repeats.
    const std::vector<std::pair<int, int>> expected = {{10, 198}, {45, 196}, {80, 177}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(r.scene().phase(), MenuActive);  // no time-out
}

TEST(ResultsScene, ConfirmDuringTheOpeningDoesNothing) {
    ResultsGame r(true, 0);
    // Five frames are well inside the 21 of the opening, so the key arrives while the wipe still
    // runs.
    r.game.frames(5);
    r.game.tap(platform::key::Return);
    EXPECT_EQ(r.scene().phase(), MenuFadingIn);
    EXPECT_TRUE(r.game.sounds().empty());
}

TEST(ResultsScene, LeavingStopsMusicAndSoundsForTheSetupScreen) {
    for (int key : {platform::key::Return, platform::key::Escape, platform::key::Space}) {
        ResultsGame r(false, 2);
        r.game.frames(21);
        ASSERT_EQ(r.scene().phase(), MenuActive);
        r.game.tap(key);  // the first frame of the active phase
        EXPECT_EQ(r.game.sounds(), std::vector<int>{176});
        EXPECT_EQ(r.scene().phase(), MenuFadingOut);
        // Empties the music log, so the "close" looked for at the end must come from the fade or
        // the change of scene.
        r.game.music();
        // Twenty frames still belong to the fade, and the next one changes the scene. That is long
        // enough for the sound due at count 10 to show up if leaving had not cancelled it.
        std::vector<std::pair<int, int>> heard = r.listen(20);
        EXPECT_TRUE(heard.empty()) << "the timed sounds never come after an early confirm";
        EXPECT_EQ(r.game.app().sceneId(), SceneResults);
        r.game.frame();
        EXPECT_EQ(r.game.app().sceneId(), SceneSetupStart);
        const std::vector<std::string> music = r.game.music();
        EXPECT_NE(std::find(music.begin(), music.end(), "close"), music.end());
    }
}

TEST(ResultsScene, PlayerAndItsNumbersCentredAtTheBottom) {
    struct Case {
        bool single;
        int winner;
        int wordX;                // PLAYER's left edge: its 231 pixels centred on 320 - E / 2
        std::vector<int> digits;  // frames, 50 pixels wide each, an ampersand between two
    };
    // For one digit the word starts at 320 - 25 - 115 = 180, for a team at 320 - 75 - 115 = 130,
    // with half of 231 cut to 115. The whole line then runs from 180 to 461 or from 130 to 511,
    // centred either way.
    const Case cases[] = {
        {true, 0, 180, {0}},
        {true, 3, 180, {3}},  // E is one digit: 50
        {false, 0, 130, {0, 1}},
        {false, 2, 130, {2, 3}},  // E is two digits and the sign: 150
    };
    for (const Case& c : cases) {
        ResultsGame r(c.single, c.winner);
        // The 21 frames finish the opening and five more go into the active phase, so the wipe no
        // longer hides part of the picture.
        r.game.frames(21 + 5);
        ASSERT_EQ(r.scene().phase(), MenuActive);
        const platform::HeadlessFrame& shown = r.game.presented();
        Sprite word(150, 1), digits(146, 4), ampersand(225, 1), title(148, 1);
        const int wordY = 432 - word.getHeight() / 2;
        EXPECT_TRUE(showsSprite(shown, word, c.wordX, wordY)) << c.winner;
        const int titleX = 320 - title.getWidth() / 2, titleY = 45 - title.getHeight() / 2;
        EXPECT_TRUE(showsSprite(shown, title, titleX, titleY));
        // From here x moves along by the width of each piece. For a team the first digit is at
        // 361, the ampersand at 411 and the second digit at 461.
        int x = c.wordX + word.getWidth();
        digits.setFrame(c.digits[0]);
        EXPECT_TRUE(showsSprite(shown, digits, x, wordY - 3)) << c.winner;
        x += digits.getWidth();
        // Checked for single winners too, where the ampersand must not be there.
        EXPECT_EQ(showsSprite(shown, ampersand, x, wordY + 1), !c.single) << c.winner;
        if (!c.single) {
            digits.setFrame(c.digits[1]);
            EXPECT_TRUE(showsSprite(shown, digits, x + ampersand.getWidth(), wordY - 3))
                << c.winner;
        }
    }
}

}  // namespace

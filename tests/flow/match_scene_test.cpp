// The match scene's phase machine, driven frame by frame on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/high_score_table.h"
#include "config/game_config.h"
#include "gfx/direction.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "platform/key_codes.h"
#include "tests/flow/match_fixture.h"

namespace k = platform::key;

namespace {

// Plays seeded matches on the headless game frame by frame and checks how long the phases last,
// what turns the painters, where painters and items are placed, and which scene follows. Most
// tests build a MatchGame, run it to a phase, act and read the scene; the two that need a pad set
// up a TestGame by hand. A PhaseRun is one stay in a phase, and the helpers after it collect and
// add up such stays for the full round test. The phase is read before a frame runs, so a frame
// belongs to the phase it began in.
struct PhaseRun {
    int phase;
    int frames;
};

// The phases the scene went through, each with the frames it lasted, until `stopPhase`
// is reached or the match ends. The item pauses are counted on the side.
std::vector<PhaseRun> runPhases(MatchGame& m, int stopPhase, int limit = 20000) {
    // The result may start in the middle of a phase, since counting begins wherever the match
    // stands when this is called.
    std::vector<PhaseRun> runs;
    for (int n = 0; n < limit && m.inMatch(); ++n) {
        const int p = m.scene().phase();
        // The stop phase ends the collecting only once something has been recorded, so a call made
        // while the match is already in that phase still runs a frame.
        if (p == stopPhase && !runs.empty()) break;
        // A counter of 0 opens a new run even when the phase is the same as before, so a phase
        // entered twice in a row is not merged into one long stay.
        if (runs.empty() || runs.back().phase != p || m.scene().phaseCounter() == 0)
            runs.push_back({p, 0});
        runs.back().frames += 1;
        m.game.frame();
    }
    return runs;
}

// Adds up the separate stays, so play that item pauses cut into pieces still comes out as one
// total.
int framesIn(const std::vector<PhaseRun>& runs, int phase) {
    int n = 0;
    for (const PhaseRun& r : runs)
        if (r.phase == phase) n += r.frames;
    return n;
}

// Counts stays, not frames: three item pauses of 20 frames give 3 here and 60 from framesIn.
int countRuns(const std::vector<PhaseRun>& runs, int phase) {
    return static_cast<int>(std::count_if(runs.begin(), runs.end(),
                                          [&](const PhaseRun& r) { return r.phase == phase; }));
}

// The first 101 frames are stepped by hand to time the countdown sounds; runPhases then follows
// the rest of the round up to the opening of the next one. Two wins are needed by default, so one
// round cannot end the match.
TEST(MatchFlow, ABattleRoundRunsThroughEveryPhase) {
    MatchGame m;
    EXPECT_EQ(m.scene().phase(), PhaseOpening);
    EXPECT_EQ(m.scene().roundNumber(), 0);
    // Opening and countdown, with the countdown's four sounds 20 frames apart.
    std::vector<int> countdownSounds;
    // The opening takes 21 frames and the countdown 80, so f is 21 in the first countdown frame
    // and play is due after the last pass.
    for (int f = 0; f < 21 + 80; ++f) {
        m.game.frame();
        for (int s : m.game.sounds())
            if (s == 182 || s == 183 || s == 181 || s == 175)
                countdownSounds.push_back(s * 1000 + f);
    }
    EXPECT_EQ(m.scene().roundNumber(), 1);
    EXPECT_EQ(m.scene().phase(), PhasePlay);
    // Sound and frame are packed into one number: sound 182 in frame 21 becomes 182021. With f
    // below 1000 the two parts cannot run into each other, and one comparison checks the sounds,
    // their order and their timing.
    const std::vector<int> expected = {182 * 1000 + 21, 183 * 1000 + 41, 181 * 1000 + 61,
                                       175 * 1000 + 81};
    EXPECT_EQ(countdownSounds, expected);

    const std::vector<PhaseRun> runs = runPhases(m, PhaseOpening);
    ASSERT_GE(runs.size(), 5u);
    // The clock stands still in every item pause and in the frame that started it.
    const int pauses = countRuns(runs, PhaseItemGot);
    // Each pause adds its own 20 frames plus the play frame in which the item was touched. With
    // three pauses the sum is 2200 + 63 = 2263, of which 60 are pause frames and 2203 are play.
    EXPECT_EQ(framesIn(runs, PhasePlay) + framesIn(runs, PhaseItemGot), 2200 + 21 * pauses);
    EXPECT_EQ(framesIn(runs, PhaseItemGot), 20 * pauses);
    EXPECT_EQ(framesIn(runs, PhaseRoundOver), 30);
    EXPECT_EQ(framesIn(runs, PhaseTally), 270);
    EXPECT_EQ(framesIn(runs, PhaseClosing), 21);
    EXPECT_EQ(m.scene().statusBar().itemsSpawned(), 4);  // the fourth falls due with the end
}

// Relies on the computer painters of the default seed touching an item in play; nothing is placed
// by hand. If the match ended first, runUntilPhase would return -1 and the test would stop there.
TEST(MatchFlow, ItemPausesOccurWithComputersAndShowTheCollector) {
    MatchGame m;
    ASSERT_GE(m.runUntilPhase(PhaseItemGot), 0) << "no item collected in the first round";
    const int collector = m.scene().itemCollector();
    ASSERT_GE(collector, 0);
    const int type = m.scene().magicItem().type();
    EXPECT_NE(type, ItemNone);
    // Read after the pause has begun, to be compared when play resumes: the 20 pause frames must
    // not use up round time.
    const unsigned left = m.scene().statusBar().timeLeft();
    std::vector<int> heard;
    for (int f = 0; f < 20; ++f) {
        m.game.frame();
        for (int s : m.game.sounds()) heard.push_back(s);
        // The item keeps its type through the first 19 pause frames; the twentieth ends the pause
        // and clears both item and collector, as checked after the loop.
        if (f < 19) {
            EXPECT_EQ(m.scene().magicItem().type(), type) << f;
        }
    }
    EXPECT_NE(std::find(heard.begin(), heard.end(), 222), heard.end());
    EXPECT_EQ(m.scene().phase(), PhasePlay);
    EXPECT_EQ(m.scene().magicItem().type(), ItemNone);
    EXPECT_EQ(m.scene().itemCollector(), -1);
    EXPECT_EQ(m.scene().statusBar().timeLeft(), left);
}

// The same tap is tried in the countdown, an item pause and the tally of one match, so a press
// that was merely put off would also show up later.
TEST(MatchFlow, EscapeOutsidePlayDoesNothing) {
    MatchGame m;
    // Sound 176 is what Escape plays when it does leave a match, so its absence, together with the
    // unset quit flag, shows that the key was ignored.
    auto tapEscape = [&]() {
        m.game.tap(k::Escape);
        std::vector<int> s = m.game.sounds();
        EXPECT_EQ(std::count(s.begin(), s.end(), 176), 0);
        EXPECT_FALSE(m.scene().quitRequested());
    };
    ASSERT_GE(m.runUntilPhase(PhaseCountdown), 0);
    m.game.frames(5);
    tapEscape();
    EXPECT_EQ(m.scene().phase(), PhaseCountdown);
    ASSERT_GE(m.runUntilPhase(PhaseItemGot), 0);
    tapEscape();
    EXPECT_EQ(m.scene().phase(), PhaseItemGot);
    ASSERT_GE(m.runUntilPhase(PhaseTally), 0);
    m.game.frames(3);
    tapEscape();
    EXPECT_EQ(m.scene().phase(), PhaseTally);
    ASSERT_GE(m.runUntilPhase(PhaseClosing), 0);
    // The closing phase lasts 21 frames, after which the next scene has been chosen. A battle that
    // was quit would go to SceneSetupStart.
    m.game.frames(21);
    EXPECT_NE(m.game.app().sceneId(), SceneSetupStart);
}

// Battle and ranking matches return to different scenes, so both are run.
TEST(MatchFlow, EscapeDuringPlayLeavesWithoutRecording) {
    struct Case {
        bool battle;
        int next;
    };
    for (const Case c : {Case{true, SceneSetupStart}, Case{false, SceneRankingStart}}) {
        MatchSetup s;
        s.battle = c.battle;
        // Painter 0 is human here, as Escape is given to a match in play that a person takes part
        // in.
        s.kinds = {{HUMAN, COMPUTER, COMPUTER, COMPUTER}};
        MatchGame m(s);
        HighScoreTable& table = m.game.app().highScores();
        // A table every score enters, so a recorded row would show.
        for (unsigned i = 0; i < table.count(); ++i) table.at(i).setScore(0);
        ASSERT_GE(m.runUntilPhase(PhasePlay), 0);
        m.game.frames(200);
        // Drops the sounds gathered so far, so the single 176 counted next comes from the tap.
        m.game.sounds();
        m.game.tap(k::Escape);
        std::vector<int> heard = m.game.sounds();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 176), 1);
        EXPECT_EQ(m.scene().phase(), PhaseClosing);
        EXPECT_TRUE(m.scene().quitRequested());
        // The frame of the tap only switches to the closing phase. Its 21 frames follow: after 20
        // the match is still the current scene, and the next one hands over.
        m.game.frames(20);
        EXPECT_EQ(m.game.app().sceneId(), SceneMatch);
        m.game.frame();
        EXPECT_EQ(m.game.app().sceneId(), c.next);
        // The scene id has already changed, but the finished match can still be read because no
        // further frame has been run.
        EXPECT_EQ(m.scene().phase(), PhaseFinished);
        for (unsigned i = 0; i < table.count(); ++i) EXPECT_EQ(table.at(i).score(), 0u);
    }
}

// One row of the steering table. A positive delta is a left turn and a negative one a right turn;
// a frame with the key held turns by 4.
struct SteerCase {
    const char* what;
    std::vector<int> keys;
    int delta[4];  // heading change of painters 0..3, in steps
};

// No pad is connected, so pink's two arrows held together cancel out instead of falling back on
// the stick.
TEST(MatchFlow, HumanSteeringKeys) {
    const SteerCase cases[] = {
        {"nothing held", {}, {0, 0, 0, 0}},
        {"left arrow", {k::Left}, {4, 0, 0, 0}},
        {"right arrow", {k::Right}, {-4, 0, 0, 0}},
        {"both arrows, no stick", {k::Left, k::Right}, {0, 0, 0, 0}},
        {"Z", {k::Z}, {0, 4, 0, 0}},
        {"X", {k::X}, {0, -4, 0, 0}},
        {"Z and X", {k::Z, k::X}, {0, 0, 0, 0}},
        {"N", {k::N}, {0, 0, 4, 0}},
        {"M", {k::M}, {0, 0, -4, 0}},
        {"keypad 4", {k::Numpad4}, {0, 0, 0, 4}},
        {"digit 4", {k::Digit4}, {0, 0, 0, 4}},
        {"keypad 6", {k::Numpad6}, {0, 0, 0, -4}},
        {"digit 6", {k::Digit6}, {0, 0, 0, -4}},
        {"keypad 4 and digit 6", {k::Numpad4, k::Digit6}, {0, 0, 0, 0}},
        {"both left keys", {k::Numpad4, k::Digit4}, {0, 0, 0, 4}},
        {"everyone left", {k::Left, k::Z, k::N, k::Numpad4}, {4, 4, 4, 4}},
    };
    for (const SteerCase& c : cases) {
        // A new match for each row keeps headings and held keys from carrying over, since the
        // pressed keys are not released.
        MatchSetup s;
        s.kinds = {{HUMAN, HUMAN, HUMAN, HUMAN}};
        MatchGame m(s);
        ASSERT_GE(m.runUntilPhase(PhasePlay), 0);
        int before[4];
        // The headings are noted just before the one frame under test, so the difference is a
        // single frame's turn; wrapDirection brings the expected sum back into range.
        for (int i = 0; i < 4; ++i) before[i] = m.scene().painter(i).getHeading();
        for (int key : c.keys) m.game.press(key);
        m.game.frame();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.scene().painter(i).getHeading(), wrapDirection(before[i] + c.delta[i]))
                << c.what << " painter " << i;
    }
}

// Keys set in the settings file replace the classic ones: the new keys steer, the old ones
// no longer do, and pink still falls back on the stick when neither or both are held.
TEST(MatchFlow, KeysFromTheSettingsFileSteer) {
    // Player 2's left turn gets two keys, and player 4 only a new right key. What the text does
    // not name keeps its default, which is why keypad 4 still turns green left and cancels against
    // Space.
    ConfigFile file;
    file.parse(
        "player1_left = A\nplayer1_right = D\nplayer2_left = Left, Keypad 1\nplayer2_right = Right\n"
        "player4_right = Space\n");
    std::vector<ConfigProblem> problems;
    const GameConfig config = readConfig(file, problems);
    ASSERT_TRUE(problems.empty());
    const struct {
        const char* what;
        std::vector<int> keys;
        // 0 is fully left and 65535 fully right. Only painter 0 reacts to it in these rows.
        uint32_t stickX;  // 32768 centred
        int delta[4];
    } cases[] = {
        {"A turns pink left", {k::A}, 32768, {4, 0, 0, 0}},
        {"D turns pink right", {k::D}, 32768, {-4, 0, 0, 0}},
        {"the left arrow is blue's now", {k::Left}, 32768, {0, 4, 0, 0}},
        {"so is keypad 1", {k::Numpad1}, 32768, {0, 4, 0, 0}},
        {"Z no longer steers", {k::Z, k::X}, 32768, {0, 0, 0, 0}},
        {"green's keypad 4 is kept, space turns it right",
         {k::Numpad4, k::Space},
         32768,
         {0, 0, 0, 0}},
        {"space alone", {k::Space}, 32768, {0, 0, 0, -4}},
        {"neither of pink's keys: the stick", {}, 0, {4, 0, 0, 0}},
        {"both of pink's keys: the stick", {k::A, k::D}, 65535, {-4, 0, 0, 0}},
        {"one key wins over the stick", {k::D}, 0, {-4, 0, 0, 0}},
    };
    platform::HeadlessOptions options;
    // Without a pad there would be no stick to fall back on, and the rows that expect it to steer
    // would see no turn.
    options.pads = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // MatchGame takes only a seed, so its setup steps are repeated here to pass the pad option
        // and the changed key settings.
        TestGame game(1, options);
        MatchSetup s;
        s.kinds = {{HUMAN, HUMAN, HUMAN, HUMAN}};
        applySetup(game.app().settings(), s);
        game.app().config() = config;
        game.app().setSceneId(SceneMatchStart);
        // One frame creates the scene, 21 are the opening and 80 the countdown: after 102 frames
        // the next one is the first of play.
        for (int f = 0; f < 1 + 21 + 80; ++f) game.frame();
        MatchScene& scene = *game.app().sceneAs<MatchScene>();
        ASSERT_EQ(scene.phase(), PhasePlay);
        int before[4];
        for (int i = 0; i < 4; ++i) before[i] = scene.painter(i).getHeading();
        game.platform().setJoystick(c.stickX, 32768, 0);
        for (int key : c.keys) game.press(key);
        game.frame();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(scene.painter(i).getHeading(), wrapDirection(before[i] + c.delta[i]))
                << "painter " << i;
    }
}

// With the classic keys, both arrows held means neither decides, and the stick takes over.
TEST(MatchFlow, TheStickSteersPinkWhenBothArrowsAreHeld) {
    platform::HeadlessOptions options;
    options.pads = 1;
    MatchSetup s;
    s.kinds = {{HUMAN, DISABLED, DISABLED, DISABLED}};
    TestGame game(1, options);
    applySetup(game.app().settings(), s);
    game.app().setSceneId(SceneMatchStart);
    for (int f = 0; f < 1 + 21 + 80; ++f) game.frame();
    MatchScene& scene = *game.app().sceneAs<MatchScene>();
    ASSERT_EQ(scene.phase(), PhasePlay);
    const int before = scene.painter(0).getHeading();
    game.platform().setJoystick(0, 32768, 0);  // pushed fully left
    game.press(k::Left);
    game.press(k::Right);
    game.frame();
    EXPECT_EQ(scene.painter(0).getHeading(), wrapDirection(before + 4));
    game.release(k::Right);  // the arrow wins over the stick again
    game.platform().setJoystick(65535, 32768, 0);
    game.frame();
    // The second turn is to the left again although the stick is now fully right: 4 + 4 = 8. Had
    // the stick won, the heading would be back at its starting value.
    EXPECT_EQ(scene.painter(0).getHeading(), wrapDirection(before + 8));
}

// Compares two whole runs instead of expecting fixed headings, because computer painters turn by
// themselves.
TEST(MatchFlow, KeysDoNotSteerComputersOrDisabledPainters) {
    // The same seed with and without every steering key held gives the same match.
    auto headingsAfter = [](bool keys) {
        MatchSetup s;
        s.kinds = {{COMPUTER, COMPUTER, DISABLED, COMPUTER}};
        MatchGame m(s, 7);
        m.runUntilPhase(PhasePlay);
        // One steering key for each painter, pressed only once play has begun, so both runs are
        // identical up to that point.
        if (keys)
            for (int key : {k::Left, k::Z, k::N, k::Numpad6}) m.game.press(key);
        m.game.frames(60);
        std::vector<int> h;
        // The x position is kept beside the heading, so turns that cancelled out within the 60
        // frames would still leave a trace.
        for (int i = 0; i < 4; ++i) {
            h.push_back(m.scene().painter(i).getHeading());
            h.push_back(m.scene().painter(i).getX());
        }
        return h;
    };
    EXPECT_EQ(headingsAfter(true), headingsAfter(false));
}

TEST(MatchFlow, RoundStartPlacesThePainters) {
    MatchSetup s;
    s.kinds = {{COMPUTER, DISABLED, COMPUTER, DISABLED}};
    MatchGame m(s);
    // The scene already exists after the constructor; this first step of it is what places the
    // painters.
    m.game.frame();
    const MatchScene& scene = m.scene();
    const int headings[4] = {96, 32, 160, 224};
    for (int i = 0; i < 4; ++i) {
        const Painter& p = scene.painter(i);
        EXPECT_EQ(p.getHeading(), headings[i]);
        // The painters are set out around the point (320, 212): those taking part 40 pixels from
        // it, disabled ones on it.
        const double d = distanceBetween(p.getCentreX(), p.getCentreY(), 320, 212);
        if (p.kind() == DISABLED) {
            EXPECT_LT(d, 1.5) << i;
        } else {
            EXPECT_NEAR(d, 40.0, 1.5) << i;
        }
        // Disabled painters have the same speed, so their standing still all round does not come
        // from a speed of 0.
        EXPECT_FLOAT_EQ(p.getSpeed(), 4.0f);
    }
    // A disabled painter never moves all round.
    m.runUntilPhase(PhaseRoundOver);
    EXPECT_LT(
        distanceBetween(scene.painter(1).getCentreX(), scene.painter(1).getCentreY(), 320, 212),
        1.5);
}

TEST(MatchFlow, ItemsLandFarFromThePaintersWithTheRightTypes) {
    struct Case {
        bool battle;
        std::vector<int> allowed[3];  // by item number in the round
    };
    // A battle draws from all six kinds for its first two items and leaves out the clock for the
    // third; ranking matches have neither potion nor clock.
    const std::vector<int> all = {ItemShoe,    ItemBrushes, ItemRocket,
                                  ItemRockets, ItemPotion,  ItemClock};
    const std::vector<int> noClock = {ItemShoe, ItemBrushes, ItemRocket, ItemRockets, ItemPotion};
    const std::vector<int> ranking = {ItemShoe, ItemBrushes, ItemRocket, ItemRockets};
    const Case cases[] = {{true, {all, all, noClock}}, {false, {ranking, ranking, ranking}}};
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            MatchSetup s;
            s.battle = c.battle;
            s.kinds = {{HUMAN, COMPUTER, COMPUTER, COMPUTER}};
            MatchGame m(s, seed);
            ASSERT_GE(m.runUntilPhase(PhasePlay), 0);
            int seen = 0;
            while (m.inMatch() && m.scene().phase() != PhaseRoundOver) {
                // Both values are read before the frame that places the item. The count already
                // includes the item that is due, so the first one gives 1 and is looked up at
                // index 0.
                const int before = m.scene().statusBar().itemsSpawned();
                const bool due = m.scene().statusBar().itemDue();
                m.game.frame();
                // An item falling due as the round ends is not placed. Skipping it also keeps the
                // lookup within the three entries, as a battle's fourth item would need index 3.
                if (!due || m.scene().phase() == PhaseRoundOver) continue;
                const MagicItem& item = m.scene().magicItem();
                const auto& allowed = c.allowed[before - 1];
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), item.type()), allowed.end())
                    << "item " << before << " type " << item.type();
                for (int i = 0; i < 4; ++i) {
                    const Painter& p = m.scene().painter(i);
                    // Disabled painters do not hold an item off, so no distance is asked for them.
                    if (p.kind() == DISABLED) continue;
                    // The spawn comes after the painters' moves, so these are the positions it saw.
                    EXPECT_GE(distanceBetween(item.getCentreX(), item.getCentreY(), p.getCentreX(),
                                              p.getCentreY()),
                              140.0);
                }
                ++seen;
            }
            // Guards against a loop that checked nothing: a battle round places three items and a
            // ranking round two.
            EXPECT_EQ(seen, c.battle ? 3 : 2);
        }
    }
}

TEST(MatchFlow, TheFirstRoundWithAWinnerEndsAMatchToOneWin) {
    for (bool single : {true, false}) {
        for (unsigned seed : {1u, 2u}) {
            MatchSetup s;
            s.single = single;
            s.wins = 1;
            MatchGame m(s, seed);
            std::vector<int> winners;
            int rounds = 0;
            while (m.inMatch() && m.game.app().sceneId() == SceneMatch) {
                const int before = m.scene().phase();
                m.game.frame();
                // The step from tally to closing happens once a round, when the winner is settled,
                // so each round adds exactly one entry.
                if (before == PhaseTally && m.scene().phase() == PhaseClosing) {
                    winners.push_back(m.scene().scoreboard().roundWinner());
                    rounds = m.scene().roundNumber();
                    EXPECT_EQ(m.scene().statusBar().round(), rounds);
                }
            }
            EXPECT_EQ(m.game.app().sceneId(), SceneResultsStart);
            ASSERT_FALSE(winners.empty());
            // Drawn rounds count as rounds and credit nobody; the first win ends it.
            EXPECT_EQ(static_cast<int>(winners.size()), rounds);
            // Leaves out the last entry. With winners -1, -1, 2 the first two rounds were drawn
            // and the third, won by painter 2, ended the match.
            for (size_t r = 0; r + 1 < winners.size(); ++r) EXPECT_EQ(winners[r], -1);
            EXPECT_EQ(m.game.app().winner(), winners.back());
            // When painters do not play singly, a win is reported under painter 0 or 2.
            if (!single) {
                EXPECT_TRUE(winners.back() == 0 || winners.back() == 2) << winners.back();
            }
            // The winner serves as an index here, which works because the match ends only on a
            // round that somebody won.
            EXPECT_EQ(m.scene().painter(winners.back()).wins(), 1);
        }
    }
}

}  // namespace

// The keyboard reaches a match only through readLocalInput, and only what the match listens
// to in its phase: the human brushes' turn keys and Escape in play, the typing while a name
// is entered; nothing in the other phases.
#include <gtest/gtest.h>

#include <vector>

#include "match/canvas.h"
#include "match/local_input.h"
#include "match/painter.h"
#include "platform/key_codes.h"
#include "tests/flow/match_fixture.h"

namespace {

namespace k = platform::key;

TEST(LocalInput, ReadsWhatThePhaseListensTo) {
    struct Case {
        const char* what;
        int phase;              // the match is run to it first
        std::vector<int> held;  // keys down when the record is read
        uint8_t turns;          // bits 2i left, 2i+1 right
        uint8_t commands;
    };
    const Case cases[] = {
        {"pink's left arrow", PhasePlay, {k::Left}, 0x01, 0},
        {"blue's X", PhasePlay, {k::X}, 0x08, 0},
        {"both of pink's keys and no pad: straight on", PhasePlay, {k::Left, k::Right}, 0, 0},
        {"orange is the computer's: its keys are not read", PhasePlay, {k::N, k::M}, 0, 0},
        {"Escape leaves", PhasePlay, {k::Escape}, 0, FrameInput::Leave},
        {"the countdown reads no keys", PhaseCountdown, {k::Left, k::Escape}, 0, 0},
    };
    for (const Case& c : cases) {
        MatchSetup setup;
        setup.kinds = {{HUMAN, HUMAN, COMPUTER, COMPUTER}};
        MatchGame m(setup);
        ASSERT_GE(m.runUntilPhase(c.phase), 0) << c.what;
        for (int key : c.held) m.game.press(key);
        m.game.deliverEvents();
        const FrameInput in =
            readLocalInput(m.scene(), m.game.app().config(), m.game.app().input());
        EXPECT_EQ(in.turns, c.turns) << c.what;
        EXPECT_EQ(in.commands, c.commands) << c.what;
        EXPECT_EQ(in.typedCount, 0) << c.what;
    }
}

TEST(LocalInput, TheNameBoxTakesAFramesTyping) {
    MatchSetup setup;
    setup.battle = false;
    MatchGame m(setup);
    // A round painted all over: the score enters the table and the box opens.
    ASSERT_GE(m.runUntilPhase(PhaseRoundOver, 4000), 0);
    m.scene().canvas().surface()->fill(nullptr, m.scene().painter(0).colourIndex());
    ASSERT_GE(m.runUntilPhase(PhaseNameEntry, 1000), 0);
    // Ten characters in one frame: the most the keyboard gives a frame, all of them kept.
    for (int key :
         {k::K, k::O, k::V, k::R, k::I, k::N, k::Digit1, k::Digit2, k::Minus, k::Return}) {
        m.game.press(key);
        m.game.release(key);
    }
    m.game.deliverEvents();
    const FrameInput in = readLocalInput(m.scene(), m.game.app().config(), m.game.app().input());
    ASSERT_EQ(in.typedCount, 10);
    EXPECT_EQ(std::string(in.typed, 9), "KOVRIN12-");
    EXPECT_EQ(in.typed[9], '\n');
    EXPECT_EQ(in.turns, 0);
}

}  // namespace

// A seat's scripted keys in a room: the turn keys held from the frame of their change on,
// either of two keys bound to one turn, P and Escape as commands on their down frame only,
// and a stalled frame asked again.
#include <gtest/gtest.h>

#include <vector>

#include "app/net_sim_play.h"
#include "match/frame_input.h"

namespace {

// PLAYER 1's keys as a settings file may bind them: two for left, one for right.
constexpr int LeftA = 10, LeftB = 11, Right = 12, Pause = 20, Leave = 21, Other = 30;

TurnKeys turns() {
    TurnKeys k;
    k.left = {LeftA, LeftB};
    k.right = {Right};
    return k;
}

}  // namespace

TEST(ScriptedKeys, HoldsEachChangeFromItsFrame) {
    struct Want {
        uint32_t frame;
        uint8_t turns, commands;
    };
    struct Case {
        const char* what;
        std::vector<ScriptKey> changes;
        std::vector<Want> wants;  // frames asked in this order
    };
    const uint8_t L = net::SeatInput::Left, R = net::SeatInput::Right;
    const uint8_t P = FrameInput::Pause, E = FrameInput::Leave;
    const Case cases[] = {
        {"nothing before the first change, held until it goes up",
         {{3, LeftA, true}, {6, LeftA, false}},
         {{1, 0, 0}, {2, 0, 0}, {3, L, 0}, {5, L, 0}, {6, 0, 0}, {9, 0, 0}}},
        {"both turns held at once",
         {{2, LeftA, true}, {2, Right, true}, {4, LeftA, false}},
         {{2, L | R, 0}, {3, L | R, 0}, {4, R, 0}}},
        {"left stays held while either of its keys is down",
         {{1, LeftA, true}, {2, LeftB, true}, {3, LeftA, false}, {5, LeftB, false}},
         {{1, L, 0}, {2, L, 0}, {3, L, 0}, {4, L, 0}, {5, 0, 0}}},
        {"a key of no turn steers nothing", {{1, Other, true}}, {{1, 0, 0}, {2, 0, 0}}},
        {"P and Escape count on the frame they go down, not while held",
         {{2, Pause, true}, {4, Pause, false}, {6, Leave, true}},
         {{1, 0, 0}, {2, 0, P}, {3, 0, 0}, {4, 0, 0}, {6, 0, E}, {7, 0, 0}}},
        {"a second down of a held key is no new press",
         {{2, Pause, true}, {3, Pause, true}},
         {{2, 0, P}, {3, 0, 0}}},
        {"frames skipped over (a stall) still take every change between",
         {{2, Pause, true}, {3, Pause, false}, {4, Right, true}},
         {{1, 0, 0}, {5, R, P}, {6, R, 0}}},
        {"a frame asked again (a stall) gives the same input, its press included",
         {{2, Right, true}, {2, Pause, true}, {3, Right, false}},
         {{2, R, P}, {2, R, P}, {3, 0, 0}}},
    };
    for (const Case& c : cases) {
        ScriptedKeys keys(c.changes, turns(), Pause, Leave);
        for (const Want& w : c.wants) {
            const net::SeatInput in = keys.at(w.frame);
            EXPECT_EQ(in.turns, w.turns) << c.what << ", frame " << w.frame;
            EXPECT_EQ(in.commands, w.commands) << c.what << ", frame " << w.frame;
        }
    }
}

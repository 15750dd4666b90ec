#pragma once
// What the players did in one frame of a match, as data: the keyboard and pads fill it in
// local play, a replay file or the network elsewhere. A match's frame reads nothing else of
// the input, so the same records always give the same match.
#include <cstdint>

struct FrameInput {
    // Bit 2i: brush i turns left this frame; bit 2i+1: it turns right (brushes 0 to 3).
    // Both or neither: it goes straight on.
    uint8_t turns = 0;
    // What else was asked this frame.
    uint8_t commands = 0;
    // What was typed this frame, in order (the ranking name: capitals, digits, '-', '.',
    // blank, Backspace and LineFeed for Return); at most MaxTyped characters, as many as the
    // keyboard gives the game in one frame.
    uint8_t typedCount = 0;
    char typed[10] = {};

    enum Command : uint8_t {
        Leave = 1,  // Escape or a pad's Back: the match ends
        Pause = 2,  // P or a pad's Start
    };
    static constexpr int MaxTyped = 10;

    bool turnsLeft(int brush) const { return (turns >> (2 * brush)) & 1; }
    bool turnsRight(int brush) const { return (turns >> (2 * brush + 1)) & 1; }
    void setTurn(int brush, bool left, bool right) {
        const unsigned mask = 3u << (2 * brush);
        turns = static_cast<uint8_t>((turns & ~mask) | (unsigned(left) << (2 * brush)) |
                                     (unsigned(right) << (2 * brush + 1)));
    }
    bool operator==(const FrameInput& o) const {
        if (turns != o.turns || commands != o.commands || typedCount != o.typedCount) return false;
        for (int i = 0; i < typedCount && i < MaxTyped; ++i)
            if (typed[i] != o.typed[i]) return false;
        return true;
    }
    bool operator!=(const FrameInput& o) const { return !(*this == o); }
};
static_assert(sizeof(FrameInput) == 13, "a frame's input is 13 bytes");

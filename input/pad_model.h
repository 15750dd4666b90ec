#pragma once
// The pads as every frame reads them, built from the pad events the backend reports. Pads
// are given to players in the order they are plugged in: the first to PLAYER 1, the second
// to PLAYER 2 and so on; a pad unplugged frees its player, and the next pad plugged in
// takes the lowest free player.
//
// Buttons follow the keyboard's short-tap rule: a press released before the next frame
// still reads as down in that frame and in no later one, and nothing is latched while
// input is released (paused, away). The d-pad, when pressed, wins over the stick.
#include <cstdint>

#include "platform/platform.h"

struct PadReading {
    uint32_t x = 0, y = 0;  // 0 (left, up) to platform::PadAxisMax
    uint32_t buttons = 0;   // bit n: control n (platform::PadControl) is down
};

class PadModel {
public:
    static constexpr int Players = 4;

    void added(int pad);
    void removed(int pad);
    void control(int pad, int control, bool down);
    void axis(int pad, int axis, int value);
    void setAcquired(bool acquired);
    // The focus went: every button up, every stick centred.
    void releaseAll();
    void endFrame();
    // Forgets every pad.
    void clear();

    bool attached(int player) const;
    // False when no pad is given to that player.
    bool read(int player, PadReading& out) const;

private:
    struct Pad {
        int id = -1;  // the backend's number; -1: no pad for this player
        int axes[2] = {platform::PadAxisCentre, platform::PadAxisCentre};
        uint32_t held = 0, latched = 0;
    };
    Pad* find(int pad);

    Pad players_[Players];
    bool acquired_ = true;
};

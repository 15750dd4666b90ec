#pragma once
// The sync test: after every frame of a match it goes back N frames (restores the state
// saved then), plays them again from their recorded inputs without drawing or sound, and
// compares the state's hash with the one the frame gave the first time. Any state the
// save leaves out, any draw that depends on something besides the state and the input,
// any part that restores wrongly shows up as a difference.
#include <cstdint>
#include <string>
#include <vector>

#include "match/frame_input.h"
#include "match/match_state.h"

class GameApp;
class MatchScene;

class SyncTest {
public:
    static constexpr int MaxRollback = 8;
    explicit SyncTest(int rollback);  // 1 to MaxRollback frames

    // After each frame of the game: false when the match's state came out otherwise the
    // second time; `failure` then says at which frame and in which part of the state.
    bool check(GameApp& app, unsigned gameFrame, std::string& failure);
    // How many frames were rolled back and played again.
    unsigned framesChecked() const { return checked_; }

private:
    int rollback_;
    const MatchScene* match_ = nullptr;
    uint32_t lastMatchFrame_ = 0;
    SnapshotRing ring_;
    std::vector<FrameInput> inputs_;
    unsigned checked_ = 0;
};

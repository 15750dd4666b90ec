#pragma once
// A stand-in for the match that the sessions drive in tests.
#include <cstring>
#include <vector>

#include "net/rollback_session.h"

// A match small enough to see through: a number every frame's input is folded into, the
// brushes the computer steers, and how many frames ran. `faultAt`: at that frame this game
// goes another way (as a match that read something besides its state and input would).
class TallyTarget : public net::RollbackTarget {
public:
    uint64_t value = 1;
    uint8_t computers = 0;
    uint32_t ran = 0;
    uint32_t faultAt = 0;
    int shownFrames = 0, replayedFrames = 0;
    std::vector<uint32_t> handedOverAt;  // `ran` when a brush went to the computer
    std::vector<uint32_t> handedBackAt;  // `ran` when it went back to its player

    void runFrame(const FrameInput& in, bool shown) override {
        ran += 1;
        value = (value ^ (in.turns | unsigned(in.commands) << 8 | unsigned(computers) << 16)) *
                1099511628211ull;
        if (ran == faultAt) value ^= 1;
        (shown ? shownFrames : replayedFrames) += 1;
    }
    void saveState(MatchSnapshot& s) const override {
        s.bytes.resize(13);
        std::memcpy(s.bytes.data(), &value, 8);
        s.bytes[8] = computers;
        std::memcpy(s.bytes.data() + 9, &ran, 4);
        s.start = 0;
        s.size = 13;
        for (size_t& e : s.partEnd) e = 13;
    }
    bool restoreState(const MatchSnapshot& s) override {
        if (s.size != 13 || s.bytes.size() < 13) return false;
        std::memcpy(&value, s.bytes.data(), 8);
        computers = s.bytes[8];
        std::memcpy(&ran, s.bytes.data() + 9, 4);
        return true;
    }
    uint64_t stateHash() const override {
        MatchSnapshot s;
        saveState(s);
        return s.hash();
    }
    void giveToComputer(int seat) override {
        computers = static_cast<uint8_t>(computers | (1u << seat));
        handedOverAt.push_back(ran);
    }
    void giveToPlayer(int seat) override {
        computers = static_cast<uint8_t>(computers & ~(1u << seat));
        handedBackAt.push_back(ran);
    }
};

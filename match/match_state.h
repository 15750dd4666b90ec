#pragma once
// A match's whole state as bytes: saved after a frame, restored to go back to it, hashed to
// compare two runs of the same match. The parts are kept apart so that a difference can be
// named.
#include <cstddef>
#include <cstdint>
#include <vector>

enum MatchStatePart {
    StateCanvas = 0,  // the canvas's pixels
    StateScene,       // phase, counters, round, the item's collector, how the match ended
    StatePainters,
    StateItem,
    StateEffects,
    StateStatusBar,
    StateScoreboard,
    StateNameEntry,
    StateRandom,  // where the match's random numbers stand
    StatePartCount
};

// "canvas", "scene", "painters", ...
const char* statePartName(int part);

// XXH3, 64 bits.
uint64_t hashStateBytes(const void* data, size_t size);

struct MatchSnapshot {
    // Which frame of the match it was saved after (the runner's count; 0: none yet).
    uint32_t frame = 0;
    // The parts one after the other from `start` (the bytes before it are only there to
    // place the canvas's copy where copying it is fast) to `size`.
    std::vector<uint8_t> bytes;
    size_t start = 0, size = 0;
    // Where each part ends in `bytes`.
    size_t partEnd[StatePartCount] = {};

    size_t partBegin(int part) const { return part == 0 ? start : partEnd[part - 1]; }
    // The same number as MatchScene::stateHash gave when this was saved.
    uint64_t hash() const {
        return size >= start ? hashStateBytes(bytes.data() + start, size - start) : 0;
    }
    uint64_t partHash(int part) const {
        return hashStateBytes(bytes.data() + partBegin(part), partEnd[part] - partBegin(part));
    }
};

// The last `capacity` frames' snapshots: saving a frame takes the slot of the oldest. Its
// buffers are reused, so after the first round of saves nothing is allocated.
class SnapshotRing {
public:
    explicit SnapshotRing(int capacity = 9) : slots_(static_cast<size_t>(capacity)) {}
    int capacity() const { return static_cast<int>(slots_.size()); }
    // The slot to save frame `frame` into (frames count from 1).
    MatchSnapshot& slotFor(uint32_t frame) {
        MatchSnapshot& s = slots_[frame % slots_.size()];
        s.frame = frame;
        return s;
    }
    // The snapshot of that frame, if it is still kept.
    const MatchSnapshot* find(uint32_t frame) const {
        const MatchSnapshot& s = slots_[frame % slots_.size()];
        return frame != 0 && s.frame == frame ? &s : nullptr;
    }
    void clear() {
        for (MatchSnapshot& s : slots_) s.frame = 0;
    }

private:
    std::vector<MatchSnapshot> slots_;
};

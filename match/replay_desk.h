#pragma once
// The game's replays: every match played is recorded and, when it ends, kept in the replays
// folder (and in the file --record names); a replay being watched hands the match its
// recorded inputs instead of the players' and checks the state hashes as it goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "match/replay_file.h"

class ReplayDesk {
public:
    ReplayDesk();
    ~ReplayDesk();

    // Where finished matches go: the replays folder (empty: none is kept there) and one
    // more file that each finished match replaces (daubrix-headless --record).
    void setFolder(const std::string& folder) { folder_ = folder; }
    void setRecordFile(const std::string& path) { recordFile_ = path; }
    void setGameVersion(const std::string& version) { gameVersion_ = version; }

    // A match begins: from here on each frame the match simulates is recorded.
    void matchStarted(const ReplayStart& start, const ReplaySettings& settings);
    // One simulated frame, its input and (when a hash is due) the state after it.
    void frameSimulated(const FrameInput& input, const std::function<uint64_t()>& stateHash);
    // The match ended: its replay is written. `enteredTable` for a ranking round whose
    // score went into the table (that replay is kept for good).
    void matchEnded(uint64_t finalHash, bool enteredTable);
    bool recording() const { return writer_ != nullptr; }

    // The last finished match's replay file (the browser offers it as a download); empty
    // before the first.
    const std::string& lastReplay() const { return last_; }
    const std::string& lastReplayName() const { return lastName_; }
    // What went wrong writing the last one; empty when nothing did.
    const std::string& lastError() const { return lastError_; }

    // Watching: the match is the replay's, its inputs come from it; nothing is recorded.
    // `name` is the file's, for messages.
    void watch(const Replay& replay, const std::string& name = std::string());
    bool watching() const { return watched_ != nullptr; }
    const Replay& watched() const { return *watched_; }
    // The watched match's next frame's input.
    FrameInput nextInput();
    bool inputsLeft() const;
    // After that frame was simulated: the recorded hash compared when one is due. False
    // (once, with `refusal` saying where) when the match went another way.
    bool checkFrame(const std::function<uint64_t()>& stateHash, ReplayRefusal& refusal);
    // The replay's end was reached: its inputs are all played.
    bool playedOut() const;
    // Says on standard error that the watched match went another way than recorded.
    void tellParted(const ReplayRefusal& refusal);
    // It did (the watching ended there).
    bool parted() const { return parted_; }
    // Once the watched match's last frame has run: the state hash it had then (the file's
    // own last hash, when they agree).
    bool reachedEnd() const { return reachedEnd_; }
    uint64_t endHash() const { return endHash_; }
    // The watched match was started (after it, the game only shows how it ended).
    bool watchedMatchStarted() const { return watchStarted_; }
    void setWatchedMatchStarted() { watchStarted_ = true; }

private:
    std::string folder_, recordFile_, gameVersion_;
    std::unique_ptr<ReplayWriter> writer_;
    bool ranking_ = false, team_ = false;
    std::string last_, lastName_, lastError_;
    std::unique_ptr<Replay> watched_;
    std::unique_ptr<ReplayPlayback> playback_;
    std::string watchedName_;
    bool parted_ = false;
    bool watchStarted_ = false;
    bool reachedEnd_ = false;
    uint64_t endHash_ = 0;
};

// The mode word of a replay's file name: battle, team or ranking.
std::string replayModeName(const ReplaySettings& settings);

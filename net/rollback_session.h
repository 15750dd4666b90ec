#pragma once
// A match played by several games at once, each running the whole match itself. Every
// frame each game puts its own players' input in for a frame a little ahead (the input
// delay), and runs the next frame at once with the other seats' inputs guessed as what they
// last pressed. When a seat's real input comes and differs from the guess, the game goes
// back to the state saved after the last frame it had right and plays the frames since
// again, silently, with what it now knows. It waits ("stalls") only when it would
// otherwise run more frames ahead of a seat's known input than it can go back.
//
// Pure: no clock, no sockets. The caller carries the inputs and hashes between games
// (through the hub, or a simulated network in tests) and calls advance once a frame.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "match/frame_input.h"
#include "match/match_state.h"

namespace net {

constexpr int MaxSeats = 4;

// One seat's input in one frame: its brush's two turn keys and what it asks of the match.
struct SeatInput {
    enum : uint8_t { Left = 1, Right = 2 };
    uint8_t turns = 0;     // Left | Right
    uint8_t commands = 0;  // FrameInput::Leave | FrameInput::Pause
    bool operator==(const SeatInput& o) const { return turns == o.turns && commands == o.commands; }
    bool operator!=(const SeatInput& o) const { return !(*this == o); }
};

// What a session drives: a match that plays a frame from its input alone and can be saved,
// restored and hashed (the match scene, or a small stand-in in tests).
class RollbackTarget {
public:
    virtual ~RollbackTarget() = default;
    // One frame of the match. `shown`: the frame as the players see it, run for the first
    // time (drawn, its sounds heard); a frame played again to catch up is not shown.
    virtual void runFrame(const FrameInput& input, bool shown) = 0;
    virtual void saveState(MatchSnapshot& snapshot) const = 0;
    virtual bool restoreState(const MatchSnapshot& snapshot) = 0;
    virtual uint64_t stateHash() const = 0;
    // From the frame about to run on, the computer steers brush `seat`.
    virtual void giveToComputer(int seat) = 0;
    // From the frame about to run on, brush `seat`'s player steers it again.
    virtual void giveToPlayer(int seat) = 0;
};

struct SessionSetup {
    uint8_t playing = 0xF;  // the seats whose input the match waits for (bit per seat)
    uint8_t local = 0x1;    // those of them that are this game's players
    int inputDelay = 2;     // frames between a key read and the frame it is for
    int maxAhead = 8;       // frames a game may run past a seat's last known input
    // The game comes into a match already under way (it came back to its room, or it
    // watches): its seats' inputs come from the others until the frame it is given them
    // back (giveSeatToPlayer), it runs only frames whose every input is known, and it plays
    // the frames it is behind silently, many a call, until it is level with the others.
    bool joinsLate = false;
};

struct SessionStats {
    uint32_t framesRun = 0;       // frames of the session run (shown)
    uint32_t stalledTicks = 0;    // calls of advance that ran no frame for want of input
    uint32_t stalls = 0;          // runs of such calls
    uint32_t rollbacks = 0;       // times the match went back to correct a guess
    uint32_t framesReplayed = 0;  // frames played again by those
    uint32_t longestRollback = 0;
    uint32_t hashesSent = 0;
    uint32_t hashesCompared = 0;  // another seat's hash held against this game's own
};

class RollbackSession {
public:
    enum class Status { Running, Stalled, Stopped };
    static constexpr uint32_t HashInterval = 25;

    RollbackSession(RollbackTarget& target, const SessionSetup& setup);

    // One frame of the game's clock. The local seats' inputs (indexed by seat; others
    // ignored) go in for the frame `inputDelay` past the next one; then, unless the session
    // is stalled or stopped, the next frame runs. Running: a frame ran.
    Status advance(const SeatInput local[MaxSeats]);
    // Only the catching up advance begins with: the frames run so far are played again
    // where inputs that came since show a guess was wrong. No frame is added.
    void catchUp();
    Status status() const { return status_; }

    // Another seat's inputs for frames first, first+1, ...; frames already known are
    // ignored (resends), as are inputs too far ahead of this game to be real.
    void receiveInputs(int seat, uint32_t first, const SeatInput* inputs, size_t count);
    // From frame `from` on, the computer steers `seat` (every game is told the same frame;
    // its inputs from then on are ignored). False when the session can no longer go back
    // that far: the session stops.
    bool giveSeatToComputer(int seat, uint32_t from);
    // From frame `from` on, the seat's player steers it again (its game came back); the
    // frames since the computer took it count as nothing pressed. For one of this game's
    // own seats in a late-joining session, this game's inputs for it begin at `from`.
    bool giveSeatToPlayer(int seat, uint32_t from);
    // Frames of the seat's steering changes, in order: (frame, the computer steers from it).
    const std::vector<std::pair<uint32_t, bool>>& steerChanges(int seat) const {
        return steer_[seat];
    }
    // A late-joining session still playing the frames it is behind (silently).
    bool catchingUp() const { return catchingUp_; }
    // Frames played silently by a late-joining session to come level.
    static constexpr uint32_t CatchUpPerCall = 250;
    // Another game's state hash after frame `frame`; one that differs from this game's own
    // stops the session (desync).
    void receiveHash(uint32_t frame, uint64_t hash);
    // Stops the session for everyone's reason (the hub found the hashes differ).
    void stop(const std::string& why);

    // This game's own inputs, for sending: frames 1 to newestLocalFrame() (frames before
    // the first the caller still needs may be forgotten: forgetLocalBefore).
    uint32_t newestLocalFrame() const;
    // The first frame whose inputs are this game's own (1, or where a late-joining game
    // was given its seats back; NoFrame while it has not been, or has none).
    uint32_t firstOwnFrame() const;
    static constexpr uint32_t NoFrame = 0xFFFFFFFFu;
    SeatInput localInput(int seat, uint32_t frame) const;
    // The state hash after each 25th frame once every input up to it is known, for
    // reporting to the others; false when none is waiting.
    bool takeHashReport(uint32_t& frame, uint64_t& hash);
    // Each frame the match ran (not paused) once all its inputs are known, in order: its
    // input and the state after it (for the replay file). The snapshot stays valid until
    // the next advance.
    struct ConfirmedFrame {
        FrameInput input;
        uint32_t frame = 0;  // the session's frame (counting paused ones)
        uint64_t hash = 0;   // the state hash after it
        // The state after it, when still kept (a session catching up runs more frames a
        // call than it keeps; null then).
        const MatchSnapshot* after = nullptr;
    };
    bool takeConfirmedFrame(ConfirmedFrame& out);

    // How long this game's next frame should last, milliseconds: 40, or a tenth longer
    // while it runs ahead of another seat's game (judged by that seat's newest input and
    // the time it took to come, about `roundTripMs`), so that the others catch up instead
    // of this game stalling for them later.
    uint32_t nextFrameMs(uint32_t roundTripMs) const;
    static constexpr uint32_t FrameMs = 40;

    uint32_t frame() const { return frame_; }  // frames run so far
    // Every input up to this frame is known (its state can no longer change).
    uint32_t confirmedFrame() const;
    // The seat the stall waits for (the one with the least known input), -1 when none.
    int waitingFor() const;
    // Whose inputs a seat's turn keys are, after a handover: the computer's.
    // (the computer steers the seat's next frame).
    bool seatIsComputer(int seat) const { return computerAt(seat, frame_ + 1); }
    bool paused() const { return paused_; }
    const std::string& stopMessage() const { return stopMessage_; }
    const SessionStats& stats() const { return stats_; }
    const SessionSetup& setup() const { return setup_; }
    // The highest frame of a seat's inputs received (not necessarily all before it).
    uint32_t newestReceived(int seat) const { return newest_[seat]; }
    // Every input of the seat up to this frame has come (or is this game's own).
    uint32_t inputsKnownThrough(int seat) const { return known_[seat]; }

private:
    static constexpr uint32_t NotYet = 0xFFFFFFFFu;
    int firstLocal() const;
    bool known(int seat, uint32_t frame) const;
    uint32_t knownThrough(int seat) const;  // every input of the seat up to it is known
    bool computerAt(int seat, uint32_t frame) const;
    // The frame from which the computer steers the seat with no return yet (NotYet: none).
    uint32_t openComputerFrom(int seat) const;
    bool changeSteer(int seat, uint32_t from, bool computer);
    void markComputerFrames(int seat);
    void extendKnown(int seat);
    void runCaughtUp();
    FrameInput bestGuess(uint32_t frame) const;
    void runOne(uint32_t frame, const FrameInput& input, bool shown);
    void correctGuesses();
    void collectConfirmed();
    void compareHashes();

    RollbackTarget& target_;
    SessionSetup setup_;
    Status status_ = Status::Running;
    uint32_t frame_ = 0;
    // Per seat: its inputs by frame (index = frame; frame 0 unused), which of them came,
    // how far they are all known, and the newest that came.
    std::vector<SeatInput> inputs_[MaxSeats];
    std::vector<uint8_t> have_[MaxSeats];
    uint32_t known_[MaxSeats] = {};
    uint32_t newest_[MaxSeats] = {};
    // Per seat: who steers it from which frame on (the computer: true), in frame order.
    std::vector<std::pair<uint32_t, bool>> steer_[MaxSeats];
    // Per seat: the first frame its inputs are this game's own.
    uint32_t ownFrom_[MaxSeats] = {NotYet, NotYet, NotYet, NotYet};
    bool catchingUp_ = false;
    uint32_t idleTicks_ = 0;  // a late-joining session's calls that ran no frame
    // The states after recent frames (keyed by frame + 1, the start being frame 0), the
    // pause after each, and the input each ran with.
    SnapshotRing ring_;
    std::vector<uint8_t> pausedAfter_, matchRan_;
    std::vector<FrameInput> used_;
    bool paused_ = false;
    uint32_t redoFrom_ = NotYet;   // a handover changed what these frames do
    uint32_t checkedThrough_ = 0;  // frames whose input was right and is all known
    uint32_t handedOut_ = 0;       // frames given to takeConfirmedFrame
    std::deque<std::pair<uint32_t, uint64_t>> ownHashes_, theirHashes_, reports_;
    struct Done {
        uint32_t frame;
        uint64_t hash;
        FrameInput input;
    };
    std::deque<Done> confirmed_;
    bool stalledLast_ = false;
    std::string stopMessage_;
    SessionStats stats_;
};

}  // namespace net

#pragma once
// A replay: everything needed to play one match again (how it started, its settings and
// each frame's input) and the state hashes that prove it plays the same. Pure data: the
// bytes come from and go to wherever the caller keeps them.
//
// The file, little-endian throughout:
//
//   "DAUBRIXR"            magic, 8 bytes
//   u16 format version     the layout below (ReplayFormatVersion)
//   u32 file length        every byte, the checksum included
//   u32 simulation version what the match code computes (SimulationVersion)
//   u8 n, n bytes          the game's version, printable ASCII
//   u8 kind, u8 n, n*u32   what restarts the match: a seed or the generator's state words
//   7 bytes                battle mode, single battle, wins needed, the four player kinds
//   u8                     1 when the ranking round's score entered the table (the name was
//                          asked for); what the match asked of the table, not of its inputs
//   u32 frames             frames recorded
//   u32 n, n bytes         the inputs: runs of equal frames, each a LEB128 length then
//                          the frame: turns, commands | typed count << 4, the typed bytes
//   u32 n, n*u64           the state hash after frames 25, 50, ... (n = frames / 25)
//   u64                    the state hash after the last frame
//   u64                    XXH3 (64 bits) of every byte before it
#include <cstdint>
#include <string>
#include <vector>

#include "match/frame_input.h"

constexpr uint16_t ReplayFormatVersion = 1;
// A state hash is recorded after every this many frames.
constexpr uint32_t ReplayHashInterval = 25;
// A day of play at 25 frames a second: no match comes near it.
constexpr uint32_t ReplayMaxFrames = 25u * 60 * 60 * 24;
constexpr std::size_t ReplayMaxGameVersion = 40;
constexpr std::size_t ReplayMaxStartWords = 64;

// Why a replay cannot be played.
enum class ReplayProblem {
    None,
    NotReplay,        // not a replay of this game at all
    OtherFormat,      // a replay written in another layout
    OtherSimulation,  // recorded by a game whose matches compute differently
    Cut,              // shorter than it says it is
    Damaged,          // bytes changed, or lengths and values that cannot be
    HashDiffers,      // played back, the match went another way than recorded
};

struct ReplayRefusal {
    ReplayProblem problem = ReplayProblem::None;
    std::string message;  // for the player: names which of the above, and the detail
};

struct ReplayStart {
    enum Kind : uint8_t { Seed = 1, GeneratorState = 2 };
    uint8_t kind = Seed;
    std::vector<uint32_t> words;  // 1 to ReplayMaxStartWords
    bool operator==(const ReplayStart& o) const { return kind == o.kind && words == o.words; }
};

// The match settings the setup screen chose.
struct ReplaySettings {
    uint8_t battleMode = 1;           // 0: a ranking round
    uint8_t singleBattle = 1;         // 0: team battle
    uint8_t winsNeeded = 2;           // 1 to 3
    uint8_t kinds[4] = {0, 1, 1, 1};  // HUMAN 0, COMPUTER 1, DISABLED 2
    bool operator==(const ReplaySettings& o) const;
};

struct ReplayRun {
    uint32_t length = 0;  // frames, at least 1
    FrameInput input;
};

struct Replay {
    uint32_t simulationVersion = 0;
    std::string gameVersion;
    ReplayStart start;
    ReplaySettings settings;
    // A ranking round's score went into the table, so its name was typed: the table at
    // playback may be another, the match must go the same way all the same.
    bool enteredTable = false;
    uint32_t frames = 0;
    std::vector<ReplayRun> runs;   // their lengths add up to `frames`
    std::vector<uint64_t> hashes;  // after frames 25, 50, ...: frames / 25 of them
    uint64_t finalHash = 0;
};

// The file's bytes; empty when the replay cannot be a file (runs and frames disagree, too
// many frames, the wrong number of hashes, a version string too long, a command past the
// four the file has room for).
std::string encodeReplay(const Replay& replay);
// Reads a replay from the file's bytes: false, with the refusal saying why, for anything
// this game cannot play. `simulationVersion` is the one this game plays.
bool decodeReplay(const std::string& bytes, Replay& out, ReplayRefusal& refusal,
                  uint32_t simulationVersion);

// Builds a replay frame by frame as a match is played.
class ReplayWriter {
public:
    ReplayWriter(const std::string& gameVersion, const ReplayStart& start,
                 const ReplaySettings& settings, uint32_t simulationVersion);
    // The frame's input; true when the state after it must now be given to addHash.
    bool addFrame(const FrameInput& input);
    void addHash(uint64_t stateHash);
    uint32_t frames() const { return replay_.frames; }
    void setEnteredTable(bool entered) { replay_.enteredTable = entered; }
    // The file, the state after the last frame being `finalHash`; empty when a hash that
    // was due was not given, or the match ran past ReplayMaxFrames.
    std::string finish(uint64_t finalHash);

private:
    Replay replay_;
};

// Plays a replay's inputs back in order and compares the state hashes as it goes.
class ReplayPlayback {
public:
    explicit ReplayPlayback(const Replay& replay) : replay_(replay) {}
    bool finished() const { return played_ >= replay_.frames; }
    uint32_t framesPlayed() const { return played_; }
    // The next frame's input (nothing pressed once finished).
    FrameInput next();
    // After the frame next() gave was simulated: whether its state hash is recorded.
    bool hashDue() const;
    // That hash against the recorded one; false, with the refusal saying at which frame
    // they part, when they differ.
    bool checkHash(uint64_t stateHash, ReplayRefusal& refusal) const;

private:
    const Replay& replay_;
    uint32_t played_ = 0;
    std::size_t run_ = 0;
    uint32_t inRun_ = 0;
};

// XXH3, 64 bits: the file's checksum.
uint64_t replayChecksum(const uint8_t* data, std::size_t size);

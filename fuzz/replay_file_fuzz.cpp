// The replay reader on arbitrary bytes, from memory (no file per run). Each input is read as
// it is, then again with its simulation version, length and checksum made right, so that
// mutations reach the inputs and hashes behind the checksum. A file that reads must write
// back to the very same bytes, and its inputs must play back to the frames it says it has.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "match/replay_file.h"
#include "match/simulation_version.h"

namespace {

void put(std::string& bytes, size_t at, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

void readAndCheck(const std::string& bytes) {
    Replay replay;
    ReplayRefusal refusal;
    if (!decodeReplay(bytes, replay, refusal, SimulationVersion)) {
        if (refusal.problem == ReplayProblem::None || refusal.message.empty()) abort();
        return;
    }
    if (encodeReplay(replay) != bytes) abort();
    if (replay.frames > 1000) return;  // long ones only cost time: the runs add up already
    ReplayPlayback playback(replay);
    while (!playback.finished()) {
        const FrameInput in = playback.next();
        if (in.typedCount > FrameInput::MaxTyped) abort();
        ReplayRefusal parted;
        if (playback.hashDue() && !playback.checkHash(0, parted) &&
            (parted.problem != ReplayProblem::HashDiffers || parted.message.empty()))
            abort();
    }
    if (playback.framesPlayed() != replay.frames) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    readAndCheck(bytes);
    // Past the magic, the format version and the length, with the simulation version field.
    if (size >= 18 + 8) {
        put(bytes, 10, size, 4);
        put(bytes, 14, SimulationVersion, 4);
        put(bytes, size - 8,
            replayChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), size - 8), 8);
        readAndCheck(bytes);
    }
    return 0;
}

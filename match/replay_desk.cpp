/*
 * Records a match through a ReplayWriter or plays one back through a ReplayPlayback; starting
 * either drops a recording in progress. When recording, matchStarted() makes the writer,
 * frameSimulated() feeds it, and matchEnded() turns it into bytes, stores them and lets it go.
 * When watching, nextInput() gives a frame's input, and checkFrame() must follow once that frame
 * is simulated, since it judges by the count of frames already handed out.
 */
#include "match/replay_desk.h"

#include <cstdio>

#include "match/replay_store.h"
#include "base/printable_text.h"
#include "match/simulation_version.h"
#include "platform/file_store.h"

ReplayDesk::ReplayDesk() = default;
ReplayDesk::~ReplayDesk() = default;

std::string replayModeName(const ReplaySettings& settings) {
    if (!settings.battleMode) return "ranking";
    return settings.singleBattle ? "battle" : "team";
}

void ReplayDesk::matchStarted(const ReplayStart& start, const ReplaySettings& settings) {
    // An unfinished recording is dropped even when a replay is being watched, so writer_ is then
    // null and the two calls below do nothing.
    writer_.reset();
    if (watching()) return;
    writer_ = std::make_unique<ReplayWriter>(gameVersion_, start, settings, SimulationVersion);
    ranking_ = !settings.battleMode;
    team_ = !settings.singleBattle;
}

void ReplayDesk::frameSimulated(const FrameInput& input,
                                const std::function<uint64_t()>& stateHash) {
    if (!writer_) return;
    if (writer_->frames() >= ReplayMaxFrames) {
        writer_.reset();  // a day of play: no replay of it
        return;
    }
    // The hash is passed as a function so that it is computed only on frames where addFrame asks
    // for one, one in every 25.
    if (writer_->addFrame(input)) writer_->addHash(stateHash());
}

void ReplayDesk::matchEnded(uint64_t finalHash, bool enteredTable) {
    if (!writer_) return;
    writer_->setEnteredTable(ranking_ && enteredTable);
    const std::string bytes = writer_->finish(finalHash);
    writer_.reset();
    lastError_.clear();
    lastName_.clear();
    if (bytes.empty()) {
        lastError_ = "the match could not be recorded";
        return;
    }
    last_ = bytes;
    const std::string mode = ranking_ ? "ranking" : team_ ? "team" : "battle";
    if (!folder_.empty()) {
        ReplaySaveResult saved = saveReplay(folder_, bytes, mode, ranking_ && enteredTable);
        if (saved.saved) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // path as the name.
            lastName_ = saved.path.substr(saved.path.rfind('/') + 1);
        } else {
            lastError_ = "the replay could not be kept: " + saved.error;
            std::fprintf(stderr, "daubrix: %s\n", printableText(lastError_).c_str());
        }
    }
    // Covers both no folder and a failed save, so the bytes in last_ still have a name, such as
    // daubrix-team.replay.
    if (lastName_.empty()) lastName_ = "daubrix-" + mode + ".replay";
    if (!recordFile_.empty()) {
        std::string error;
        if (!platform::replaceFile(recordFile_, bytes, error)) {
            lastError_ = recordFile_ + ": " + error;
            std::fprintf(stderr, "daubrix: the replay could not be written to %s\n",
                         printableText(lastError_).c_str());
        }
    }
}

void ReplayDesk::watch(const Replay& replay, const std::string& name) {
    writer_.reset();
    watchedName_ = name;
    watchStarted_ = false;
    reachedEnd_ = false;
    // The playback keeps a reference to *watched_, so the copy has to exist first and the playback
    // must be rebuilt whenever watched_ is replaced.
    watched_ = std::make_unique<Replay>(replay);
    playback_ = std::make_unique<ReplayPlayback>(*watched_);
    parted_ = false;
}

FrameInput ReplayDesk::nextInput() { return playback_ ? playback_->next() : FrameInput(); }

bool ReplayDesk::inputsLeft() const { return playback_ && !playback_->finished(); }

bool ReplayDesk::playedOut() const { return playback_ && playback_->finished(); }

bool ReplayDesk::checkFrame(const std::function<uint64_t()>& stateHash, ReplayRefusal& refusal) {
    if (!playback_ || parted_ || !playback_->hashDue()) return true;
    const uint64_t hash = stateHash();
    // The end hash is stored before the comparison, so endHash() reports what this run reached
    // even if the recording differs.
    if (playback_->finished()) {
        reachedEnd_ = true;
        endHash_ = hash;
    }
    if (playback_->checkHash(hash, refusal)) return true;
    parted_ = true;
    return false;
}

void ReplayDesk::tellParted(const ReplayRefusal& refusal) {
    const std::string what =
        watchedName_.empty() ? refusal.message : watchedName_ + ": " + refusal.message;
    std::fprintf(stderr, "daubrix: %s\n", printableText(what).c_str());
}

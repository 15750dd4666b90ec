#include "net/rollback_session.h"

#include <algorithm>

namespace net {

namespace {
// Inputs further ahead of this game than any real seat can be (it would have to run more
// frames past ours than it is allowed to) are not kept.
constexpr uint32_t FurthestAhead = 128;
// How many of its own hashes a game keeps to hold against the others' late reports.
constexpr size_t HashesKept = 64;
// A game joining late hears the whole log at once: half an hour of match at most.
constexpr uint32_t LateFurthest = 25u * 60 * 30;
// A late-joining game is level once it is this close to every seat's known input.
constexpr uint32_t LevelWithin = 2;
}  // namespace

RollbackSession::RollbackSession(RollbackTarget& target, const SessionSetup& setup)
    : target_(target), setup_(setup), ring_(std::max(setup.maxAhead, 1) + 2) {
    setup_.maxAhead = std::max(setup_.maxAhead, 1);
    setup_.inputDelay = std::max(setup_.inputDelay, 0);
    setup_.local &= setup_.playing;
    const size_t slots = static_cast<size_t>(ring_.capacity());
    pausedAfter_.assign(slots, 0);
    matchRan_.assign(slots, 0);
    used_.assign(slots, FrameInput());
    for (int s = 0; s < MaxSeats; ++s) {
        inputs_[s].assign(1, SeatInput());
        have_[s].assign(1, 0);
        if (!(setup_.local & (1u << s)) || setup_.joinsLate) continue;
        ownFrom_[s] = 1;
        // The first frames, before any key could be read for them, are this game's
        // players' doing nothing; the others are told so like any other input.
        for (int f = 1; f <= setup_.inputDelay; ++f) {
            inputs_[s].push_back(SeatInput());
            have_[s].push_back(1);
        }
        known_[s] = newest_[s] = static_cast<uint32_t>(setup_.inputDelay);
    }
    target_.saveState(ring_.slotFor(1));
}

int RollbackSession::firstLocal() const {
    for (int s = 0; s < MaxSeats; ++s)
        if (setup_.local & (1u << s)) return s;
    return -1;
}

uint32_t RollbackSession::firstOwnFrame() const {
    const int s = firstLocal();
    return s < 0 ? NotYet : ownFrom_[s];
}

uint32_t RollbackSession::newestLocalFrame() const {
    const int s = firstLocal();
    if (s < 0 || ownFrom_[s] == NotYet || known_[s] < ownFrom_[s]) return 0;
    return known_[s];
}

bool RollbackSession::computerAt(int seat, uint32_t frame) const {
    bool computer = false;
    for (const auto& change : steer_[seat]) {
        if (change.first > frame) break;
        computer = change.second;
    }
    return computer;
}

uint32_t RollbackSession::openComputerFrom(int seat) const {
    const auto& changes = steer_[seat];
    return !changes.empty() && changes.back().second ? changes.back().first : NotYet;
}

void RollbackSession::extendKnown(int seat) {
    while (known_[seat] + 1 < have_[seat].size() && have_[seat][known_[seat] + 1])
        known_[seat] += 1;
}

// The frames between the computer taking a seat and its player taking it back are
// known: nothing pressed, whatever came for them.
void RollbackSession::markComputerFrames(int seat) {
    const auto& changes = steer_[seat];
    for (size_t k = 0; k + 1 < changes.size(); ++k) {
        if (!changes[k].second || changes[k + 1].second) continue;
        const uint32_t from = changes[k].first, to = changes[k + 1].first;
        if (have_[seat].size() < to) {
            inputs_[seat].resize(to);
            have_[seat].resize(to, 0);
        }
        for (uint32_t f = from; f < to; ++f) {
            inputs_[seat][f] = SeatInput();
            have_[seat][f] = 1;
        }
    }
    extendKnown(seat);
}

SeatInput RollbackSession::localInput(int seat, uint32_t frame) const {
    if (seat < 0 || seat >= MaxSeats || frame >= inputs_[seat].size()) return SeatInput();
    return inputs_[seat][frame];
}

bool RollbackSession::known(int seat, uint32_t frame) const {
    if (!(setup_.playing & (1u << seat)) || computerAt(seat, frame)) return true;
    return frame < have_[seat].size() && have_[seat][frame];
}

uint32_t RollbackSession::knownThrough(int seat) const {
    if (!(setup_.playing & (1u << seat))) return NotYet;
    const uint32_t open = openComputerFrom(seat);
    if (open != NotYet && known_[seat] + 1 >= open) return NotYet;
    return known_[seat];
}

uint32_t RollbackSession::confirmedFrame() const {
    uint32_t c = NotYet;
    for (int s = 0; s < MaxSeats; ++s) c = std::min(c, knownThrough(s));
    return c;
}

FrameInput RollbackSession::bestGuess(uint32_t frame) const {
    FrameInput in;
    for (int s = 0; s < MaxSeats; ++s) {
        if (!(setup_.playing & (1u << s)) || computerAt(s, frame)) continue;
        SeatInput si;
        if (known(s, frame)) {
            si = inputs_[s][frame];
        } else if (known_[s] > 0) {
            // The keys it held last; what it asked (a pause, leaving) is never guessed.
            si.turns = inputs_[s][known_[s]].turns;
        }
        in.turns = static_cast<uint8_t>(in.turns | ((si.turns & 3u) << (2 * s)));
        in.commands = static_cast<uint8_t>(in.commands | si.commands);
    }
    return in;
}

void RollbackSession::receiveInputs(int seat, uint32_t first, const SeatInput* inputs,
                                    size_t count) {
    if (seat < 0 || seat >= MaxSeats || !(setup_.playing & (1u << seat))) return;
    // This game's own inputs are its own from the frame it has its seat.
    const uint32_t own = (setup_.local & (1u << seat)) ? ownFrom_[seat] : NotYet;
    const uint32_t furthest = setup_.joinsLate ? LateFurthest : frame_ + FurthestAhead;
    const uint32_t open = openComputerFrom(seat);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t f = first + static_cast<uint32_t>(k);
        if (f == 0) continue;
        if (f < first || f > furthest || f >= own || f >= open) break;
        if (f >= have_[seat].size()) {
            inputs_[seat].resize(f + 1);
            have_[seat].resize(f + 1, 0);
        }
        if (have_[seat][f]) continue;
        SeatInput in = inputs[k];
        in.turns &= 3;
        in.commands &= FrameInput::Leave | FrameInput::Pause;
        inputs_[seat][f] = in;
        have_[seat][f] = 1;
        newest_[seat] = std::max(newest_[seat], f);
    }
    extendKnown(seat);
}

bool RollbackSession::giveSeatToComputer(int seat, uint32_t from) {
    return changeSteer(seat, from, true);
}

bool RollbackSession::giveSeatToPlayer(int seat, uint32_t from) {
    if (!changeSteer(seat, from, false)) return false;
    if (seat >= 0 && seat < MaxSeats && (setup_.local & (1u << seat)) && ownFrom_[seat] == NotYet &&
        (setup_.playing & (1u << seat)) && from != 0)
        ownFrom_[seat] = from;
    return true;
}

bool RollbackSession::changeSteer(int seat, uint32_t from, bool computer) {
    if (seat < 0 || seat >= MaxSeats || !(setup_.playing & (1u << seat)) || from == 0)
        return status_ != Status::Stopped;
    auto& changes = steer_[seat];
    for (const auto& change : changes)
        if (change.first == from) return true;  // told twice (the hub says each again)
    if (from <= frame_ && ring_.find(from) == nullptr) {
        stop(std::string("a seat was given to ") + (computer ? "the computer" : "its player") +
             " at frame " + std::to_string(from) + ", further back than this game can go");
        return false;
    }
    // The changes may come in any order; they are kept in frame order.
    auto at = std::find_if(changes.begin(), changes.end(),
                           [&](const auto& change) { return change.first > from; });
    changes.insert(at, {from, computer});
    markComputerFrames(seat);
    // The frames from then on are played again with the new steering, even where the guess
    // of the seat's keys happened to be what the computer will do.
    if (from <= frame_) redoFrom_ = std::min(redoFrom_, from);
    return true;
}

void RollbackSession::runOne(uint32_t frame, const FrameInput& input, bool shown) {
    for (int s = 0; s < MaxSeats; ++s)
        for (const auto& change : steer_[s]) {
            if (change.first != frame) continue;
            if (change.second)
                target_.giveToComputer(s);
            else
                target_.giveToPlayer(s);
        }
    // A pause asked by any seat stops the match for every seat at the same frame; the
    // next ask starts it again. The frames go on meanwhile, carrying the seats' inputs.
    if (input.commands & FrameInput::Pause) paused_ = !paused_;
    FrameInput match = input;
    match.commands = static_cast<uint8_t>(match.commands & ~FrameInput::Pause);
    if (!paused_) target_.runFrame(match, shown);
    const size_t slot = (frame + 1) % pausedAfter_.size();
    target_.saveState(ring_.slotFor(frame + 1));
    pausedAfter_[slot] = paused_ ? 1 : 0;
    matchRan_[slot] = paused_ ? 0 : 1;
    used_[slot] = input;
}

void RollbackSession::correctGuesses() {
    uint32_t first = redoFrom_;
    for (uint32_t f = checkedThrough_ + 1; f <= frame_ && f < first; ++f) {
        if (bestGuess(f) != used_[(f + 1) % used_.size()]) first = f;
    }
    redoFrom_ = NotYet;
    if (first <= frame_) {
        const MatchSnapshot* back = ring_.find(first);  // the state after frame first - 1
        if (back == nullptr || !target_.restoreState(*back)) {
            stop("the match could not go back to frame " + std::to_string(first - 1));
            return;
        }
        paused_ = pausedAfter_[first % pausedAfter_.size()] != 0;
        for (uint32_t g = first; g <= frame_; ++g) runOne(g, bestGuess(g), false);
        const uint32_t depth = frame_ - first + 1;
        stats_.rollbacks += 1;
        stats_.framesReplayed += depth;
        stats_.longestRollback = std::max(stats_.longestRollback, depth);
    }
    checkedThrough_ = std::min(frame_, confirmedFrame());
}

void RollbackSession::catchUp() {
    if (status_ == Status::Stopped) return;
    correctGuesses();
    if (status_ == Status::Stopped) return;
    collectConfirmed();
    compareHashes();
}

// A late-joining game behind the others: the frames whose every input is known, silently,
// a good many at once, until it is nearly level.
void RollbackSession::runCaughtUp() {
    const uint32_t confirmed = confirmedFrame();
    catchingUp_ = confirmed != NotYet && frame_ + LevelWithin < confirmed;
    uint32_t ran = 0;
    for (; catchingUp_ && ran < CatchUpPerCall; ++ran) {
        const uint32_t f = frame_ + 1;
        runOne(f, bestGuess(f), false);
        frame_ = f;
        checkedThrough_ = f;
        collectConfirmed();
        catchingUp_ = frame_ + LevelWithin < confirmedFrame();
    }
    // The hashes of frames long gone are of no use to the others (they keep only the
    // recent ones), and so many at once would look like a flood: the last few go.
    if (ran > 0)
        while (reports_.size() > 2) reports_.pop_front();
}

RollbackSession::Status RollbackSession::advance(const SeatInput local[MaxSeats]) {
    if (status_ == Status::Stopped) return status_;
    correctGuesses();
    if (status_ == Status::Stopped) return status_;
    if (setup_.joinsLate) {
        runCaughtUp();
        // Until its own seats are its again it plays only what is certain (a watcher
        // always): it has nothing to guess ahead for.
        const int own = firstLocal();
        const bool playing = own >= 0 && ownFrom_[own] != NotYet &&
                             frame_ + 1 + static_cast<uint32_t>(setup_.inputDelay) >= ownFrom_[own];
        if (!playing) {
            // (every seat the computer's: nothing to wait for, a frame a call as anywhere)
            const uint32_t confirmed = confirmedFrame();
            if (confirmed != NotYet && frame_ >= confirmed) {
                idleTicks_ += 1;
                stats_.stalledTicks += 1;
                if (idleTicks_ == static_cast<uint32_t>(setup_.maxAhead)) stats_.stalls += 1;
                collectConfirmed();
                compareHashes();
                if (status_ != Status::Stopped)
                    status_ = idleTicks_ >= static_cast<uint32_t>(setup_.maxAhead)
                                  ? Status::Stalled
                                  : Status::Running;
                return status_;
            }
            idleTicks_ = 0;
            const uint32_t f = frame_ + 1;
            runOne(f, bestGuess(f), true);
            frame_ = f;
            stats_.framesRun += 1;
            checkedThrough_ = f;
            collectConfirmed();
            compareHashes();
            if (status_ != Status::Stopped) status_ = Status::Running;
            return status_;
        }
    }
    const uint32_t confirmed = confirmedFrame();
    if (confirmed != NotYet && frame_ >= confirmed + static_cast<uint32_t>(setup_.maxAhead)) {
        stats_.stalledTicks += 1;
        if (!stalledLast_) stats_.stalls += 1;
        stalledLast_ = true;
        collectConfirmed();
        compareHashes();
        if (status_ != Status::Stopped) status_ = Status::Stalled;
        return status_;
    }
    stalledLast_ = false;
    const uint32_t queued = frame_ + 1 + static_cast<uint32_t>(setup_.inputDelay);
    for (int s = 0; s < MaxSeats; ++s) {
        if (!(setup_.local & (1u << s)) || queued < ownFrom_[s]) continue;
        if (queued < have_[s].size() && have_[s][queued]) continue;  // (the computer's)
        SeatInput in = local[s];
        in.turns &= 3;
        in.commands &= FrameInput::Leave | FrameInput::Pause;
        if (have_[s].size() <= queued) {
            inputs_[s].resize(queued + 1);
            have_[s].resize(queued + 1, 0);
        }
        // A game given its seat back a little late: nothing pressed until its first key.
        for (size_t g = std::max<size_t>(known_[s] + 1, ownFrom_[s]); g < queued; ++g)
            have_[s][g] = 1;
        inputs_[s][queued] = in;
        have_[s][queued] = 1;
        extendKnown(s);
        newest_[s] = queued;
    }
    const uint32_t f = frame_ + 1;
    runOne(f, bestGuess(f), true);
    frame_ = f;
    stats_.framesRun += 1;
    if (checkedThrough_ + 1 == f && f <= confirmedFrame()) checkedThrough_ = f;
    collectConfirmed();
    compareHashes();
    if (status_ != Status::Stopped) status_ = Status::Running;
    return status_;
}

void RollbackSession::collectConfirmed() {
    for (uint32_t f = handedOut_ + 1; f <= checkedThrough_; ++f) {
        const size_t slot = (f + 1) % matchRan_.size();
        if (matchRan_[slot]) {
            const MatchSnapshot* after = ring_.find(f + 1);
            confirmed_.push_back({f, after ? after->hash() : target_.stateHash(), used_[slot]});
        }
        if (f % HashInterval == 0) {
            const MatchSnapshot* after = ring_.find(f + 1);
            const uint64_t h = after ? after->hash() : target_.stateHash();
            reports_.emplace_back(f, h);
            ownHashes_.emplace_back(f, h);
            if (ownHashes_.size() > HashesKept) ownHashes_.pop_front();
        }
    }
    handedOut_ = std::max(handedOut_, checkedThrough_);
}

bool RollbackSession::takeHashReport(uint32_t& frame, uint64_t& hash) {
    if (reports_.empty()) return false;
    frame = reports_.front().first;
    hash = reports_.front().second;
    reports_.pop_front();
    stats_.hashesSent += 1;
    return true;
}

bool RollbackSession::takeConfirmedFrame(ConfirmedFrame& out) {
    if (confirmed_.empty()) return false;
    const Done done = confirmed_.front();
    confirmed_.pop_front();
    out.frame = done.frame;
    out.hash = done.hash;
    out.input = done.input;
    out.input.commands = static_cast<uint8_t>(out.input.commands & ~FrameInput::Pause);
    out.after = ring_.find(done.frame + 1);
    return true;
}

void RollbackSession::receiveHash(uint32_t frame, uint64_t hash) {
    if (frame == 0 || frame % HashInterval != 0) return;
    theirHashes_.emplace_back(frame, hash);
    if (theirHashes_.size() > 4 * HashesKept) theirHashes_.pop_front();
    compareHashes();
}

void RollbackSession::compareHashes() {
    if (status_ == Status::Stopped) return;
    const uint32_t ownNewest = ownHashes_.empty() ? 0 : ownHashes_.back().first;
    for (auto it = theirHashes_.begin(); it != theirHashes_.end();) {
        if (it->first > ownNewest) {
            ++it;  // this game has not got there yet
            continue;
        }
        const auto own = std::find_if(ownHashes_.begin(), ownHashes_.end(),
                                      [&](const auto& o) { return o.first == it->first; });
        if (own != ownHashes_.end()) {
            stats_.hashesCompared += 1;
            if (own->second != it->second) {
                stop("the games went different ways: their states differ after frame " +
                     std::to_string(it->first));
                return;
            }
        }
        it = theirHashes_.erase(it);
    }
}

void RollbackSession::stop(const std::string& why) {
    if (status_ == Status::Stopped) return;
    status_ = Status::Stopped;
    stopMessage_ = why;
}

uint32_t RollbackSession::nextFrameMs(uint32_t roundTripMs) const {
    // Where another game stands now: the newest input it sent was for its frame then plus
    // its input delay (taken to be this game's), and it has run on since it was sent.
    const int64_t travelled = (roundTripMs + FrameMs / 2) / FrameMs;
    int64_t ahead = 0;
    for (int s = 0; s < MaxSeats; ++s) {
        if (!(setup_.playing & (1u << s)) || (setup_.local & (1u << s)) || seatIsComputer(s) ||
            newest_[s] == 0)
            continue;
        const int64_t there = int64_t(newest_[s]) - setup_.inputDelay + travelled;
        ahead = std::max(ahead, int64_t(frame_) - there);
    }
    return ahead >= 2 ? FrameMs + FrameMs / 10 : FrameMs;
}

int RollbackSession::waitingFor() const {
    if (status_ != Status::Stalled) return -1;
    int seat = -1;
    uint32_t least = NotYet;
    for (int s = 0; s < MaxSeats; ++s) {
        const uint32_t k = knownThrough(s);
        if (k < least) least = k, seat = s;
    }
    return seat;
}

}  // namespace net

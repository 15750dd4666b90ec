/*
 * Runs a match's recent frames twice and compares the results. Each check stores the newest
 * frame's input, hash and snapshot, restores the snapshot of rollback_ frames ago and simulates
 * forward again. The live match itself is rewound, so play goes on from the replayed state.
 */
#include "app/sync_test.h"

#include "app/game_app.h"
#include "match/match_scene.h"

SyncTest::SyncTest(int rollback)
    : rollback_(rollback), ring_(rollback + 1), inputs_(static_cast<size_t>(rollback + 1)) {}

bool SyncTest::check(GameApp& app, unsigned gameFrame, std::string& failure) {
    MatchScene* match = app.sceneAs<MatchScene>();
    if (match == nullptr) {
        match_ = nullptr;
        return true;
    }
    // A new match may lie at the old one's address; a frame count that went down gives it away.
    if (match != match_ || match->framesRun() < lastMatchFrame_) {
        // Another match: nothing of the last one is any use.
        match_ = match;
        lastMatchFrame_ = 0;
        ring_.clear();
    }
    const uint32_t f = match->framesRun();
    if (f == 0 || f == lastMatchFrame_) return true;  // no frame of the match ran
    lastMatchFrame_ = f;
    inputs_[f % inputs_.size()] = match->lastInput();
    const uint64_t first = match->stateHash();
    match->saveState(ring_.slotFor(f));
    // Frame 0 is never saved, so with a rollback of 3 the first frame checked is 4, which goes
    // back to 1.
    if (f <= static_cast<uint32_t>(rollback_)) return true;
    const MatchSnapshot* back = ring_.find(f - static_cast<uint32_t>(rollback_));
    if (back == nullptr) return true;
    const std::string where = "frame " + std::to_string(gameFrame) + " (frame " +
                              std::to_string(f) + " of the match), rolled back " +
                              std::to_string(rollback_) + " frames: ";
    if (!match->restoreState(*back)) {
        failure = where + "the state saved at frame " + std::to_string(back->frame) +
                  " of the match would not restore";
        return false;
    }
    // With a rollback of 3 at frame 10, the state of 7 is restored and inputs 8, 9 and 10 come
    // from places 0, 1 and 2 of four.
    for (uint32_t g = back->frame + 1; g <= f; ++g) match->simulate(inputs_[g % inputs_.size()]);
    checked_ += 1;
    if (match->stateHash() == first) return true;
    // The replay saves nothing into the ring, so this snapshot still holds the first run's hashes.
    const MatchSnapshot* saved = ring_.find(f);
    uint64_t now[StatePartCount];
    match->statePartHashes(now);
    std::string parts;
    for (int p = 0; p < StatePartCount; ++p) {
        if (saved && saved->partHash(p) == now[p]) continue;
        parts += parts.empty() ? "" : ", ";
        parts += statePartName(p);
    }
    failure = where + "the state differs from the first time in " +
              (parts.empty() ? std::string("its hash") : parts);
    return false;
}

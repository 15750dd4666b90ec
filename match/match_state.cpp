// The match scene's state as bytes: saving, restoring and hashing it (match/match_state.h).
#include "match/match_state.h"

// The hash state lives on the stack.
#define XXH_STATIC_LINKING_ONLY
#ifdef DAUBRIX_XXHASH_INLINE
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include <cstdint>

#include "gfx/state_io.h"
#include "match/canvas.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"

// Turns a match's state into bytes and back, and hashes it so that two runs can be compared. One
// routine writes all parts except the canvas pixels in a fixed order and notes where each ends;
// saving puts the pixels in front of them, while the two hash methods feed the pixels in straight
// from the surface. Restoring reads each part through a reader of its own, in the order it was
// written, so a field added to the writing must be added at the same place in the reading.
const char* statePartName(int part) {
    // In the order of MatchStatePart, whose values index this table.
    static const char* const names[StatePartCount] = {"canvas",     "scene",      "painters",
                                                      "item",       "effects",    "status bar",
                                                      "scoreboard", "name entry", "random numbers"};
    return part >= 0 && part < StatePartCount ? names[part] : "?";
}

uint64_t hashStateBytes(const void* data, size_t size) { return XXH3_64bits(data, size); }

// Each entry of partEnd is the writer's size once that part is written, so it counts from the
// start of the buffer, with whatever the caller put there first. partEnd[StateCanvas] is left to
// the caller.
void MatchScene::saveParts(StateWriter& out, size_t partEnd[StatePartCount]) const {
    // The canvas's pixels are part 0, written by the caller (or hashed where they lie).
    out.put(roundNumber_);
    out.put(itemCollector_);
    out.put(phaseCounter_);
    out.put(phase_);
    out.put(static_cast<uint8_t>(quitRequested_));
    out.put(nextScene_);
    out.put(winner_);
    out.put(static_cast<uint8_t>(enterRanking_));
    out.put(portrait->getFrame());
    // Tells restoreState whether the canvas had a surface, which the pixel part alone does not
    // say.
    out.put(static_cast<uint8_t>(canvas_->surface() != nullptr));
    partEnd[StateScene] = out.size();
    for (const auto& p : painters) p->save(out);
    partEnd[StatePainters] = out.size();
    item->save(out);
    partEnd[StateItem] = out.size();
    effects_->save(out);
    partEnd[StateEffects] = out.size();
    statusBar_->save(out);
    partEnd[StateStatusBar] = out.size();
    scoreboard_->save(out);
    partEnd[StateScoreboard] = out.size();
    nameEntry_->save(out);
    partEnd[StateNameEntry] = out.size();
    out.bytes(random_.words(), sizeof(int32_t) * RandomSource::Degree);
    out.put(random_.front());
    out.put(random_.rear());
    partEnd[StateRandom] = out.size();
}

void MatchScene::saveState(MatchSnapshot& snapshot) const {
    // A copy whose every byte lies a whole number of pages from its source (or just past
    // that) makes the processor take each load for one that must wait on the store before
    // it: ten times slower. Half a page apart, it is a plain copy.
    const Surface* s = canvas_->surface();
    const size_t canvasBytes = s ? static_cast<size_t>(s->width()) * s->height() : 0;
    // Grown before the addresses are compared below, since a resize can move the buffer. The extra
    // room takes the pad, at most 4095 bytes, and the parts after the pixels.
    if (snapshot.bytes.size() < canvasBytes + 16384) snapshot.bytes.resize(canvasBytes + 16384);
    size_t pad = 0;
    if (s) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(s->pixels());
        const uintptr_t to = reinterpret_cast<uintptr_t>(snapshot.bytes.data());
        // Example: with the source 100 bytes into its page and the buffer 3000 into its own, the
        // pad is (100 + 2048 - 3000) & 4095 = 3244; the copy then begins at 6244, which is 2148
        // into a page, 2048 away from the source's place.
        pad = static_cast<size_t>((from + 2048 - to) & 4095);
    }
    snapshot.start = pad;
    StateWriter out(snapshot.bytes, pad);
    canvas_->save(out);
    snapshot.partEnd[StateCanvas] = out.size();
    saveParts(out, snapshot.partEnd);
    snapshot.size = out.size();
}

// Fields are overwritten as they are read, so a false result after the first check can leave the
// match partly restored.
bool MatchScene::restoreState(const MatchSnapshot& snapshot) {
    if (snapshot.size > snapshot.bytes.size() || snapshot.start > snapshot.partEnd[0]) return false;
    bool ok = true;
    auto part = [&](int p) {
        const size_t begin = snapshot.partBegin(p), end = snapshot.partEnd[p];
        // Checked before the subtraction, which would wrap around for an end before its beginning.
        // A bad part gets an empty reader, and the loading carries on with the result already
        // false.
        if (end < begin || end > snapshot.size) {
            ok = false;
            return StateReader(snapshot.bytes.data(), 0);
        }
        return StateReader(snapshot.bytes.data() + begin, end - begin);
    };
    // A part must be used up exactly: bytes left over fail the restore just as missing ones do.
    auto done = [&](const StateReader& in) { ok = ok && in.ok() && in.atEnd(); };

    StateReader scene = part(StateScene);
    scene.get(roundNumber_);
    scene.get(itemCollector_);
    scene.get(phaseCounter_);
    scene.get(phase_);
    quitRequested_ = scene.get<uint8_t>() != 0;
    scene.get(nextScene_);
    scene.get(winner_);
    enterRanking_ = scene.get<uint8_t>() != 0;
    portrait->setFrame(scene.get<int>());
    const bool hasCanvas = scene.get<uint8_t>() != 0;
    done(scene);

    // The pixels come first in the bytes but are loaded second, because hasCanvas is in the scene
    // part.
    StateReader canvas = part(StateCanvas);
    canvas_->load(canvas, hasCanvas);
    done(canvas);

    StateReader painterPart = part(StatePainters);
    for (auto& p : painters) p->load(painterPart);
    done(painterPart);
    StateReader itemPart = part(StateItem);
    item->load(itemPart);
    done(itemPart);
    StateReader effectPart = part(StateEffects);
    effects_->load(effectPart);
    done(effectPart);
    StateReader bar = part(StateStatusBar);
    statusBar_->load(bar);
    done(bar);
    StateReader board = part(StateScoreboard);
    scoreboard_->load(board);
    done(board);
    StateReader entry = part(StateNameEntry);
    nameEntry_->load(entry);
    done(entry);

    StateReader random = part(StateRandom);
    int32_t words[RandomSource::Degree];
    random.bytes(words, sizeof words);
    const int front = random.get<int>();
    const int rear = random.get<int>();
    done(random);
    // The generator is set only if every part before it was read in full.
    return ok && random_.setState(words, front, rear);
}

namespace {
// The canvas's pixels as Canvas::save writes them, fed to a hash where they lie.
void hashCanvas(XXH3_state_t* state, const Surface* s) {
    if (!s) return;
    const size_t rowBytes = static_cast<size_t>(s->width());
    // Rows without padding go in as one block. Otherwise, with a width of 640 and a pitch of 656,
    // say, the last 16 bytes of each row are left out of the hash.
    if (static_cast<size_t>(s->pitch()) == rowBytes) {
        XXH3_64bits_update(state, s->pixels(), rowBytes * static_cast<size_t>(s->height()));
        return;
    }
    for (int y = 0; y < s->height(); ++y)
        XXH3_64bits_update(state, s->pixels() + static_cast<size_t>(y) * s->pitch(), rowBytes);
}
}  // namespace

// Feeding the hash in pieces gives the same number as hashing the joined bytes at once, so this
// matches MatchSnapshot::hash for the same state.
uint64_t MatchScene::stateHash() const {
    size_t partEnd[StatePartCount] = {};
    // scratch_ is shared by both hash methods and overwritten by each call, so they must not run
    // at the same time on one match.
    StateWriter out(scratch_);
    saveParts(out, partEnd);
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    hashCanvas(&state, canvas_->surface());
    XXH3_64bits_update(&state, scratch_.data(), out.size());
    return XXH3_64bits_digest(&state);
}

void MatchScene::statePartHashes(uint64_t hashes[StatePartCount]) const {
    size_t partEnd[StatePartCount] = {};
    StateWriter out(scratch_);
    saveParts(out, partEnd);
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    hashCanvas(&state, canvas_->surface());
    hashes[StateCanvas] = XXH3_64bits_digest(&state);
    // The pixels are not in scratch_, so the scene part begins at 0. If it ends at 40 and the
    // painters at 200, the painters' hash covers the 160 bytes from 40 on.
    size_t begin = 0;
    for (int p = StateScene; p < StatePartCount; ++p) {
        hashes[p] = hashStateBytes(scratch_.data() + begin, partEnd[p] - begin);
        begin = partEnd[p];
    }
}

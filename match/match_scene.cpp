/*
 * Runs a match as a state machine of phases, one frame at a time. A frame acts for its phase, lets
 * the painters stamp the canvas, raises the phase counter and then decides whether to change
 * phase; step() wraps this core in drawing, replay handling, sounds and the change of scene.
 * Painters, item and effects share one random source, so the order of their draws is part of the
 * result a replay has to repeat. A battle repeats rounds until a painter has the wins needed,
 * while the solo game plays one round and then turns to the ranking.
 */
#include "match/match_scene.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <utility>
#include <vector>

#include "config/game_config.h"
#include "scene/scene_context.h"
#include "match/replay_desk.h"
#include "base/high_score_table.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "gfx/wipes.h"
#include "input/input.h"
#include "match/canvas.h"
#include "match/effect_list.h"
#include "match/local_input.h"
#include "match/magic_item.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "menus/match_settings.h"
#include "platform/key_codes.h"

namespace {
const int QuitSound = sounds::Confirm;
const int ItemGotSound = sounds::ItemPickedUp;
const int CountdownSounds[4] = {sounds::CountdownThree, sounds::CountdownTwo, sounds::CountdownOne,
                                sounds::CountdownGo};

// Up-left, up-right, down-left, down-right from the centre.
const int StartHeadings[4] = {96, 32, 160, 224};
// What the item becomes, by the random draw; the last two are battle-only, the clock
// only for the first two items of a round.
const int ItemDrawOrder[6] = {ItemShoe,    ItemBrushes, ItemRocket,
                              ItemRockets, ItemPotion,  ItemClock};
}  // namespace

// Counts the pixels of four palette indices in a rectangle whose right and bottom edges are
// exclusive; an empty rectangle gives zeros. Each colour is counted for itself, so two equal
// colours both get the full count. The SSE2 branch and the histogram give the same numbers.
void countColours(const uint8_t* pixels, int pitch, int left, int top, int right, int bottom,
                  const uint8_t colours[4], uint32_t counts[4]) {
    for (int k = 0; k < 4; ++k) counts[k] = 0;
    const int w = right - left;
    if (w <= 0 || bottom <= top) return;
#if defined(__SSE2__)
    // The row's tail is read from its last 16 bytes, which in a narrower row would begin left of
    // the rectangle; such rows go to the histogram.
    if (w >= 16) {
        // Each compare gives -1 per matching byte; subtracting it counts in 8-bit lanes,
        // which are summed into 64-bit totals before they can overflow.
        static const uint8_t tailMask[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                             0,    0,    0,    0,    0,    0,    0,    0,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // For w = 638 there are 39 full blocks, 624 bytes, and a tail of 14. Loading the mask from
        // tailMask + 14 gives two zero bytes and fourteen 0xFF. The last load covers bytes 622 to
        // 637, and the zeros drop 622 and 623, which the blocks have already counted.
        const int tail = w % 16;
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tailMask + tail));
        const __m128i zero = _mm_setzero_si128();
        __m128i c[4], lanes[4], totals[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = _mm_set1_epi8(static_cast<char>(colours[k]));
            lanes[k] = totals[k] = zero;
        }
        int pending = 0;
        auto flush = [&]() {
            for (int k = 0; k < 4; ++k) {
                // The sum of absolute differences against zero adds up the eight byte lanes of
                // each half into one 64-bit total.
                totals[k] = _mm_add_epi64(totals[k], _mm_sad_epu8(lanes[k], zero));
                lanes[k] = zero;
            }
            pending = 0;
        };
        const int perRow = w / 16 + (tail ? 1 : 0);
        for (int y = top; y < bottom; ++y) {
            // A byte lane grows by at most one per compare and so by at most perRow in a row. With
            // perRow = 40, six rows may bring it to 240; a seventh could reach 280, so the lanes
            // are emptied first. One row must itself stay within 255 compares, which is a width of
            // 4080 pixels.
            if (pending + perRow > 255) flush();
            const uint8_t* row = pixels + static_cast<long>(y) * pitch + left;
            int x = 0;
            for (; x + 16 <= w; x += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                for (int k = 0; k < 4; ++k)
                    lanes[k] = _mm_sub_epi8(lanes[k], _mm_cmpeq_epi8(v, c[k]));
            }
            if (tail) {
                // The last 16 bytes of the row, keeping only those not yet counted.
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + w - 16));
                for (int k = 0; k < 4; ++k)
                    lanes[k] = _mm_sub_epi8(lanes[k], _mm_and_si128(_mm_cmpeq_epi8(v, c[k]), mask));
            }
            pending += perRow;
        }
        flush();
        for (int k = 0; k < 4; ++k) {
            // Each half of the total is taken as a signed 32-bit int, so the mask removes any sign
            // extension before the halves are added.
            const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si32(totals[k])) & 0xFFFFFFFFu;
            const uint64_t high =
                static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(totals[k], 8))) &
                0xFFFFFFFFu;
            counts[k] = static_cast<uint32_t>(low + high);
        }
        return;
    }
#endif
    // One histogram of the whole rectangle, then one look-up per colour.
    uint32_t histogram[256] = {};
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = pixels + static_cast<long>(y) * pitch + left;
        for (int x = 0; x < w; ++x) histogram[row[x]] += 1;
    }
    for (int k = 0; k < 4; ++k) counts[k] = histogram[colours[k]];
}

// The match draws from its own copy of the game's random source, and the destructor hands the
// state back. The scene owns the parts made here and links them by plain pointers, so they must
// not be replaced while the match lives.
MatchScene::MatchScene(SceneContext* owner) : app(owner), random_(owner->randomSource()) {
    roundNumber_ = 0;
    itemCollector_ = -1;
    phaseCounter_ = 0;
    item = std::make_unique<MagicItem>(app);
    canvas_ = std::make_unique<Canvas>(app);
    statusBar_ = std::make_unique<StatusBar>(app);
    scoreboard_ = std::make_unique<Scoreboard>(app);
    effects_ = std::make_unique<EffectList>(app);
    nameEntry_ = std::make_unique<NameEntry>(app);
    countdown = std::make_unique<Sprite>(bitmaps::CountdownNumbers);
    go = std::make_unique<Sprite>(bitmaps::WordGo);
    itemBanner = std::make_unique<Sprite>(bitmaps::WordGotMagicItem);
    portrait = std::make_unique<Sprite>(bitmaps::Portraits);
    quitRequested_ = false;

    // Tune 2 from its beginning at every match.
    app->stopMusic();
    app->selectMusic(2);

    nameEntry_->setTarget(app->display().getBackBuffer());
    nameEntry_->setPrompt("Enter Your Name  ");
    nameEntry_->setText(GameString(), 15);
    nameEntry_->layout();

    const bool battle = app->settings().isBattleMode() != 0;
    countdown->centreAt(320, 224);
    go->centreAt(320, 224);
    portrait->centreAt(320, 188);
    portrait->setTransparent(0);
    itemBanner->centreAt(320, battle ? 274 : 224);
    item->setBounds(*canvas_);
    item->setRandomSource(&random_);
    effects_->use(&random_, &sounds_);
    scoreboard_->setSoundEvents(&sounds_);
    nameEntry_->setSoundEvents(&sounds_);

    for (int i = 0; i < 4; ++i) {
        const PainterLook& l = PainterLooks[i];
        painters[i] = std::make_unique<Painter>(app, l.body, l.dot, l.bigDot, l.splash, l.tumble);
    }
    // A second loop, because all four painters must exist before any can be told its rivals. They
    // are passed in index order: painter 1 gets 0, 2 and 3.
    for (int i = 0; i < 4; ++i) {
        Painter* r[3];
        for (int j = 0, n = 0; j < 4; ++j)
            if (j != i) r[n++] = painters[j].get();
        painters[i]->setRivals(r[0], r[1], r[2]);
    }
    for (int i = 0; i < 4; ++i) {
        painters[i]->setMagicItem(item.get());
        painters[i]->setEffectList(effects_.get());
        painters[i]->setCanvas(canvas_.get());
        painters[i]->setRandomSource(&random_);
        painters[i]->setSoundEvents(&sounds_);
    }
    for (int i = 0; i < 4; ++i) scoreboard_->setPainter(painters[i].get(), i);
    // Outside battle mode the player kinds in the settings are not used: painter 0 is human and
    // the other three take no part.
    for (int i = 0; i < 4; ++i) {
        if (battle)
            painters[i]->setKind(app->settings().playerKind(i));
        else
            painters[i]->setKind(i == 0 ? HUMAN : DISABLED);
    }
    phaseCounter_ = 0;
    phase_ = PhaseOpening;
}

MatchScene::~MatchScene() {
    // A match cut short by the game's end (the window closed) is kept as far as it went.
    endReplay();
    // A match started from a given source, as a replay is, leaves the game's own random numbers as
    // they were.
    if (handBackRandom_) app->randomSource() = random_;
}

void MatchScene::startRandomFrom(const RandomSource& source) {
    random_ = source;
    handBackRandom_ = false;
}

// Restarting the counter is what lets preAction() do a phase's one-time work when it sees 0, so
// phases should be changed through here.
void MatchScene::setPhase(int p) {
    phase_ = p;
    phaseCounter_ = 0;
}

void MatchScene::step() {
    ReplayDesk& replays = app->replays();
    if (!replays.watching()) {
        // The devices are read before the frame begins, so what is read depends on the phase the
        // previous frame ended in.
        step(readLocalInput(*this, app->config(), app->input()));
        return;
    }
    // The match plays from the replay; the viewer's Escape ends the watching, and so does
    // the end of the replay's frames (a recording cut short by a closed window).
    app->input().pollInput();
    if (app->input().isBackPressed() || !replays.inputsLeft()) {
        app->setSceneId(SceneQuit);
        return;
    }
    step(replays.nextInput());
}

void MatchScene::step(const FrameInput& input) {
    ReplayDesk& replays = app->replays();
    const bool watching = replays.watching();
    // The starting state of the random source has to be recorded or restored before the first
    // frame draws from it.
    if (framesRun_ == 0) beginReplay(replays);
    const int phaseBefore = phase_;
    // Both values are noted before the frame runs, so that finishLocalFrame() can tell a change
    // made in this frame from a state that was already there.
    const bool typingBefore = nameEntry_->isOpen();
    sounds_.clear();
    beginFrame(input);
    draw();
    endFrame(input);
    // Passed as a callable, so the hash is worked out only if the replay desk asks for it, and
    // then for the state after the whole frame.
    const auto hash = [this] { return stateHash(); };
    if (watching) {
        ReplayRefusal parted;
        // When the watched match no longer agrees with its recording, the frame's sounds and the
        // normal end of the match are skipped and the scene is left.
        if (!replays.checkFrame(hash, parted)) {
            replays.tellParted(parted);
            app->setSceneId(SceneQuit);
            return;
        }
    } else {
        replays.frameSimulated(input, hash);
    }
    // Comes after the frame was handed to the recording, because it may close that recording when
    // the match has just finished.
    finishLocalFrame(phaseBefore, typingBefore);
    lastInput_ = input;
    framesRun_ += 1;
}

// A watched match takes its random state from the replay; a match being played writes its own down
// together with the settings. Both sides must agree on the layout: the generator's words in order,
// then front, then rear.
void MatchScene::beginReplay(ReplayDesk& replays) {
    if (replays.watching()) {
        // The replay's own start, and the table's answer as it was then.
        const ReplayStart& start = replays.watched().start;
        if (start.kind == ReplayStart::GeneratorState &&
            start.words.size() == RandomSource::Degree + 2) {
            int32_t words[RandomSource::Degree];
            for (int i = 0; i < RandomSource::Degree; ++i)
                words[i] = static_cast<int32_t>(start.words[static_cast<size_t>(i)]);
            RandomSource source;
            if (source.setState(words, static_cast<int>(start.words[RandomSource::Degree]),
                                static_cast<int>(start.words[RandomSource::Degree + 1])))
                startRandomFrom(source);
        } else if (start.kind == ReplayStart::Seed && !start.words.empty()) {
            RandomSource source;
            source.seed(start.words[0]);
            startRandomFrom(source);
        }
        // leaveClosing() uses this answer in place of the viewer's own table, which may hold other
        // scores and would send the match down another path.
        tableTakesScore_ = replays.watched().enteredTable ? 1 : 0;
        return;
    }
    ReplayStart start;
    start.kind = ReplayStart::GeneratorState;
    for (int i = 0; i < RandomSource::Degree; ++i)
        start.words.push_back(static_cast<uint32_t>(random_.words()[i]));
    start.words.push_back(static_cast<uint32_t>(random_.front()));
    start.words.push_back(static_cast<uint32_t>(random_.rear()));
    ReplaySettings settings;
    settings.battleMode = app->settings().isBattleMode() ? 1 : 0;
    settings.singleBattle = app->settings().isSingleBattle() ? 1 : 0;
    settings.winsNeeded = static_cast<uint8_t>(app->settings().winsNeeded());
    for (int i = 0; i < 4; ++i)
        settings.kinds[i] = static_cast<uint8_t>(app->settings().playerKind(i));
    replays.matchStarted(start, settings);
}

// Reached from the normal end, from recordTypedEntry() and from the destructor; the test lets it
// pass quietly when nothing is being recorded.
void MatchScene::endReplay() {
    ReplayDesk& replays = app->replays();
    if (replays.recording()) replays.matchEnded(stateHash(), askedForName_);
}

// Runs the bare frame: nothing is drawn or recorded, and no sound is played or scene changed. The
// sounds wait in the list until the next frame clears it, and handOverEnd() passes on the result
// when the match is finished.
void MatchScene::simulate(const FrameInput& input) {
    sounds_.clear();
    beginFrame(input);
    endFrame(input);
}

void MatchScene::simulateShown(const FrameInput& input) {
    sounds_.clear();
    beginFrame(input);
    draw();
    endFrame(input);
}

// For matches run by simulate(): the same hand-over of winner and next scene that
// finishLocalFrame() makes, but without closing a replay or entering the ranking.
void MatchScene::handOverEnd() {
    if (phase_ != PhaseFinished) return;
    if (nextScene_ == SceneResultsStart) app->setWinner(winner_);
    if (nextScene_ != 0) app->setSceneId(nextScene_);
}

void MatchScene::beginFrame(const FrameInput& input) {
    preAction(input);
    paintField();
}

// The counter goes up before the test, so transition() sees the number of frames the phase has
// run. The opening, which waits for more than 20, lasts 21 frames with counters 0 to 20; the
// countdown lasts exactly 80.
void MatchScene::endFrame(const FrameInput& input) {
    phaseCounter_ += 1;
    transition(input);
}

void MatchScene::finishLocalFrame(int phaseBefore, bool typingBefore) {
    for (int id : sounds_.ids()) app->playSound(id);
    // The box takes the keyboard while it is open: what was typed before it opened is not
    // the name's, and P types a P instead of pausing.
    // Watched, the name is the replay's: the keyboard stays the viewer's (P pauses).
    const bool watching = app->replays().watching();
    const bool typing = nameEntry_->isOpen();
    if (typing && !typingBefore && !watching) {
        app->input().flushTypedChars();
        app->setHotkeysEnabled(false);
    } else if (typingBefore && !typing && !watching) {
        app->setHotkeysEnabled(true);
    }
    // Only the frame that enters PhaseFinished gets past this line, so the score is entered and
    // the scene changed once, however many frames follow.
    if (phase_ != PhaseFinished || phaseBefore == PhaseFinished) return;
    endReplay();
    // A watched match enters nothing: the ranking table stays as it is.
    if (enterRanking_ && !watching) insertTypedEntry();
    if (nextScene_ == SceneResultsStart) app->setWinner(winner_);
    if (nextScene_ != 0) app->setSceneId(nextScene_);
}

void MatchScene::paintField() {
    // In the phases that show the field, the painters stamp every frame, standing still or
    // not.
    if (phase_ != PhaseOpening && phase_ != PhaseCountdown && phase_ != PhasePlay &&
        phase_ != PhaseItemGot && phase_ != PhaseRoundOver)
        return;
    // Index order decides which painter stamps last when two reach the same spot in one frame.
    for (auto& p : painters) p->paint();
    // The arrows go once the round is over, when steering no longer has an effect.
    for (auto& p : painters) p->setArrowVisible(phase_ != PhaseRoundOver);
}

void MatchScene::preAction(const FrameInput& input) {
    const unsigned c = phaseCounter_;
    switch (phase_) {
        case PhaseOpening:
            if (c == 0) startRound();
            break;
        case PhaseCountdown:
            // Sounds at counters 0, 20, 40 and 60, taking entries 0 to 3; the limit of 80 keeps
            // the index inside the table.
            if (c % 20 == 0 && c < 80) sounds_.emit(CountdownSounds[c / 20]);
            break;
        case PhasePlay: playFrame(input); break;
        case PhaseItemGot:
            if (c == 0) {
                portrait->setFrame(itemCollector_);
                sounds_.emit(ItemGotSound);
            }
            // Counter 19 is the last frame of the pause, so the item takes effect just before play
            // goes on. Clearing the collector keeps the item from being applied again.
            if (c == 19 && itemCollector_ >= 0 && itemCollector_ < 4) {
                painters[itemCollector_]->applyItem();
                itemCollector_ = -1;
            }
            break;
        case PhaseTally:
            if (c == 0) {
                // Counted before the tally starts, so that the painters already hold this round's
                // coverage.
                countCoverage();
                scoreboard_->start();
            }
            break;
        case PhaseNameEntry: nameEntry_->type(input.typed, input.typedCount); break;
        default: break;
    }
}

void MatchScene::transition(const FrameInput& input) {
    const unsigned c = phaseCounter_;
    switch (phase_) {
        case PhaseOpening:
            if (c > 20) setPhase(PhaseCountdown);
            break;
        case PhaseCountdown:
            if (c >= 80) setPhase(PhasePlay);
            break;
        case PhasePlay: endPlayFrame(input); break;
        case PhaseItemGot:
            if (c >= 20) setPhase(PhasePlay);
            break;
        case PhaseRoundOver:
            if (c >= 30) setPhase(PhaseTally);
            break;
        case PhaseTally:
            // The tally advances after the frame was drawn, so each of its states is shown before
            // it moves on.
            scoreboard_->step();
            if (scoreboard_->phase() == TallyDone) setPhase(PhaseClosing);
            break;
        case PhaseClosing:
            if (c > 20) leaveClosing();
            break;
        case PhaseNameEntry:
            if (nameEntry_->isDone()) recordRankingEntry();
            break;
        default: break;
    }
}

// Steering comes before the step so that a turn counts in the same frame. A new item is placed
// before the search for a collector, which leaves its result in itemCollector_ for endPlayFrame()
// to act on.
void MatchScene::playFrame(const FrameInput& input) {
    for (auto& p : painters) p->blink(phaseCounter_);
    steerHumans(input);
    Painter* const all[4] = {painters[0].get(), painters[1].get(), painters[2].get(),
                             painters[3].get()};
    stepPainters(all, phaseCounter_);
    if (statusBar_->itemDue()) spawnMagicItem();
    itemCollector_ = findCollector(all);
}

void MatchScene::steerHumans(const FrameInput& input) {
    for (int i = 0; i < 4; ++i) {
        Painter& p = *painters[i];
        if (p.kind() != HUMAN) continue;
        const bool left = input.turnsLeft(i), right = input.turnsRight(i);
        // With both bits or neither set the painter keeps its heading, as the input record
        // promises.
        if (left && !right)
            p.turnLeft();
        else if (right && !left)
            p.turnRight();
    }
}

// Leaving comes before a collected item, and the item before the clock. Either of the first two
// returns early, so effects and status bar stand still in that frame.
void MatchScene::endPlayFrame(const FrameInput& input) {
    if (input.commands & FrameInput::Leave) {
        sounds_.emit(QuitSound);
        // The quit still passes through the closing wipe; the flag makes leaveClosing() skip the
        // winner and the ranking.
        quitRequested_ = true;
        setPhase(PhaseClosing);
        return;
    }
    if (itemCollector_ >= 0 && itemCollector_ < 4) {
        // The clock stands still for the pause, this frame included.
        setPhase(PhaseItemGot);
        return;
    }
    effects_->update();
    statusBar_->tick();
    if (statusBar_->timeLeft() == 0) setPhase(PhaseRoundOver);
}

void MatchScene::startRound() {
    itemCollector_ = -1;
    roundNumber_ += 1;
    if (app->settings().isBattleMode()) {
        // The heading must be set before the step below, which moves the painter along it.
        for (int i = 0; i < 4; ++i) painters[i]->setHeading(StartHeadings[i]);
        for (auto& p : painters) {
            // One long step puts an active painter 40 pixels out along its diagonal.
            p->centreAt(320, 212);
            // On a diagonal 40 pixels are about 28 on each axis: heading 96 takes a painter from
            // (320, 212) to about (292, 184).
            p->setSpeed(40.0f);
            p->step();
            p->resetForRound();
        }
    } else {
        Painter& p = *painters[0];
        // Heading 64 is straight up, halfway between 32 (up-right) and 96 (up-left).
        p.setHeading(64);
        p.centreAt(320, 224);
        p.resetForRound();
    }
    // Without a type the item and its shadow are not drawn, so nothing lies on the field until
    // spawnMagicItem() gives it one.
    item->setType(ItemNone);
    canvas_->reset();
    effects_->clear();
    statusBar_->reset();
    statusBar_->setRound(roundNumber_);
}

// Turns the canvas pixels into each painter's coverage, in percent for a battle and in thousandths
// for the solo game. The margins of 1 leave 638 x 446 = 284548 pixels; 71137 of them in one colour
// give 25 in a battle and 250 alone.
void MatchScene::countCoverage() {
    const bool battle = app->settings().isBattleMode() != 0;
    const int counted = battle ? 4 : 1;
    const Surface* s = canvas_->surface();
    if (s == nullptr || s->pixels() == nullptr) {
        // Nothing to read: nobody covered anything this round.
        for (int i = 0; i < counted; ++i) painters[i]->setCoverage(0);
        return;
    }
    const CanvasMargins m = canvas_->margins();
    const int width = std::min(canvas_->width(), s->width());
    const int height = std::min(canvas_->height(), s->height());
    const int left = m.left, top = m.top, right = width - m.right, bottom = height - m.bottom;
    const double total = static_cast<double>(right - left) * (bottom - top);
    uint8_t colours[4];
    // All four colours are filled in even for the solo game, because countColours() reads four;
    // only the counted painters get a result.
    for (int i = 0; i < 4; ++i) colours[i] = painters[i]->colourIndex();
    uint32_t counts[4];
    countColours(s->pixels(), s->pitch(), left, top, right, bottom, colours, counts);
    const double scale = battle ? 100.0 : 1000.0;
    for (int i = 0; i < counted; ++i)
        painters[i]->setCoverage(total > 0 ? roundToInt(counts[i] / total * scale) : 0);
}

void MatchScene::spawnMagicItem() {
    int n = 4;
    // The number limits how far into ItemDrawOrder the draw may reach: 6 takes in every entry, 5
    // leaves out the clock, and the solo 4 leaves out the potion as well.
    if (app->settings().isBattleMode()) n = statusBar_->itemsSpawned() < 3 ? 6 : 5;
    item->setType(ItemDrawOrder[random_.below(n)]);
    Painter* const all[4] = {painters[0].get(), painters[1].get(), painters[2].get(),
                             painters[3].get()};
    // The type was set first, the place follows and the delays of 5 to 29 come last. Each of them
    // uses random numbers, so another order would make the same replay run differently.
    placeItemAwayFrom(*item, all);
    effects_->spawn(EffectRing, item->getCentreX(), item->getCentreY());
    for (auto& p : painters) p->setReactionDelay(random_.below(25) + 5);
}

// Painters are looked at in index order, so if two had enough wins the lower index would be the
// winner.
bool MatchScene::checkMatchWon() {
    for (int i = 0; i < 4; ++i) {
        if (painters[i]->wins() >= app->settings().winsNeeded()) {
            winner_ = i;
            return true;
        }
    }
    return false;
}

// Decides what follows the closing wipe. A quit goes back to the setup or ranking scene, a battle
// ends with the results or opens another round, and the solo game asks for a name only if its
// score enters the table.
void MatchScene::leaveClosing() {
    scoreboard_->setPhase(TallyHidden);
    phaseCounter_ = 0;
    const bool battle = app->settings().isBattleMode() != 0;
    if (quitRequested_) {
        setPhase(PhaseFinished);
        nextScene_ = battle ? SceneSetupStart : SceneRankingStart;
        return;
    }
    if (battle) {
        if (checkMatchWon()) {
            setPhase(PhaseFinished);
            nextScene_ = SceneResultsStart;
        } else {
            // The first frame of the opening calls startRound(), so nothing has to be prepared
            // here.
            setPhase(PhaseOpening);
        }
        return;
    }
    // The probe only asks which place the score would take; it is not inserted. While
    // tableTakesScore_ is negative the table decides, otherwise the replay's answer of 0 or 1
    // does.
    const HighScoreEntry probe("Dummy", static_cast<unsigned>(painters[0]->coverage()));
    const bool enters = tableTakesScore_ >= 0 ? tableTakesScore_ == 1
                                              : app->highScores().insertPosition(probe) >= 0;
    if (!enters) {
        setPhase(PhaseFinished);
        nextScene_ = SceneRankingStart;
        return;
    }
    askedForName_ = true;
    nameEntry_->start();
    setPhase(PhaseNameEntry);
}

// Only marks the entry. finishLocalFrame() inserts it afterwards, so a match run by simulate()
// leaves the ranking table alone.
void MatchScene::recordRankingEntry() {
    enterRanking_ = true;
    setPhase(PhaseFinished);
    nextScene_ = SceneRankingStart;
}

// Closes the name entry at once with whatever has been typed, for callers that cannot wait for the
// player to finish. It inserts the score itself and leaves enterRanking_ unset, so
// finishLocalFrame() does not enter it a second time.
void MatchScene::recordTypedEntry() {
    if (phase_ != PhaseNameEntry) return;
    if (!app->replays().watching()) insertTypedEntry();
    setPhase(PhaseFinished);
    endReplay();
}

void MatchScene::insertTypedEntry() {
    GameString name = nameEntry_->text();
    name.trim(TrimBoth, ' ');
    // Trimming comes first, so a name of blanks alone counts as empty and gets the fixed name too.
    if (name.length() == 0) name = "KOVRIN";
    app->highScores().insert(HighScoreEntry(name, static_cast<unsigned>(painters[0]->coverage())));
    // Saved at once: a crash, a lost display or a kill later on keeps the score.
    app->saveRanking();
}

// Orders sprites by their bottom edge, smallest first, so that one standing lower on the screen is
// drawn later and covers those behind it.
void sortByDepth(Sprite* list[], int n) {
    // An exchange sort, not a stable one: objects on the same bottom edge may swap places.
    auto key = [](const Sprite* s) { return s->getY() + s->getHeight(); };
    // Position i receives the smallest key left: 300, 200, 250 becomes 200, 300, 250 after the
    // first pass and 200, 250, 300 after the second.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (key(list[i]) > key(list[j])) std::swap(list[i], list[j]);
}

void MatchScene::drawDepthSorted(Surface* target) {
    Sprite* list[5] = {painters[0].get(), painters[1].get(), painters[2].get(), painters[3].get(),
                       item.get()};
    sortByDepth(list, 5);
    for (Sprite* s : list) s->draw(target);
}

// Called between beginFrame() and endFrame(), so it shows the phase and counter the frame has just
// acted on, before any change of phase.
void MatchScene::draw() {
    Surface* back = app->display().getBackBuffer();
    bandWipe(back, 100);
    if (phase_ == PhaseFinished) return;
    if (phase_ == PhaseNameEntry) {
        // The name box draws to the back buffer it was given in the constructor, so no target is
        // passed.
        nameEntry_->draw();
        return;
    }
    if (phase_ == PhaseTally || phase_ == PhaseClosing) {
        canvas_->draw(0, 0, back);
        statusBar_->draw(back);
        scoreboard_->draw(back);
    } else {
        drawField(back);
    }
    const int c = static_cast<int>(phaseCounter_);
    // The opening goes from 100 at counter 0 down to 0 at counter 20, and the closing from 0 up to
    // 100, so each wipe is complete on its phase's last frame.
    if (phase_ == PhaseOpening)
        blindsWipe(back, 100 - 5 * c);
    else if (phase_ == PhaseClosing)
        blindsWipe(back, 5 * c);
}

// Painted from back to front: canvas, shadows, painters and item by depth, effects, then the
// status bar. The shadows come before all the figures so that none falls across a painter.
void MatchScene::drawField(Surface* back) {
    canvas_->draw(0, 0, back);
    for (auto& p : painters) p->drawShadow(back);
    item->drawShadow(back);
    drawDepthSorted(back);
    effects_->draw(back);
    statusBar_->draw(back);
    if (phase_ == PhaseCountdown) {
        if (phaseCounter_ < 60) {
            // Frame 2 shows for counters 0 to 19, frame 1 to 39, frame 0 to 59, and the word for
            // go from 60 on, in step with the sounds of preAction().
            countdown->setFrame(phaseCounter_ < 20 ? 2 : phaseCounter_ < 40 ? 1 : 0);
            countdown->draw(back);
        } else {
            go->draw(back);
        }
    } else if (phase_ == PhaseItemGot) {
        if (app->settings().isBattleMode()) portrait->draw(back);
        itemBanner->draw(back);
    }
}

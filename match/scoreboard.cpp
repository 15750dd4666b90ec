/*
 * Decides a round and plays its tally on a sliding panel. start() fixes the winner from the
 * painters' coverage and puts the panel at its starting height; step() then counts through
 * slide-in, reveal, winner or draw, and a pause, until TallyDone. Ranking mode leaves the reveal
 * for a shown score instead. The thresholds are relative to the current phase, because setPhase
 * restarts the count. draw() changes no phase or counter, but it does record where the winner's
 * next trophy goes.
 */
#include "match/scoreboard.h"

#include "scene/scene_context.h"
#include "gfx/number_display.h"
#include "gfx/state_io.h"
#include "match/painter.h"
#include "match/sound_events.h"
#include "menus/match_settings.h"

namespace {
const int SlideSound = sounds::PanelSlides;
const int RevealSound = sounds::CoverageReveal;
const int WinnerSound = sounds::TrophyFanfare;
// The slide adds 5 on each of 79 steps, so the panel comes to rest at -336 + 395 = 59.
const int PanelStartY = -336;
}  // namespace

// In team battle the sums are compared: 30 + 20 against 25 + 24 gives side 0, and equal sums give
// -1. The second side is returned as 2, its first painter, so the result can index the painters in
// either battle mode.
int decideRoundWinner(const int coverage[4], bool battleMode, bool singleBattle) {
    if (!battleMode) return 0;
    if (!singleBattle) {
        const int team0 = coverage[0] + coverage[1];
        const int team1 = coverage[2] + coverage[3];
        return team0 > team1 ? 0 : team1 > team0 ? 2 : -1;
    }
    // The strict comparison keeps the first of equal values, and the second loop then looks for
    // another. With 40, 10, 40, 5 best is 0, index 2 ties with it, and the round is drawn.
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (coverage[i] > coverage[best]) best = i;
    // A disabled painter's zero ties too, but only when zero is the best there is.
    for (int i = 0; i < 4; ++i)
        if (i != best && coverage[i] == coverage[best]) return -1;
    return best;
}

Scoreboard::Scoreboard(SceneContext* owner) : app(owner) {
    bigDigits = std::make_unique<NumberDisplay>(bitmaps::BigDigits.id);
    hugeDigits = std::make_unique<NumberDisplay>(bitmaps::HugeDigits.id);
    smallDigits = std::make_unique<NumberDisplay>(bitmaps::TinyDigits.id);
    bigDigits->setLeadingZeros(0);
    hugeDigits->setLeadingZeros(0);
    smallDigits->setLeadingZeros(0);
    playerLabels = std::make_unique<Sprite>(bitmaps::PlayerLabels);
    smallPercent = std::make_unique<Sprite>(bitmaps::PercentSign);
    largePercent = std::make_unique<Sprite>(bitmaps::LargePercentSign);
    tinyPercent = std::make_unique<Sprite>(bitmaps::TinyPercentSign);
    drawBanner = std::make_unique<Sprite>(bitmaps::WordDrawGame);
    decimalPoint = std::make_unique<Sprite>(bitmaps::HugeDecimalPoint);
    trophy = std::make_unique<Sprite>(bitmaps::Trophy);
    brushIcons = std::make_unique<Sprite>(bitmaps::BrushIcons);
    panel = std::make_unique<Sprite>(bitmaps::TallyPanel);
    title = std::make_unique<Sprite>(bitmaps::ResultTitles);
    teamBracket = std::make_unique<Sprite>(bitmaps::TeamBracket);
    const MatchSettings& s = app->settings();
    // Frame 0 is for single battle, 1 for team battle and 2 for ranking. It is chosen once here,
    // while step() and draw() read the settings each time.
    title->setFrame(!s.isBattleMode() ? 2 : s.isSingleBattle() ? 0 : 1);
}

Scoreboard::~Scoreboard() = default;

// An empty slot counts as zero coverage, so callers need no null check.
int Scoreboard::coverage(int i) const { return painters[i] ? painters[i]->coverage() : 0; }

// step() increments before it tests, so the first step in a new phase sees a count of 1.
void Scoreboard::setPhase(int p) {
    phase_ = p;
    phaseCounter_ = 0;
}

void Scoreboard::start() {
    for (bool& s : shown) s = false;
    teamShown[0] = teamShown[1] = false;
    countUp_ = 0;
    const int values[4] = {coverage(0), coverage(1), coverage(2), coverage(3)};
    const MatchSettings& s = app->settings();
    // Settled before anything is revealed; the reveal only paces what is shown, and endReveal()
    // reads this result.
    roundWinner_ = decideRoundWinner(values, s.isBattleMode() != 0, s.isSingleBattle() != 0);
    x_ = 70;
    y_ = PanelStartY;
    setPhase(TallySlideIn);
}

void Scoreboard::step() {
    phaseCounter_ += 1;
    // A copy, since setPhase may zero the member during the same step.
    const unsigned c = phaseCounter_;
    switch (phase_) {
        case TallySlideIn:
            if (c == 10) emitSound(soundEvents, app, SlideSound);
            if (c >= 80)
                setPhase(TallyReveal);
            else
                y_ += 5;
            break;
        case TallyReveal: stepReveal(c); break;
        case TallyWinner:
            if (c == 1) emitSound(soundEvents, app, WinnerSound);
            if (c >= 80) {
                // endReveal() enters this phase only with a winner of 0 or more, so the index is
                // valid. In team battle the win goes to the side's first painter, whose count
                // drawTeam() reads.
                Painter* w = painters[roundWinner_];
                if (w) w->setWins(w->wins() + 1);
                // Leaving in the step that credits the win makes it count once. The row then draws
                // the new trophy where the growing one stood.
                setPhase(TallyPause);
            }
            break;
        case TallyDraw:
            if (c >= 80) setPhase(TallyPause);
            break;
        case TallyPause:
            if (c >= 10) setPhase(TallyDone);
            break;
        case TallyScoreShown:
            if (c >= 80) setPhase(TallyDone);
            break;
        default: break;
    }
}

// Takes the step count within the reveal phase and uncovers values at fixed counts; each mode has
// its own timetable.
void Scoreboard::stepReveal(unsigned c) {
    const MatchSettings& s = app->settings();
    if (!s.isBattleMode()) {
        if (c == 11) shown[0] = true;
        if (c >= 12) {
            if (c % 3 == 0) emitSound(soundEvents, app, RevealSound);
            // Counts up in tenths, as drawRanking() splits the value by ten. A coverage of 20 goes
            // 6, 12, 18, then 24 is cut back to 20 and the phase ends.
            countUp_ += 6;
            if (countUp_ > coverage(0)) {
                countUp_ = coverage(0);
                setPhase(TallyScoreShown);
            }
        }
        return;
    }
    if (s.isSingleBattle()) {
        // Counts 20, 40, 60 and 80 uncover painters 0, 1, 2 and 3; the upper bound keeps the index
        // inside shown.
        if (c % 20 == 0 && c >= 20 && c <= 80) {
            emitSound(soundEvents, app, RevealSound);
            shown[c / 20 - 1] = true;
        }
        if (c >= 100) endReveal();
        return;
    }
    // Each side's two values, then its total.
    bool* const steps[6] = {&shown[0], &shown[1], &teamShown[0],
                            &shown[2], &shown[3], &teamShown[1]};
    // Paired by index with steps above. The count rises by one each step, so testing for equality
    // fires each entry once.
    const unsigned at[6] = {15, 30, 45, 65, 80, 95};
    for (int k = 0; k < 6; ++k) {
        if (c == at[k]) {
            emitSound(soundEvents, app, RevealSound);
            *steps[k] = true;
        }
    }
    // Leaves the last total, uncovered at 95, on view for 20 steps before the verdict.
    if (c >= 115) endReveal();
}

void Scoreboard::endReveal() { setPhase(roundWinner_ >= 0 ? TallyWinner : TallyDraw); }

void Scoreboard::draw(Surface* target) {
    if (phase_ == TallyHidden) return;
    // The number displays hold their target between calls, unlike the sprites, which take it with
    // each draw, so it is set before any number is drawn.
    bigDigits->setTarget(target);
    hugeDigits->setTarget(target);
    smallDigits->setTarget(target);
    panel->drawAt(x_, y_, target);
    title->drawAt(x_ + panel->getWidth() / 2 - title->getWidth() / 2, y_ + 51, target);
    const MatchSettings& s = app->settings();
    if (!s.isBattleMode())
        drawRanking(target);
    else if (s.isSingleBattle())
        drawSingle(target);
    else
        drawTeam(target);

    const int c = static_cast<int>(phaseCounter_);
    if (phase_ == TallyWinner && roundWinner_ >= 0) {
        // Relies on the body having been drawn just above, since the row code finds this position.
        // Moving this block earlier would use the place from a previous frame.
        trophy->setPosition(nextTrophyX, nextTrophyY);
        // Shrinks from 300 at count 0 to 108 at count 24, then stays at 100.
        trophy->drawScaled(target, c < 25 ? 300 - 8 * c : 100);
    } else if (phase_ == TallyDraw) {
        // The height grows to 100 by count 10, holds until 60 and falls to 0 at 70. The phase runs
        // to 80, so its last ten counts show no banner.
        const int h = c < 10 ? 10 * c : c < 60 ? 100 : c < 70 ? 700 - 10 * c : 0;
        drawBanner->centreAt(320, 224);
        drawBanner->drawScaledHeight(target, h);
    }
}

// Steps by half a width, so two trophies of width 40 starting at 355 stand at 355 and 375, and 395
// is returned. With no wins x comes back unchanged.
int Scoreboard::drawTrophies(int x, int y, int wins, Surface* target) {
    for (int k = 0; k < wins; ++k) {
        trophy->drawAt(x, y, target);
        x += trophy->getWidth() / 2;
    }
    return x;
}

void Scoreboard::drawRanking(Surface* target) {
    const int w = hugeDigits->getDigitWidth();
    const int p = decimalPoint->getWidth();
    if (shown[0]) {
        const int top = y_ + 124;
        // A count of 437 is drawn as 43, the point, then 7. The first call returns the x where the
        // point goes.
        int x = hugeDigits->drawNumber(x_ + 130, top, static_cast<unsigned>(countUp_ / 10), 2);
        decimalPoint->drawAt(x, top, target);
        hugeDigits->drawNumber(x + p, top, static_cast<unsigned>(countUp_ % 10), 1);
    }
    // Placed by the full width of three digits and the point, so it is drawn before the number
    // appears and does not move as the number grows.
    largePercent->drawAt(x_ + 130 + 3 * w + p + 4, y_ + 133, target);
}

void Scoreboard::drawSingle(Surface* target) {
    const int digitW = bigDigits->getDigitWidth();
    for (int i = 0; i < 4; ++i) {
        const int ry = y_ + 77 + 48 * i;
        const int iconX = x_ + 79;
        brushIcons->setFrame(i);
        brushIcons->drawAt(iconX, ry - 4, target);
        const int labelX = iconX + brushIcons->getWidth() + 8;
        playerLabels->setFrame(i);
        playerLabels->drawAt(labelX, ry, target);
        const int numberX = labelX + playerLabels->getWidth() + 10;
        // Only the number waits for the reveal; the icon, label, percent sign and earlier trophies
        // are there from the start.
        if (shown[i]) bigDigits->drawNumber(numberX, ry, static_cast<unsigned>(coverage(i)), 2);
        smallPercent->drawAt(numberX + 2 * digitW + 2, ry - 1, target);
        const int wins = painters[i] ? painters[i]->wins() : 0;
        const int after = drawTrophies(x_ + 355, ry - 3, wins, target);
        // Recorded on every draw, whatever the phase. A drawn round's -1 matches no row and leaves
        // the old place, which draw() then does not use.
        if (i == roundWinner_) {
            nextTrophyX = after;
            nextTrophyY = ry - 3;
        }
    }
}

void Scoreboard::drawTeam(Surface* target) {
    // Rows pair up by side, and each total sits midway between its two: 99 lies between 77 and
    // 121, and 199 between 177 and 221.
    const int rows[4] = {77, 121, 177, 221};
    const int labelRight = x_ + 80 + playerLabels->getWidth();
    const int smallW = smallDigits->getDigitWidth();
    for (int i = 0; i < 4; ++i) {
        const int ry = y_ + rows[i];
        playerLabels->setFrame(i);
        playerLabels->drawAt(x_ + 80, ry, target);
        const int numberX = labelRight + 6;
        if (shown[i])
            smallDigits->drawNumber(numberX, ry + 9, static_cast<unsigned>(coverage(i)), 2);
        tinyPercent->drawAt(numberX + 2 * smallW + 1, ry + 9, target);
    }
    const int bigW = bigDigits->getDigitWidth();
    for (int d = 0; d < 2; ++d) {
        const int ty = y_ + (d == 0 ? 99 : 199);
        const int bracketX = labelRight + 48;
        teamBracket->drawAt(bracketX, ty - 7, target);
        const int numberX = bracketX + 22;
        if (teamShown[d]) {
            int total = coverage(2 * d) + coverage(2 * d + 1);
            // Keeps the total to the two digits there is room for, so 60 + 40 shows 99. The winner
            // was decided from the uncapped sums.
            if (total > 99) total = 99;
            bigDigits->drawNumber(numberX, ty, static_cast<unsigned>(total), 2);
        }
        tinyPercent->drawAt(numberX + 2 * bigW + 2, ty + 16, target);
        const int wins = painters[2 * d] ? painters[2 * d]->wins() : 0;
        const int after = drawTrophies(x_ + 357, ty - 3, wins, target);
        if (2 * d == roundWinner_) {
            nextTrophyX = after;
            nextTrophyY = ty - 3;
        }
    }
}

// The order of the six fields and the flag byte is the saved format, so load() must read them in
// the same order.
void Scoreboard::save(StateWriter& out) const {
    const int32_t fields[6] = {x_,     y_,          countUp_, static_cast<int32_t>(phaseCounter_),
                               phase_, roundWinner_};
    out.put(fields);
    uint8_t flags = 0;
    // Bits 0 to 3 hold the painters' values and bits 4 and 5 the side totals. The first side fully
    // revealed gives 1 + 2 + 16 = 19.
    for (int i = 0; i < 4; ++i) flags |= static_cast<uint8_t>(shown[i] ? 1u << i : 0u);
    for (int i = 0; i < 2; ++i) flags |= static_cast<uint8_t>(teamShown[i] ? 16u << i : 0u);
    out.put(flags);
}

// Restores the winner as saved instead of deciding it again. The next trophy's place is not
// stored, because drawing the rows finds it afresh, and the painters must be set separately.
void Scoreboard::load(StateReader& in) {
    int32_t f[6];
    in.get(f);
    x_ = f[0];
    y_ = f[1];
    countUp_ = f[2];
    phaseCounter_ = static_cast<unsigned>(f[3]);
    phase_ = f[4];
    roundWinner_ = f[5];
    const uint8_t flags = in.get<uint8_t>();
    for (int i = 0; i < 4; ++i) shown[i] = (flags >> i) & 1u;
    for (int i = 0; i < 2; ++i) teamShown[i] = (flags >> (4 + i)) & 1u;
}

/*
 * Counts a round down frame by frame and turns the elapsed time into ticks, which light the clock
 * and call for items. reset has to come before the first tick, and itemDue has to be read after
 * every tick, since it holds for one frame only. Drawing changes none of the clock's state, and
 * save and load carry all of it in the same order.
 */
#include "match/status_bar.h"

#include "scene/scene_context.h"
#include "gfx/number_display.h"
#include "gfx/state_io.h"
#include "menus/match_settings.h"

namespace {
// Both modes measure time against the battle round, cut into twenty segments.
const unsigned BattleFrames = 2200;
const unsigned RankingFrames = 1650;
const unsigned FramesPerTick = 110;
const int Segments = 20;
}  // namespace

StatusBar::StatusBar(SceneContext* owner) : app(owner) {
    segment = std::make_unique<Sprite>(bitmaps::ClockSegment);
    markerSegment = std::make_unique<Sprite>(bitmaps::ItemClockSegment);
    bar = std::make_unique<Sprite>(bitmaps::StatusBar);
    modeLabel = std::make_unique<Sprite>(bitmaps::ModeLabels);
    roundDigits = std::make_unique<NumberDisplay>(bitmaps::SmallDigits.id);
    bar->setTransparent(0);
    bar->setPosition(0, 448);
    modeLabel->setPosition(507, 456);
    const MatchSettings& s = app->settings();
    modeLabel->setFrame(!s.isBattleMode() ? 2 : s.isSingleBattle() ? 0 : 1);
}

StatusBar::~StatusBar() = default;

void StatusBar::reset() {
    itemDue_ = false;
    itemsSpawned_ = 0;
    if (app->settings().isBattleMode()) {
        timeLeft_ = BattleFrames;
        ticks_ = previousTicks = 0;
    } else {
        timeLeft_ = RankingFrames;
        // Ranking starts with (2200 - 1650) / 110 = 5 ticks already gone. Setting both counters to
        // 5 keeps the first frame from counting as an item moment.
        ticks_ = previousTicks = static_cast<int>((BattleFrames - RankingFrames) / FramesPerTick);
    }
}

void StatusBar::tick() {
    if (timeLeft_ > 0) timeLeft_ -= 1;
    previousTicks = ticks_;
    ticks_ = static_cast<int>((BattleFrames - timeLeft_) / FramesPerTick);
    // Only the frame that reaches a multiple of 5 is due: in battle, tick 5 comes after 550
    // frames. Comparing with previousTicks keeps the later frames of that same tick from asking
    // again.
    if (previousTicks < ticks_ && ticks_ % 5 == 0) {
        itemDue_ = true;
        itemsSpawned_ += 1;
    } else {
        itemDue_ = false;
    }
}

void StatusBar::draw(Surface* target) {
    bar->drawAt(0, 448, target);
    for (int i = 0; i < Segments; ++i) {
        Sprite& s = (i == 5 || i == 10 || i == 15) ? *markerSegment : *segment;
        // Fills from the right: 5 ticks switch segments 15 to 19, so a marker changes just as an
        // item falls due.
        s.setFrame(i >= Segments - ticks_ ? 1 : 0);
        s.drawAt(152 + 17 * i, 457, target);
    }
    roundDigits->setTarget(target);
    roundDigits->drawNumber(67, 456, static_cast<unsigned>(round_), 2);
    modeLabel->draw(target);
}

void StatusBar::save(StateWriter& out) const {
    out.put(timeLeft_);
    out.put(static_cast<uint8_t>(itemDue_));
    out.put(ticks_);
    out.put(previousTicks);
    out.put(itemsSpawned_);
    out.put(round_);
}

void StatusBar::load(StateReader& in) {
    in.get(timeLeft_);
    itemDue_ = in.get<uint8_t>() != 0;
    in.get(ticks_);
    in.get(previousTicks);
    in.get(itemsSpawned_);
    in.get(round_);
}

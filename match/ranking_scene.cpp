/*
 * Shows the high score table with two menu entries below it and leaves for another scene once one
 * is chosen. A call to step() reads input only while phase_ is MenuActive, then draws, then lets
 * advanceMenuPhase work on phase_ and phaseCounter_. cursor_ ties the parts together: it indexes
 * entries, tells draw() which entry gets the arrows, and picks the next scene when the closing is
 * over.
 */
#include "match/ranking_scene.h"

#include "scene/scene_context.h"
#include "scene/trace_fields.h"
#include "base/high_score_table.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/number_display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "menus/menu_screen.h"
#include "menus/menu_phase.h"

namespace {
const int ConfirmSound = sounds::Confirm;
const int EntryStart = 0;
const int EntryBack = 1;
const int RowSpacing = 30;
}  // namespace

RankingScene::RankingScene(SceneContext* owner) : app(owner) {
    entries[EntryStart] = std::make_unique<Sprite>(bitmaps::WordStart);
    entries[EntryBack] = std::make_unique<Sprite>(bitmaps::WordBack);
    title = std::make_unique<Sprite>(bitmaps::WordRanking);
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    rowPlate = std::make_unique<Sprite>(bitmaps::RankingRowPlate);
    leftArrow = std::make_unique<Sprite>(bitmaps::MenuArrowRight);
    rightArrow = std::make_unique<Sprite>(bitmaps::MenuArrowLeft);
    tinyPercent = std::make_unique<Sprite>(bitmaps::TinyPercentSign);
    font = std::make_unique<BitmapFont>();
    rankDigits = std::make_unique<NumberDisplay>(bitmaps::RankDigits.id);
    scoreDigits = std::make_unique<NumberDisplay>(bitmaps::ScoreDigits.id);
    cursor_ = 0;
    frameCounter = phaseCounter_ = 0;

    // Coming from a match on tune 2 this starts tune 1 afresh; from the title it goes on.
    app->selectMusic(1);
    background->setTransparent(0);
    rowPlate->setTransparent(0);
    Surface* back = app->display().getBackBuffer();
    // The text and digit drawers get their target once, here, while the sprites are handed the
    // back buffer at each draw.
    font->setTarget(back);
    rankDigits->setTarget(back);
    rankDigits->setLeadingZeros(0);
    scoreDigits->setTarget(back);
    scoreDigits->setLeadingZeros(0);
    title->centreAt(320, 42);
    entries[EntryStart]->centreAt(320, 416);
    entries[EntryBack]->centreAt(320, 454);
    leftArrow->setFrameDelay(8);
    rightArrow->setFrameDelay(8);
    phase_ = MenuFadingIn;
}

RankingScene::~RankingScene() = default;

void RankingScene::step() {
    if (phase_ == MenuActive) {
        leftArrow->animate();
        rightArrow->animate();
        app->input().pollInput();
        cursor_ = moveMenuCursor(app, cursor_, EntryBack);
        if (app->input().isConfirmPressed()) {
            app->playSound(ConfirmSound);
            close();
        } else if (app->input().isBackPressed()) {
            app->playSound(ConfirmSound);
            // The next scene is read from cursor_ when the closing ends, so going back must first
            // move the cursor to BACK, wherever it stood.
            cursor_ = EntryBack;
            close();
        }
    }
    // Drawing comes before the phase advances, so the picture shows the phase and counter this
    // step began with, unless close() has just changed them.
    draw();
    frameCounter += 1;
    if (advanceMenuPhase(phase_, phaseCounter_))
        app->setSceneId(cursor_ == EntryStart ? SceneMatchStart : SceneTitleStart);
}

void RankingScene::close() { startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_); }

void RankingScene::draw() {
    Surface* back = app->display().getBackBuffer();
    drawScrollingPaper(*background, frameCounter, back);
    title->draw(back);
    drawRows();
    for (auto& entry : entries) entry->draw(back);
    if (phase_ == MenuActive || phase_ == MenuFadingOut) {
        const Sprite& s = *entries[cursor_];
        drawMenuArrows(*leftArrow, *rightArrow, s, back);
    }
    // The wipe goes last so that it lies over the rows, entries and arrows.
    drawMenuWipe(phase_, phaseCounter_, back);
}

void RankingScene::drawRows() {
    Surface* back = app->display().getBackBuffer();
    const HighScoreTable& table = app->highScores();
    const int y0 = title->getY() + title->getHeight() + 21;
    for (unsigned k = 0; k < table.count(); ++k) {
        const HighScoreEntry& row = table.at(k);
        const int y = y0 + RowSpacing * static_cast<int>(k);
        // Ranks count from 1 while k counts from 0. The x that drawNumber returns places the
        // plate, name and score, so the row is laid out from the rank's digits rightwards.
        const int r = rankDigits->drawNumber(146, y - 2, k + 1, 2);
        rowPlate->setPosition(r + 10, y - 2);
        rowPlate->draw(back);
        font->drawText(r + 18, y + 2, row.name().text());
        // Tenths of a percent, shown with one decimal.
        const unsigned s = row.score();
        // A score of 873 is drawn as 87, the point, then 3: s / 10 gives the whole percent and s %
        // 10 the tenth, each part starting at the x the one before returned.
        int x = scoreDigits->drawNumber(r + rowPlate->getWidth() + 20, y, s / 10, 2);
        x = scoreDigits->drawPoint(x, y);
        x = scoreDigits->drawNumber(x, y, s % 10, 1);
        tinyPercent->setPosition(x + 2, y + 3);
        tinyPercent->draw(back);
    }
}

std::string RankingScene::traceFields() const {
    return menuTraceFields(phase_, phaseCounter_, cursor_);
}

/*
 * Runs the title menu: four characters rise into place while the player picks a mode, the exit or
 * the options. The constructor places everything and starts the fade-in; step() then handles input
 * in the MenuActive phase, draws, and advances the phase. A choice is only recorded, in cursor_ or
 * toOptions, and the closing started; leave() acts on it when advanceMenuPhase() returns true. The
 * chosen mode is stored in the context's settings, where the constructor finds it the next time
 * the title opens.
 */
#include "menus/title_scene.h"

#include <cstring>

#include "scene/scene_context.h"
#include "scene/trace_fields.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "menus/match_settings.h"
#include "menus/menu_screen.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"

namespace {
const int ConfirmSound = sounds::Confirm;
// Entry i starts at CharacterStart[i], so both tables must keep the same order.
const BitmapResource CharacterBitmaps[4] = {bitmaps::PinkCharacter, bitmaps::BlueCharacter,
                                            bitmaps::OrangeCharacter, bitmaps::GreenCharacter};
// Top-left corners below the screen; 240 frames at 2 pixels bring them to their places.
const int CharacterStart[4][2] = {{7, 505}, {433, 488}, {342, 709}, {86, 709}};
// In TitleItem order, because draw() finds the selected item with items[cursor_].
const BitmapResource ItemBitmaps[3] = {bitmaps::WordBattleMode, bitmaps::WordRankingMode,
                                       bitmaps::WordExit};
// Tied to the speed set in the constructor: 240 * 2 = 480 pixels, so a character starting at y =
// 505 stops at 25. Change one and the other, or the start positions, must follow.
const unsigned RiseFrames = 240;
const int GlyphWidth = 11;
// Below the menu, in the middle.
const char* const OptionsLine = "PRESS O FOR OPTIONS";
const int OptionsLineY = 450;
}  // namespace

TitleScene::TitleScene(SceneContext* owner) : app(owner) {
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    titleLogo = std::make_unique<Sprite>(bitmaps::TitleLettering);
    logoShadow = std::make_unique<Sprite>(bitmaps::TitleLetteringShadow);
    leftArrow = std::make_unique<Sprite>(bitmaps::MenuArrowRight);
    rightArrow = std::make_unique<Sprite>(bitmaps::MenuArrowLeft);
    for (int i = 0; i < 4; ++i) characters[i] = std::make_unique<Sprite>(CharacterBitmaps[i]);
    creditLine = std::make_unique<Sprite>(bitmaps::CreditLine);
    font = std::make_unique<BitmapFont>();

    // Tune 1 starts after the silent logo and carries on from the other menus.
    app->selectMusic(1);
    background->setTransparent(0);
    // The shadow's centre is 4 pixels right of and below the lettering's.
    titleLogo->centreAt(310, 92);
    logoShadow->centreAt(314, 96);
    creditLine->centreAt(320, 190);
    for (int i = 0; i < 3; ++i) {
        items[i] = std::make_unique<Sprite>(ItemBitmaps[i]);
        // The items are centred at y = 330, 368 and 406. They never move afterwards, so draw()
        // needs no layout for them.
        items[i]->centreAt(320, 330 + 38 * i);
    }
    leftArrow->setFrameDelay(8);
    rightArrow->setFrameDelay(8);
    for (auto& c : characters) {
        c->setHeading(64);
        c->setSpeed(2.0f);
    }
    // The menu opens on the mode chosen last.
    cursor_ = app->settings().isBattleMode() ? TitleBattleMode : TitleRankingMode;
    for (int i = 0; i < 4; ++i)
        characters[i]->setPosition(CharacterStart[i][0], CharacterStart[i][1]);
    frameCounter = phaseCounter_ = 0;
    phase_ = MenuFadingIn;
}

TitleScene::~TitleScene() = default;

void TitleScene::step() {
    if (phase_ == MenuActive) {
        // The rise ends by count, not by position. It also runs only in this phase, so a choice
        // made early leaves the characters where they are for the closing.
        if (phaseCounter_ < RiseFrames)
            for (auto& c : characters) c->step();
        leftArrow->animate();
        rightArrow->animate();
        app->input().pollInput();
        cursor_ = moveMenuCursor(app, cursor_, TitleExit);
        bool chosen = false;
        if (app->input().isConfirmPressed()) {
            app->playSound(ConfirmSound);
            chosen = true;
        } else if (app->input().isBackPressed()) {
            app->playSound(ConfirmSound);
            // Back selects EXIT, so from the title it quits just as confirming that item does.
            cursor_ = TitleExit;
            chosen = true;
        } else if (app->input().isKeyPressed(platform::key::O) ||
                   app->input().isAnyPadControlPressed(platform::PadY)) {
            // The cursor stays where it is: the menu comes back to it.
            app->playSound(ConfirmSound);
            toOptions = true;
            chosen = true;
        }
        if (chosen) startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
    }
    draw();
    frameCounter += 1;
    if (advanceMenuPhase(phase_, phaseCounter_)) leave();
}

void TitleScene::leave() {
    // Tested first, because cursor_ still stands on a menu item that would otherwise be carried
    // out.
    if (toOptions) {
        app->setSceneId(SceneOptionsStart);
        return;
    }
    switch (cursor_) {
        case TitleBattleMode:
            // The mode is written only when its item is chosen; moving the cursor over it changes
            // no setting.
            app->settings().setBattleMode(1);
            app->setSceneId(SceneSetupStart);
            break;
        case TitleRankingMode:
            app->settings().setBattleMode(0);
            app->setSceneId(SceneRankingStart);
            break;
        default: app->setSceneId(SceneQuit); break;
    }
}

// Paints from back to front: the characters pass behind the lettering and the menu, and the shadow
// must precede the logo that covers it.
void TitleScene::draw() {
    Surface* back = app->display().getBackBuffer();
    drawScrollingPaper(*background, frameCounter, back);
    for (auto& c : characters) c->draw(back);
    logoShadow->draw(back);
    titleLogo->draw(back);
    creditLine->draw(back);
    for (auto& item : items) item->draw(back);
    font->setTarget(back);
    // Centres the line on x = 320 from its length: 19 characters * 11 / 2 = 104 in whole numbers,
    // so the text starts at 216.
    const int length = static_cast<int>(std::strlen(OptionsLine));
    font->drawText(320 - length * GlyphWidth / 2, OptionsLineY, OptionsLine);
    if (phase_ == MenuActive || phase_ == MenuFadingOut) {
        const Sprite& s = *items[cursor_];
        drawMenuArrows(*leftArrow, *rightArrow, s, back);
    }
    // Last, so the wipe also covers the arrows and the options line.
    drawMenuWipe(phase_, phaseCounter_, back);
}

std::string TitleScene::traceFields() const {
    return menuTraceFields(phase_, phaseCounter_, cursor_);
}

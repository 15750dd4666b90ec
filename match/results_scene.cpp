/*
 * Shows who won and waits for a key, as a three-phase sequence: wipe in, active, wipe out. The
 * constructor turns the context's winner into a table row and builds and places the sprites from
 * it. Each step draws, advances both counters and then acts on the phase. phaseCounter_ restarts
 * at each change of phase and times the wipes and sounds, while frameCounter runs on and scrolls
 * the paper. The last phase ends by asking the context for the setup scene.
 */
#include "match/results_scene.h"

#include <string>

#include "scene/scene_context.h"
#include "scene/trace_fields.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "menus/match_settings.h"
#include "menus/menu_screen.h"
#include "menus/menu_phase.h"

namespace {
const int ConfirmSound = sounds::Confirm;
const int HitSound = sounds::ResultsHit;
const int FanfareSound = sounds::ResultsFanfare;

// All that varies with the winner. The coordinates are centres, passed to centreAt.
struct WinnerLook {
    BitmapResource sunburst;
    BitmapResource portraitA;
    int ax, ay;
    BitmapResource portraitB;  // id 0: none
    int bx, by;
    int voice;
};

// Indexed by the winner, 0 to 3. The zero id in the second portrait means no sprite is made for
// it.
const WinnerLook SingleLooks[4] = {
    {bitmaps::PinkSunburst, bitmaps::PinkWinnerPose, 280, 241, {0, 0}, 0, 0, sounds::VoicePinkWins},
    {bitmaps::BlueSunburst, bitmaps::BlueWinnerPose, 360, 241, {0, 0}, 0, 0, sounds::VoiceBlueWins},
    {bitmaps::OrangeSunburst,
     bitmaps::OrangeWinnerPose,
     340,
     240,
     {0, 0},
     0,
     0,
     sounds::VoiceOrangeWins},
    {bitmaps::GreenSunburst,
     bitmaps::GreenWinnerPose,
     340,
     240,
     {0, 0},
     0,
     0,
     sounds::VoiceGreenWins},
};
// A side is named by its first painter, 0 or 2.
const WinnerLook TeamLooks[2] = {
    {bitmaps::PinkSunburst, bitmaps::BlueWinnerPose, 210, 241, bitmaps::PinkWinnerPose, 420, 241,
     sounds::VoicePinkBlueSideWins},
    {bitmaps::OrangeSunburst, bitmaps::OrangeWinnerPose, 420, 240, bitmaps::GreenWinnerPose, 230,
     240, sounds::VoiceOrangeGreenSideWins},
};
}  // namespace

ResultsScene::ResultsScene(SceneContext* owner) : app(owner) {
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    winnerTitle = std::make_unique<Sprite>(bitmaps::WordWinner);
    playerWord = std::make_unique<Sprite>(bitmaps::WordPlayer);
    digits = std::make_unique<Sprite>(bitmaps::BigNumbers);
    ampersand = std::make_unique<Sprite>(bitmaps::Ampersand);
    frameCounter = phaseCounter_ = 0;

    app->stopMusic();
    app->selectMusic(3);
    background->setTransparent(0);
    winnerTitle->centreAt(320, 45);

    single = app->settings().isSingleBattle() != 0;
    // Forced into range before it indexes a table. In single battle anything outside 0 to 3
    // becomes 0; in team battle 2 and above become 2 and the rest 0, so winner / 2 is 0 or 1.
    winner = app->winner();
    if (single)
        winner = winner < 0 || winner > 3 ? 0 : winner;
    else
        winner = winner >= 2 ? 2 : 0;
    const WinnerLook& look = single ? SingleLooks[winner] : TeamLooks[winner / 2];
    sunburst_ = std::make_unique<Sprite>(look.sunburst);
    portraitA_ = std::make_unique<Sprite>(look.portraitA);
    portraitA_->centreAt(look.ax, look.ay);
    // Otherwise portraitB_ stays null, which draw() tests for.
    if (look.portraitB.id) {
        portraitB_ = std::make_unique<Sprite>(look.portraitB);
        portraitB_->centreAt(look.bx, look.by);
    }
    voice_ = look.voice;

    // PLAYER and its number(s) are centred as a whole.
    const int e = single ? digits->getWidth() : ampersand->getWidth() + 2 * digits->getWidth();
    // The word moves left by half the width that follows it. With e at 100 its centre is 270, and
    // word and number together are centred on 320.
    playerWord->centreAt(320 - e / 2, 432);

    sunburst_->setTransparent(0);
    sunburst_->setFrameDelay(2);
    sunburst_->centreAt(320, 240);
    phase_ = MenuFadingIn;
}

ResultsScene::~ResultsScene() = default;

void ResultsScene::step() {
    // Drawn before the counters move, so the first step shows the wipe at count 0.
    draw();
    phaseCounter_ += 1;
    frameCounter += 1;
    sunburst_->animate();
    switch (phase_) {
        case MenuActive:
            // Input is read in this phase alone, so a press during either wipe does nothing here.
            app->input().pollInput();
            if (app->input().isConfirmPressed() || app->input().isBackPressed()) {
                app->playSound(ConfirmSound);
                // Zero matches none of the sound times below, and the next phase does not test
                // them, so sounds not yet started are dropped.
                phaseCounter_ = 0;
                phase_ = MenuFadingOut;
            }
            // Timed from the end of the opening; confirming early resets the count.
            if (phaseCounter_ == 10) app->playSound(HitSound);
            if (phaseCounter_ == 45) app->playSound(voice_);
            if (phaseCounter_ == 80) app->playSound(FanfareSound);
            break;
        case MenuFadingIn:
            // True at count 21; the restart makes the first active step count 1.
            if (phaseCounter_ > 20) {
                phaseCounter_ = 0;
                phase_ = MenuActive;
            }
            break;
        case MenuFadingOut:
            if (phaseCounter_ > 20) {
                // Silences a voice or fanfare still playing before the setup screen takes over.
                app->stopMusic();
                app->stopSounds();
                app->setSceneId(SceneSetupStart);
            }
            break;
        default: break;
    }
}

void ResultsScene::draw() {
    Surface* back = app->display().getBackBuffer();
    // Painted back to front: paper, sunburst, portraits, then words.
    drawScrollingPaper(*background, frameCounter, back);
    sunburst_->draw(back);
    if (portraitB_) portraitB_->draw(back);
    portraitA_->draw(back);
    winnerTitle->draw(back);
    playerWord->draw(back);

    const int px = playerWord->getX() + playerWord->getWidth();
    const int py = playerWord->getY();
    // One sprite serves both numbers, so its frame is set just before each draw. Team winner 2
    // uses frames 2 and 3.
    digits->setFrame(winner);
    digits->drawAt(px, py - 3, back);
    if (!single) {
        // Digit, ampersand, digit: the same widths the constructor added up to centre the line, so
        // the two must change together.
        const int ax = px + digits->getWidth();
        ampersand->drawAt(ax, py + 1, back);
        digits->setFrame(winner + 1);
        digits->drawAt(ax + ampersand->getWidth(), py - 3, back);
    }
    // Last, so that the wipe covers everything else.
    drawMenuWipe(phase_, phaseCounter_, back);
}

// The winner shown: the painter (0 to 3), or the team's first painter (0 or 2).
std::string ResultsScene::traceFields() const {
    // The results part starts with a comma because it continues the fields menuTraceFields
    // returns.
    return menuTraceFields(phase_, phaseCounter_, 0) +
           ",\"results\":{\"winner\":" + std::to_string(winner) + "}";
}

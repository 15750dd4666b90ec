/*
 * Runs the battle setup menu. The constructor makes the sprites and starts the fade-in, then each
 * step() reads input while the phase is MenuActive, draws, and moves the phase on. phase_,
 * phaseCounter_ and cursor_ carry the state between step(), draw() and leave(). A choice that ends
 * the screen only starts the closing; leave() picks the next scene once advanceMenuPhase() returns
 * true, from online_ first and then from cursor_. Row values are kept in the context's settings,
 * so draw() shows a change in the same step that made it.
 */
#include "menus/setup_scene.h"

#include "scene/scene_context.h"
#include "scene/trace_fields.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "menus/key_caps.h"
#include "menus/match_settings.h"
#include "menus/menu_screen.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"

namespace {
const int ConfirmSound = sounds::Confirm;
// The key caps and the pad mark are placed from this as well, so they move with the portraits.
const int PortraitY = 13;
const BitmapResource PadMarkBitmap = bitmaps::PadMark;
}  // namespace

SetupScene::SetupScene(SceneContext* owner) : app(owner) {
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    leftArrow = std::make_unique<Sprite>(bitmaps::MenuArrowRight);
    rightArrow = std::make_unique<Sprite>(bitmaps::MenuArrowLeft);
    versusMark = std::make_unique<Sprite>(bitmaps::VersusMark);
    winMatchLabel = std::make_unique<Sprite>(bitmaps::WordWinMatch);
    battleTypeLabel = std::make_unique<Sprite>(bitmaps::WordBattleType);
    playerLabels = std::make_unique<Sprite>(bitmaps::PlayerLabels);
    brushIcons = std::make_unique<Sprite>(bitmaps::BrushIcons);
    portraits = std::make_unique<Sprite>(bitmaps::Portraits);
    humanKeys = std::make_unique<Sprite>(bitmaps::SteeringKeys);
    otherKeys = std::make_unique<Sprite>(bitmaps::SteeringKeysRed);
    padMark = std::make_unique<Sprite>(PadMarkBitmap);
    cross = std::make_unique<Sprite>(bitmaps::RedCross);
    winsDigit = std::make_unique<Sprite>(bitmaps::BigDigits);
    battleTypeWord = std::make_unique<Sprite>(bitmaps::BattleTypeWords);
    for (auto& word : kindWords) word = std::make_unique<Sprite>(bitmaps::DriverWords);
    startEntry = std::make_unique<Sprite>(bitmaps::WordStart);
    backEntry = std::make_unique<Sprite>(bitmaps::WordBack);
    font = std::make_unique<BitmapFont>();

    // Points at the context's settings, so a row's change is made there at once and leave() has
    // nothing to write back.
    settings = &app->settings();
    cursor_ = RowStart;
    frameCounter = phaseCounter_ = 0;
    // Tune 1 goes on without a break when the title played it.
    app->selectMusic(1);
    background->setTransparent(0);
    portraits->setTransparent(0);
    leftArrow->setFrameDelay(8);
    rightArrow->setFrameDelay(8);
    phase_ = MenuFadingIn;
}

SetupScene::~SetupScene() = default;

void SetupScene::step() {
    // Input is read in this phase only, so nothing can change a row or start a second closing
    // during the wipes.
    if (phase_ == MenuActive) {
        leftArrow->animate();
        rightArrow->animate();
        app->input().pollInput();
        // The cursor moves before confirm is tested: if one poll brings both, confirm acts on the
        // new row.
        cursor_ = moveMenuCursor(app, cursor_, RowBack);
        if (app->input().isConfirmPressed()) {
            app->playSound(ConfirmSound);
            leftArrow->setFrame(0);
            rightArrow->setFrame(0);
            if (cursor_ == RowWinMatch) {
                settings->cycleWinsNeeded();
            } else if (cursor_ == RowBattleType) {
                settings->toggleBattleType();
            } else if (cursor_ >= RowPlayer1 && cursor_ <= RowPlayer4) {
                // The player rows are consecutive, so the subtraction gives a player index from 0:
                // cursor 4 - RowPlayer1 (2) = 2, the third player.
                settings->cyclePlayerKind(cursor_ - RowPlayer1);
            } else {
                // START and BACK both end here. leave() tells them apart by cursor_, which stays
                // put during the closing because input is no longer read.
                startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
            }
        } else if (app->input().isBackPressed()) {
            app->playSound(ConfirmSound);
            // Moving the cursor to BACK makes leave() take the same path as confirming that row.
            cursor_ = RowBack;
            startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
        } else if (app->input().isKeyPressed(platform::key::H) ||
                   app->input().isKeyPressed(platform::key::J)) {
            // H hosts a room on the hub, J joins one: the room's own screen follows.
            app->playSound(ConfirmSound);
            // H is tested first, so with both keys down the game hosts. The choice is kept in
            // online_ until the closing has finished.
            online_ = app->input().isKeyPressed(platform::key::H) ? GoHost : GoJoin;
            startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
        }
    }
    // Drawing comes before the phase advances, so the frame shows the phase and counter this step
    // worked with.
    draw();
    frameCounter += 1;
    if (advanceMenuPhase(phase_, phaseCounter_)) leave();
}

void SetupScene::leave() {
    // Tested before the cursor, which may still stand on any row, BACK included, when H or J was
    // pressed.
    if (online_ != StayOffline) {
        if (online_ == GoHost) app->goOnline(OnlineRequest());
        // Joining, the room's screen first takes the code.
        app->setSceneId(SceneRoomStart);
        return;
    }
    if (cursor_ == RowBack) {
        app->setSceneId(SceneTitleStart);
        return;
    }
    // Any kind other than DISABLED counts, so a match can start without a human player.
    bool anyone = false;
    for (int j = 0; j < 4; ++j) anyone = anyone || settings->playerKind(j) != DISABLED;
    // Nobody to play: the screen starts over, settings as they are.
    app->setSceneId(anyone ? SceneMatchStart : SceneSetupStart);
}

// Returns a reference to one of the caller's sprites, which must already be in position when the
// arrows are drawn around it. The default case serves rows 2 to 5, for example row 4 gives
// players[2]; a row outside 0 to 7 would index past the array, so callers must keep to SetupRow's
// range.
const Sprite& setupRowSprite(int row, const Sprite& winsDigit, const Sprite& battleTypeWord,
                             const Sprite& startEntry, const Sprite& backEntry,
                             const std::unique_ptr<Sprite> (&players)[4]) {
    switch (row) {
        case RowWinMatch: return winsDigit;
        case RowBattleType: return battleTypeWord;
        case RowStart: return startEntry;
        case RowBack: return backEntry;
        default: return *players[row - RowPlayer1];
    }
}

// Each row is laid out from left to right: the second sprite starts 28 pixels after the right edge
// of the first, so the first must be positioned before the second. A digit 30 pixels wide at 202
// would put its label at 202 + 30 + 28 = 260.
void drawMatchSettingRows(Sprite& winsDigit, Sprite& winMatchLabel, Sprite& battleTypeLabel,
                          Sprite& battleTypeWord, const MatchSettings& settings, int winsY,
                          int typeY, Surface* target) {
    // The number of wins is itself the frame number, so the digit bitmap needs a frame for each
    // value the setting can take.
    winsDigit.setFrame(settings.winsNeeded());
    winsDigit.setPosition(202, winsY);
    winsDigit.draw(target);
    winMatchLabel.setPosition(winsDigit.getX() + winsDigit.getWidth() + 28, winsY);
    winMatchLabel.draw(target);
    battleTypeLabel.setPosition(155, typeY);
    battleTypeLabel.draw(target);
    battleTypeWord.setFrame(settings.isSingleBattle() ? 0 : 1);
    battleTypeWord.setPosition(battleTypeLabel.getX() + battleTypeLabel.getWidth() + 28, typeY);
    battleTypeWord.draw(target);
}

const Sprite& SetupScene::valueSprite(int row) const {
    return setupRowSprite(row, *winsDigit, *battleTypeWord, *startEntry, *backEntry, kindWords);
}

void SetupScene::draw() {
    Surface* back = app->display().getBackBuffer();
    drawScrollingPaper(*background, frameCounter, back);

    const bool team = !settings->isSingleBattle();
    for (int j = 0; j < 4; ++j) {
        // Portraits stand at x = 41, 187, 333 and 479. In a team battle the middle two move 20
        // pixels apart, to 167 and 353, which leaves the outer two where they were.
        int x = 41 + 146 * j;
        // A gap between the two sides.
        if (team && j == 1) x -= 20;
        if (team && j == 2) x += 20;
        // One sprite serves all four portraits, so everything placed from its position must be
        // drawn before the next turn of the loop.
        portraits->setFrame(j);
        portraits->setPosition(x, PortraitY);
        portraits->draw(back);
        const int kind = settings->playerKind(j);
        // The player's own keys, one in each bottom corner: the top of the portrait is
        // where the painters wear their marks (the bow, the leaf), its middle their faces.
        Sprite& keys = kind == HUMAN ? *humanKeys : *otherKeys;
        // The caps keep 2 pixels from the portrait's sides and bottom; the right one is placed
        // back from the right edge by its own width.
        drawTurnKeyCaps(keys, app->config().keys[j], x + 2,
                        x + portraits->getWidth() - keyCapWidth(keys, 1) - 2,
                        PortraitY + portraits->getHeight() - keys.getHeight() - 2, *font, back);
        // The player's pad, when one is given to that player, in the top-right corner,
        // where nobody wears a mark (the bow and the leaf sit towards the left).
        if (app->input().isPadAttached(j)) {
            padMark->setPosition(x + portraits->getWidth() - padMark->getWidth() - 3,
                                 PortraitY + 3);
            padMark->draw(back);
        }
        // Drawn after the keys and the pad mark, so the cross lies over them.
        if (kind == DISABLED) {
            cross->centreAt(portraits->getCentreX(), portraits->getCentreY());
            cross->draw(back);
        }
    }
    if (team) {
        // Reads the height left by the last portrait, which is the same for all four.
        versusMark->centreAt(320, portraits->getCentreY());
        versusMark->draw(back);
    }

    drawMatchSettingRows(*winsDigit, *winMatchLabel, *battleTypeLabel, *battleTypeWord, *settings,
                         146, 188, back);

    for (int j = 0; j < 4; ++j) {
        // The rows fall at y = 230, 272, 314 and 356, with the brush 4 pixels higher than its row.
        const int y = 230 + 42 * j;
        brushIcons->setFrame(j);
        brushIcons->setPosition(121, y - 4);
        brushIcons->draw(back);
        playerLabels->setFrame(j);
        playerLabels->setPosition(brushIcons->getX() + brushIcons->getWidth() + 20, y);
        playerLabels->draw(back);
        // Unlike the brushes and labels, each player has a separate word sprite: valueSprite()
        // needs its position after the loop.
        kindWords[j]->setFrame(settings->playerKind(j));
        kindWords[j]->setPosition(playerLabels->getX() + playerLabels->getWidth() + 28, y);
        kindWords[j]->draw(back);
    }

    startEntry->setPosition(279, 402);
    startEntry->draw(back);
    backEntry->setPosition(284, 440);
    backEntry->draw(back);

    // No arrows during the fade-in. This has to follow the rows, whose sprites get their positions
    // above.
    if (phase_ == MenuActive || phase_ == MenuFadingOut) {
        const Sprite& s = valueSprite(cursor_);
        drawMenuArrows(*leftArrow, *rightArrow, s, back);
    }
    // The wipe goes last so that it covers everything drawn before it.
    drawMenuWipe(phase_, phaseCounter_, back);
}

std::string SetupScene::traceFields() const {
    return menuTraceFields(phase_, phaseCounter_, cursor_);
}

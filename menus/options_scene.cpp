/*
 * Runs a list of settings rows where input changes a value, puts it in force and writes it out.
 * Two copies are kept: app->config() is what runs now and saved is what goes to the file, so a
 * change sets the same field in both and leaves the other fields alone. step polls input only
 * while the menu is active and hands it to takeKey while a key row waits, otherwise to the cursor
 * and change. Both finish with store once a setting is taken.
 */
#include "menus/options_scene.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "scene/scene_context.h"
#include "scene/trace_fields.h"
#include "config/key_names.h"
#include "config/settings_store.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "menus/menu_phase.h"
#include "menus/menu_screen.h"
#include "platform/key_codes.h"

namespace {
const int ConfirmSound = sounds::Confirm;
const int CursorSound = sounds::CursorTick;
// Played at the new volume when the effects volume changes: a sound of the match.
const int EffectsSample = sounds::ItemPickedUp;
const int GlyphWidth = 11, GlyphHeight = 18;
const int HeadingY = 14;
const int FirstRowY = 48, RowStep = 24;
const int LabelX = 80, ValueX = 380;
const int MessageY = 448;

// Indexed by OptionsRow, so the order here and in the enum must match. The last entry is empty
// because Back is drawn as a sprite.
const char* const RowLabels[] = {
    "PLAYER 1 LEFT", "PLAYER 1 RIGHT", "PLAYER 2 LEFT",  "PLAYER 2 RIGHT",
    "PLAYER 3 LEFT", "PLAYER 3 RIGHT", "PLAYER 4 LEFT",  "PLAYER 4 RIGHT",
    "RESET KEYS",    "MUSIC VOLUME",   "EFFECTS VOLUME", "SCREEN",
    "SCALE",         "COLOUR BLIND",   "LOGO AT START",  "",
};

int rowY(int row) { return FirstRowY + RowStep * row; }

// The keys of a key row: PLAYER (row / 2 + 1), left on even rows.
KeyList& turnKeys(GameConfig& config, int row) {
    // Two rows per player: row 5 gives index 2 and the right list, which is PLAYER 3 RIGHT. Only
    // rows 0 to 7 are valid.
    TurnKeys& keys = config.keys[(row - OptionsKeyFirst) / 2];
    return (row - OptionsKeyFirst) % 2 == 0 ? keys.left : keys.right;
}

const KeyList& turnKeys(const GameConfig& config, int row) {
    const TurnKeys& keys = config.keys[(row - OptionsKeyFirst) / 2];
    return (row - OptionsKeyFirst) % 2 == 0 ? keys.left : keys.right;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string keyName(int code) {
    const char* name = nameOfKeyCode(code);
    return name ? upper(name) : std::string("KEY ") + std::to_string(code);
}

// The row that turns with `code` already, -1 when none does.
int rowOfKey(const GameConfig& config, int code) {
    for (int row = OptionsKeyFirst; row <= OptionsKeyLast; ++row)
        for (int k : turnKeys(config, row))
            if (k == code) return row;
    return -1;
}

const char* scaleWord(platform::ScaleMode mode) {
    switch (mode) {
        case platform::ScaleMode::Integer: return "INTEGER";
        case platform::ScaleMode::Nearest: return "NEAREST";
        default: return "CRISP";
    }
}

platform::ScaleMode nextScale(platform::ScaleMode mode, int direction) {
    const platform::ScaleMode order[] = {platform::ScaleMode::Crisp, platform::ScaleMode::Integer,
                                         platform::ScaleMode::Nearest};
    int i = 0;
    while (i < 3 && order[i] != mode) ++i;
    // Adding 3 keeps a step to the left from going negative: Crisp with -1 gives (0 - 1 + 3) % 3 =
    // 2, Nearest. A mode not in the list leaves i at 3, which counts as Crisp.
    return order[((i % 3) + direction + 3) % 3];
}

int clampVolume(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

void drawArrowsAround(Sprite& left, Sprite& right, int x, int y, int width, Surface* target) {
    const int cy = y + GlyphHeight / 2;
    left.centreAt(x - 12, cy);
    right.centreAt(x + width + 11, cy);
    left.draw(target);
    right.draw(target);
}
}  // namespace

OptionsScene::OptionsScene(SceneContext* owner) : app(owner) {
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    leftArrow = std::make_unique<Sprite>(bitmaps::MenuArrowRight);
    rightArrow = std::make_unique<Sprite>(bitmaps::MenuArrowLeft);
    backEntry = std::make_unique<Sprite>(bitmaps::WordBack);
    font = std::make_unique<BitmapFont>();
    // Starting from the stored settings keeps values chosen for one run from being written when
    // some other row is changed. Without a store the running settings serve.
    saved = app->settingsStore() ? app->settingsStore()->stored() : app->config();
    // Tune 1 goes on from the title, so the music volume is heard as it changes.
    app->selectMusic(1);
    background->setTransparent(0);
    leftArrow->setFrameDelay(8);
    rightArrow->setFrameDelay(8);
    phase_ = MenuFadingIn;
}

// Leaving while a key row still waits would otherwise keep the hotkeys off for the next scene.
OptionsScene::~OptionsScene() { app->setHotkeysEnabled(true); }

void OptionsScene::step() {
    if (phase_ == MenuActive) {
        leftArrow->animate();
        rightArrow->animate();
        app->input().pollInput();
        if (listening_) {
            takeKey();
        } else {
            // The cursor moves first, so a confirm in the same frame acts on the row just reached.
            // Confirm goes before back, and back before left and right.
            cursor_ = moveMenuCursor(app, cursor_, OptionsBack);
            const bool left = app->input().isKeyPressed(platform::key::Left) ||
                              app->input().isAnyPadDirectionEntered(16);
            const bool right = app->input().isKeyPressed(platform::key::Right) ||
                               app->input().isAnyPadDirectionEntered(0);
            if (app->input().isConfirmPressed()) {
                app->playSound(ConfirmSound);
                leftArrow->setFrame(0);
                rightArrow->setFrame(0);
                if (cursor_ == OptionsBack) {
                    startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
                } else if (cursor_ <= OptionsKeyLast) {
                    // takeKey runs from the next frame on, so this frame's confirm is not read as
                    // the key.
                    listening_ = true;
                    // P and the pad's Start would pause instead of being refused.
                    app->setHotkeysEnabled(false);
                    message_ = "PRESS THE KEY FOR " + std::string(RowLabels[cursor_]);
                } else {
                    // Confirm works like Right here: a volume rises one step, a switch flips, the
                    // keys are reset.
                    change(+1);
                }
            } else if (app->input().isBackPressed()) {
                app->playSound(ConfirmSound);
                cursor_ = OptionsBack;
                startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_);
            } else if (left || right) {
                // Left and Right leave the reset row alone, so only confirm can trigger it. If
                // both are pressed, left wins.
                if (cursor_ > OptionsResetKeys && cursor_ < OptionsBack) change(left ? -1 : +1);
            }
        }
    }
    draw();
    frameCounter += 1;
    if (advanceMenuPhase(phase_, phaseCounter_)) app->setSceneId(SceneTitleStart);
}

// The first key pressed this frame is the row's key, unless it is kept for something else
// or turns another brush; Escape (or a pad's Back) also ends the wait.
void OptionsScene::takeKey() {
    int code = 0;
    // The lowest code wins when several keys are pressed in one frame. Keys without a name are
    // passed over and the wait goes on.
    for (int c = 1; c < 256 && !code; ++c)
        if (app->input().isKeyPressed(c) && nameOfKeyCode(c)) code = c;
    const bool padBack = app->input().isAnyPadControlPressed(platform::PadBack);
    if (!code && !padBack) return;
    // Tested before the reserved keys below, which would refuse Escape and go on waiting. The
    // pad's Back counts only when no named key was pressed. Escape must have a text in
    // keyReservedFor, because upper builds a string from it and cannot take null.
    if (code == platform::key::Escape || (!code && padBack)) {
        app->playSound(ConfirmSound);
        listening_ = false;
        app->setHotkeysEnabled(true);
        message_ =
            code ? keyName(code) + " IS KEPT FOR " + upper(keyReservedFor(code)) + " - NOT CHANGED"
                 : "NOT CHANGED";
        return;
    }
    if (const char* use = keyReservedFor(code)) {
        app->playSound(CursorSound);
        message_ = keyName(code) + " IS KEPT FOR " + upper(use) + " - PRESS ANOTHER";
        return;
    }
    const int owner = rowOfKey(app->config(), code);
    // Pressing the row's own key again is accepted. A refusal leaves listening_ on, so the next
    // frame tries again.
    if (owner >= 0 && owner != cursor_) {
        app->playSound(CursorSound);
        message_ = keyName(code) + " TURNS " + RowLabels[owner] + " - PRESS ANOTHER";
        return;
    }
    app->playSound(ConfirmSound);
    // The single code replaces the whole list, so any further keys the row had are dropped, both
    // in the running settings and in the copy for the file.
    turnKeys(app->config(), cursor_) = {code};
    turnKeys(saved, cursor_) = {code};
    listening_ = false;
    app->setHotkeysEnabled(true);
    message_ = std::string(RowLabels[cursor_]) + " IS " + keyName(code);
    store();
}

void OptionsScene::change(int direction) {
    GameConfig& c = app->config();
    switch (cursor_) {
        case OptionsResetKeys: {
            // Only the keys go back to their defaults; volumes, screen and the other settings
            // stay.
            const GameConfig defaults;
            for (int j = 0; j < 4; ++j) c.keys[j] = saved.keys[j] = defaults.keys[j];
            message_ = "THE KEYS ARE AS AT FIRST";
            break;
        }
        case OptionsMusic:
        case OptionsEffects: {
            const bool music = cursor_ == OptionsMusic;
            int& volume = music ? c.musicVolume : c.effectsVolume;
            // At 95, Right gives 100 and not 105. At a limit nothing changes, so the return below
            // skips both the sound and the write.
            const int now = clampVolume(volume + direction * VolumeStep);
            if (now == volume) return;
            volume = now;
            (music ? saved.musicVolume : saved.effectsVolume) = now;
            // The volume has to be applied before the sample plays, or the sample would be heard
            // at the old level.
            app->applyVolumes();
            if (cursor_ == OptionsEffects) app->playSound(EffectsSample);
            message_.clear();
            break;
        }
        case OptionsScreen:
            c.fullscreen = saved.fullscreen = !c.fullscreen;
            app->applyScreen();
            message_.clear();
            break;
        case OptionsScale:
            c.scale = saved.scale = nextScale(c.scale, direction);
            app->applyScreen();
            message_.clear();
            break;
        case OptionsColourBlind:
            c.colourBlindPalette = saved.colourBlindPalette = !c.colourBlindPalette;
            app->display().setColourBlindPalette(c.colourBlindPalette);
            message_.clear();
            break;
        case OptionsLogo:
            c.showLogo = saved.showLogo = !c.showLogo;
            message_.clear();
            break;
        default: return;
    }
    // The effects volume has already played its sample, and the music volume is heard in the tune.
    if (cursor_ != OptionsMusic && cursor_ != OptionsEffects) app->playSound(CursorSound);
    store();
}

void OptionsScene::store() {
    // Callers set their message before calling, because a failed write replaces it. Without a
    // store, or after a failed write, the change still holds for this run.
    if (!app->settingsStore()) return;
    std::vector<std::string> messages;
    if (app->settingsStore()->save(saved, messages)) return;
    for (const std::string& m : messages) std::fprintf(stderr, "daubrix: %s\n", m.c_str());
    std::fflush(stderr);
    message_ = "THE SETTINGS FILE COULD NOT BE WRITTEN";
}

std::string OptionsScene::valueText(int row) const {
    const GameConfig& c = app->config();
    if (row <= OptionsKeyLast) {
        if (listening_ && row == cursor_) return "...";
        std::string out;
        for (int code : turnKeys(c, row)) out += (out.empty() ? "" : " ") + keyName(code);
        return out.empty() ? "NONE" : out;
    }
    switch (row) {
        case OptionsMusic: return std::to_string(c.musicVolume);
        case OptionsEffects: return std::to_string(c.effectsVolume);
        case OptionsScreen: return c.fullscreen ? "FULL SCREEN" : "WINDOW";
        case OptionsScale: return scaleWord(c.scale);
        case OptionsColourBlind: return c.colourBlindPalette ? "ON" : "OFF";
        case OptionsLogo: return c.showLogo ? "SHOW" : "SKIP";
        default: return "";
    }
}

void OptionsScene::draw() {
    Surface* back = app->display().getBackBuffer();
    drawScrollingPaper(*background, frameCounter, back);
    font->setTarget(back);
    const char* heading = "OPTIONS";
    // Centres the text on column 320: 7 letters of 11 give 77 / 2 = 38, so it starts at 282.
    font->drawText(320 - static_cast<int>(std::strlen(heading)) * GlyphWidth / 2, HeadingY,
                   heading);
    for (int row = 0; row < OptionsBack; ++row) {
        font->drawText(LabelX, rowY(row), RowLabels[row]);
        font->drawText(ValueX, rowY(row), valueText(row).c_str());
    }
    backEntry->centreAt(320, rowY(OptionsBack) + GlyphHeight / 2);
    backEntry->draw(back);
    if (!message_.empty())
        font->drawText(320 - static_cast<int>(message_.size()) * GlyphWidth / 2, MessageY,
                       message_.c_str());

    // There are no arrows during the opening wipe. While closing they stand still, since only the
    // active phase animates them.
    if (phase_ == MenuActive || phase_ == MenuFadingOut) {
        if (cursor_ == OptionsBack) {
            drawMenuArrows(*leftArrow, *rightArrow, *backEntry, back);
        } else if (cursor_ == OptionsResetKeys) {
            // The reset row has no value text, so its arrows frame the label; the other settings
            // rows frame the value, whose width changes with its text.
            drawArrowsAround(*leftArrow, *rightArrow, LabelX, rowY(cursor_),
                             static_cast<int>(std::strlen(RowLabels[cursor_])) * GlyphWidth, back);
        } else {
            const int width = static_cast<int>(valueText(cursor_).size()) * GlyphWidth;
            drawArrowsAround(*leftArrow, *rightArrow, ValueX, rowY(cursor_), width, back);
        }
    }
    drawMenuWipe(phase_, phaseCounter_, back);
}

// Whether a key row waits, its line, and the settings the screen shows.
std::string OptionsScene::traceFields() const {
    // Reports the running settings, which can differ from the saved copy.
    const GameConfig& c = app->config();
    std::string s = menuTraceFields(phase_, phaseCounter_, cursor_) +
                    ",\"options\":{\"listening\":" + std::to_string(listening_ ? 1 : 0) +
                    ",\"message\":" + jsonQuote(message_) + ",\"keys\":[";
    for (int j = 0; j < 4; ++j)
        s += (j ? "," : "") + jsonQuote(keyListText(c.keys[j].left)) + "," +
             jsonQuote(keyListText(c.keys[j].right));
    // The numbers 0, 1 and 2 follow the order in which nextScale steps.
    const int scale = c.scale == platform::ScaleMode::Integer   ? 1
                      : c.scale == platform::ScaleMode::Nearest ? 2
                                                                : 0;
    s += "],\"music\":" + std::to_string(c.musicVolume) +
         ",\"effects\":" + std::to_string(c.effectsVolume) +
         ",\"fullscreen\":" + std::to_string(c.fullscreen ? 1 : 0) +
         ",\"scale\":" + std::to_string(scale) +
         ",\"colourBlind\":" + std::to_string(c.colourBlindPalette ? 1 : 0) +
         ",\"logo\":" + std::to_string(c.showLogo ? 1 : 0) + "}";
    return s;
}

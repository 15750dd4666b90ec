#pragma once
// The options screen, opened from the title menu: each player's two turn keys (set by
// pressing the key), a reset of the keys, the two volumes, full screen or a window, the
// scaling, the colour-blind paint and the logo at start. Every change is in force at once
// and written to the settings file.
#include <memory>
#include <string>

#include "config/game_config.h"
#include "scene/scene.h"

class SceneContext;
class BitmapFont;
class Sprite;

// The rows, top to bottom: PLAYER 1 LEFT, PLAYER 1 RIGHT, ... PLAYER 4 RIGHT first.
enum OptionsRow {
    OptionsKeyFirst = 0,
    OptionsKeyLast = 7,
    OptionsResetKeys = 8,
    OptionsMusic = 9,
    OptionsEffects = 10,
    OptionsScreen = 11,
    OptionsScale = 12,
    OptionsColourBlind = 13,
    OptionsLogo = 14,
    OptionsBack = 15,
};

class OptionsScene : public Scene {
public:
    explicit OptionsScene(SceneContext* app);
    ~OptionsScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return cursor_; }
    // A key row waits for its key.
    bool listening() const { return listening_; }
    // The line under the rows: what the screen asks for, took or refused.
    const std::string& message() const { return message_; }

    // The volume steps of Left and Right.
    static constexpr int VolumeStep = 10;

private:
    void takeKey();
    void change(int direction);  // -1 Left, +1 Right or confirm
    void store();
    std::string valueText(int row) const;

    SceneContext* app;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> leftArrow;
    std::unique_ptr<Sprite> rightArrow;
    std::unique_ptr<Sprite> backEntry;
    std::unique_ptr<BitmapFont> font;
    // What the file holds with this screen's changes (not what the command line chose
    // for one run).
    GameConfig saved;
    int cursor_ = OptionsKeyFirst;
    bool listening_ = false;
    std::string message_;
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
};

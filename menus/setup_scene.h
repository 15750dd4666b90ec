#pragma once
// The battle setup screen: the four portraits, WIN MATCH, BATTLE TYPE, PLAYER 1 to 4,
// START and BACK. Confirm changes the selected row's value. H hosts an online room and J
// joins one (the room has a screen of its own).
#include <memory>
#include <string>

#include "gfx/sprite.h"
#include "scene/scene.h"

class SceneContext;
class MatchSettings;
class BitmapFont;

// The rows, top to bottom.
enum SetupRow {
    RowWinMatch = 0,
    RowBattleType = 1,
    RowPlayer1 = 2,
    RowPlayer4 = 5,
    RowStart = 6,
    RowBack = 7,
};

// What the setup screens (this one and the online room's) share. The sprite a row's arrows
// stand either side of: the row's value (the wins digit, the battle type, the player's
// entry) or the row itself (START, BACK).
const Sprite& setupRowSprite(int row, const Sprite& winsDigit, const Sprite& battleTypeWord,
                             const Sprite& startEntry, const Sprite& backEntry,
                             const std::unique_ptr<Sprite> (&players)[4]);
// The WIN MATCH row at `winsY` (the number of wins, then its label) and the BATTLE TYPE row
// at `typeY` (its label, then SINGLE or TEAM).
void drawMatchSettingRows(Sprite& winsDigit, Sprite& winMatchLabel, Sprite& battleTypeLabel,
                          Sprite& battleTypeWord, const MatchSettings& settings, int winsY,
                          int typeY, Surface* target);

class SetupScene : public Scene {
public:
    explicit SetupScene(SceneContext* app);
    ~SetupScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return cursor_; }

private:
    void leave();
    const Sprite& valueSprite(int row) const;

    SceneContext* app;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> leftArrow;
    std::unique_ptr<Sprite> rightArrow;
    std::unique_ptr<Sprite> versusMark;
    std::unique_ptr<Sprite> winMatchLabel;
    std::unique_ptr<Sprite> battleTypeLabel;
    std::unique_ptr<Sprite> playerLabels;  // frame = painter
    std::unique_ptr<Sprite> brushIcons;    // frame = painter
    std::unique_ptr<Sprite> portraits;     // frame = painter
    std::unique_ptr<Sprite> humanKeys;
    std::unique_ptr<Sprite> otherKeys;
    std::unique_ptr<Sprite> padMark;  // on the portrait of a player who has a pad
    std::unique_ptr<Sprite> cross;
    std::unique_ptr<Sprite> winsDigit;
    std::unique_ptr<Sprite> battleTypeWord;
    std::unique_ptr<Sprite> kindWords[4];
    std::unique_ptr<Sprite> startEntry;
    std::unique_ptr<Sprite> backEntry;
    std::unique_ptr<BitmapFont> font;  // the names on the key pictures
    MatchSettings* settings;
    int cursor_ = RowStart;
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
    enum { StayOffline, GoHost, GoJoin } online_ = StayOffline;
};

#pragma once
// The title menu: scrolling paper, the title lettering, the four characters rising from
// below and BATTLE MODE, RANKING MODE, EXIT between two blinds wipes.
#include <memory>
#include <string>

#include "scene/scene.h"

class SceneContext;
class BitmapFont;
class Sprite;

// The menu items, top to bottom. Beside them, O (or a pad's Y) opens the options screen.
enum TitleItem { TitleBattleMode = 0, TitleRankingMode = 1, TitleExit = 2 };

class TitleScene : public Scene {
public:
    explicit TitleScene(SceneContext* app);
    ~TitleScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return cursor_; }

private:
    void leave();

    SceneContext* app;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> titleLogo;
    std::unique_ptr<Sprite> logoShadow;
    std::unique_ptr<Sprite> leftArrow;
    std::unique_ptr<Sprite> rightArrow;
    std::unique_ptr<Sprite> characters[4];
    std::unique_ptr<Sprite> creditLine;
    std::unique_ptr<Sprite> items[3];  // by TitleItem
    std::unique_ptr<BitmapFont> font;  // the options key's line
    bool toOptions = false;            // the closing wipe leads to the options screen
    int cursor_ = TitleBattleMode;
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
};

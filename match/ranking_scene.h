#pragma once
// The ranking screen: the table over scrolling paper, START (a ranking match) and BACK.
#include <memory>
#include <string>

#include "scene/scene.h"

class BitmapFont;
class SceneContext;
class NumberDisplay;
class Sprite;

class RankingScene : public Scene {
public:
    explicit RankingScene(SceneContext* app);
    ~RankingScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return cursor_; }

private:
    void close();
    void drawRows();

    SceneContext* app;
    std::unique_ptr<Sprite> entries[2];  // START, BACK: indexed by cursor
    std::unique_ptr<Sprite> title;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> rowPlate;
    std::unique_ptr<Sprite> leftArrow;
    std::unique_ptr<Sprite> rightArrow;
    std::unique_ptr<Sprite> tinyPercent;
    std::unique_ptr<BitmapFont> font;
    std::unique_ptr<NumberDisplay> rankDigits;
    std::unique_ptr<NumberDisplay> scoreDigits;
    int cursor_ = 0;  // 0 START, 1 BACK
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
};

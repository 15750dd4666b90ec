#pragma once
// The results screen after a battle: the winner's sunburst and portrait(s) over scrolling
// paper, WINNER! and PLAYER n (or n & m), a voice line, then back to the setup screen.
#include <memory>
#include <string>

#include "scene/scene.h"

class SceneContext;
class Sprite;

class ResultsScene : public Scene {
public:
    explicit ResultsScene(SceneContext* app);
    ~ResultsScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return 0; }
    int voice() const { return voice_; }
    const Sprite* portraitA() const { return portraitA_.get(); }
    const Sprite* portraitB() const { return portraitB_.get(); }
    const Sprite& sunburst() const { return *sunburst_; }

private:
    SceneContext* app;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> winnerTitle;
    std::unique_ptr<Sprite> playerWord;
    std::unique_ptr<Sprite> digits;
    std::unique_ptr<Sprite> ampersand;
    std::unique_ptr<Sprite> sunburst_;
    std::unique_ptr<Sprite> portraitA_, portraitB_;
    int voice_ = 0;
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
    bool single = true;
    int winner = 0;
};

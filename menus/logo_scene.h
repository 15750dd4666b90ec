#pragma once
// The maker's logo shrinking onto a white screen while the jingle plays; cannot be skipped.
#include <memory>
#include <string>

#include "scene/scene.h"

class SceneContext;
class Sprite;

class LogoScene : public Scene {
public:
    explicit LogoScene(SceneContext* app);
    ~LogoScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;
    // What the headless trace reports: the logo has one phase, counted by its frames.
    int phase() const { return 0; }
    unsigned phaseCounter() const { return frameCounter; }
    int cursor() const { return 0; }

private:
    SceneContext* app;
    double zoom = 1000.0;  // percent of the logo's own size
    std::unique_ptr<Sprite> logo;
    unsigned frameCounter = 0;
};

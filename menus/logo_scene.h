#pragma once
// The maker's logo shrinking onto a white screen while the jingle plays; cannot be skipped.
#include <memory>

class GameApp;
class Sprite;

class LogoScene {
public:
    explicit LogoScene(GameApp* app);
    virtual ~LogoScene();
    void step();
    void draw();
    // What the headless trace reports: the logo has one phase, counted by its frames.
    int phase() const { return 0; }
    unsigned phaseCounter() const { return frameCounter; }
    int cursor() const { return 0; }

private:
    GameApp* app;
    double zoom = 1000.0;  // percent of the logo's own size
    std::unique_ptr<Sprite> logo;
    unsigned frameCounter = 0;
};

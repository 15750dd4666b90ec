#pragma once
class GameApp;

class SetupScene {
public:
    explicit SetupScene(GameApp* app);
    virtual ~SetupScene();
    void step();
    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return cursor_; }

private:
    GameApp* app;
    int phase_ = 0;
    unsigned phaseCounter_ = 0;
    int cursor_ = 0;
};

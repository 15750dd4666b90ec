#pragma once
// One match, from the first countdown to the choice of the next scene: four painters on a
// shared canvas, round after round, driven through a phase machine one frame at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/sprite.h"
#include "scene/scene.h"

class Canvas;
class EffectList;
class SceneContext;
class MagicItem;
class NameEntry;
class Painter;
class Scoreboard;
class StatusBar;

enum MatchPhase {
    PhaseFinished = 0,
    PhaseOpening = 1,
    PhaseClosing = 2,
    PhaseCountdown = 3,
    PhaseRoundOver = 4,
    PhaseTally = 5,
    PhasePlay = 6,
    PhaseItemGot = 7,
    PhaseNameEntry = 8,
};

// How many pixels of each of four palette indices lie in the rectangle (left, top) to
// (right, bottom), exclusive, of rows `pitch` bytes apart: one pass over the pixels.
void countColours(const uint8_t* pixels, int pitch, int left, int top, int right, int bottom,
                  const uint8_t colours[4], uint32_t counts[4]);

// Orders objects by their bottom edge (top edge plus frame height), lowest on screen last,
// so that nearer objects cover farther ones.
void sortByDepth(Sprite* list[], int n);

class MatchScene : public Scene {
public:
    explicit MatchScene(SceneContext* app);
    ~MatchScene() override;
    MatchScene(const MatchScene&) = delete;
    MatchScene& operator=(const MatchScene&) = delete;

    void step() override;
    void draw() override;
    std::string traceFields() const override;
    void gameEnding() override { recordTypedEntry(); }
    // The game ends while the player types a ranking name: the score is recorded (and saved)
    // with the name typed so far, as if it had been confirmed. Does nothing in other phases.
    void recordTypedEntry();

    void startRound();
    void countCoverage();
    void spawnMagicItem();
    bool checkMatchWon();
    void drawDepthSorted(Surface* target);

    // What the headless trace reports.
    int phase() const { return phase_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int cursor() const { return 0; }
    int roundNumber() const { return roundNumber_; }
    int itemCollector() const { return itemCollector_; }
    bool quitRequested() const { return quitRequested_; }
    const StatusBar& statusBar() const { return *statusBar_; }
    const MagicItem& magicItem() const { return *item; }
    const Painter& painter(int i) const { return *painters[i]; }
    const Scoreboard& scoreboard() const { return *scoreboard_; }
    const NameEntry& nameEntry() const { return *nameEntry_; }
    const Canvas& canvas() const { return *canvas_; }
    const EffectList& effects() const { return *effects_; }
    // For tests that set up a situation directly.
    Painter& painter(int i) { return *painters[i]; }
    MagicItem& magicItem() { return *item; }
    Canvas& canvas() { return *canvas_; }

private:
    void setPhase(int p);
    void preAction();
    void transition();
    void playFrame();
    void steerHumans();
    void endPlayFrame();
    void leaveClosing();
    void recordRankingEntry();
    void insertTypedEntry();
    void drawField(Surface* back);

    SceneContext* app;
    int roundNumber_ = 0;
    int itemCollector_ = -1;
    unsigned phaseCounter_ = 0;
    int phase_ = PhaseOpening;
    std::unique_ptr<Painter> painters[4];
    std::unique_ptr<MagicItem> item;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<StatusBar> statusBar_;
    std::unique_ptr<Scoreboard> scoreboard_;
    std::unique_ptr<EffectList> effects_;
    std::unique_ptr<NameEntry> nameEntry_;
    std::unique_ptr<Sprite> countdown;
    std::unique_ptr<Sprite> go;
    std::unique_ptr<Sprite> itemBanner;
    std::unique_ptr<Sprite> portrait;
    bool quitRequested_ = false;
};

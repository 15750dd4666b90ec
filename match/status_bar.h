#pragma once
// The strip below the canvas: the round clock, when magic items fall due, and the round
// number, twenty clock segments and the mode on show.
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class NumberDisplay;
class StateReader;
class StateWriter;

class StatusBar {
public:
    explicit StatusBar(SceneContext* app);
    virtual ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    void reset();  // a new round's clock
    void setRound(int n) { round_ = n; }
    void tick();  // one frame of play
    bool itemDue() const { return itemDue_; }
    int itemsSpawned() const { return itemsSpawned_; }
    unsigned timeLeft() const { return timeLeft_; }
    int ticks() const { return ticks_; }
    int round() const { return round_; }
    void draw(Surface* target);

    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    SceneContext* app;
    std::unique_ptr<Sprite> segment;
    std::unique_ptr<Sprite> markerSegment;
    std::unique_ptr<Sprite> bar;
    std::unique_ptr<Sprite> modeLabel;
    std::unique_ptr<NumberDisplay> roundDigits;
    unsigned timeLeft_ = 0;
    bool itemDue_ = false;
    int ticks_ = 0;
    int previousTicks = 0;
    int itemsSpawned_ = 0;
    int round_ = 0;
};

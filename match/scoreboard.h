#pragma once
// The round tally: a parchment panel slides down over the canvas, reveals the coverage one
// value at a time, decides the round and credits the win with a growing trophy, or shows
// DRAW GAME; in ranking mode it counts the score up instead.
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class NumberDisplay;
class Painter;
class SoundEvents;
class StateReader;
class StateWriter;

enum TallyPhase {
    TallyHidden = 0,
    TallySlideIn = 1,
    TallyReveal = 2,
    TallyWinner = 3,
    TallyDraw = 4,
    TallyPause = 5,
    TallyScoreShown = 6,  // ranking mode
    TallyDone = 7,
};

// The round's winner from the four coverage values: 0..3 (a side by its first painter in
// team battle), or -1 for a drawn round. Ranking mode always gives 0.
int decideRoundWinner(const int coverage[4], bool battleMode, bool singleBattle);

class Scoreboard {
public:
    explicit Scoreboard(SceneContext* app);
    virtual ~Scoreboard();
    Scoreboard(const Scoreboard&) = delete;
    Scoreboard& operator=(const Scoreboard&) = delete;

    void setPainter(Painter* painter, int index) { painters[index] = painter; }
    // Where its sounds go (none: the game plays them at once).
    void setSoundEvents(SoundEvents* events) { soundEvents = events; }
    // The painters' coverage must already be counted.
    void start();
    void step();
    int phase() const { return phase_; }
    void setPhase(int p);
    int roundWinner() const { return roundWinner_; }
    int countUp() const { return countUp_; }
    unsigned phaseCounter() const { return phaseCounter_; }
    int x() const { return x_; }
    int y() const { return y_; }
    void draw(Surface* target);

    // Its phase, counters, the panel's place and what is on show (the painters' values are
    // theirs).
    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    void stepReveal(unsigned c);
    void endReveal();
    void drawRanking(Surface* target);
    void drawSingle(Surface* target);
    void drawTeam(Surface* target);
    // Draws `wins` trophies overlapping by half from (x, y); returns the place after them.
    int drawTrophies(int x, int y, int wins, Surface* target);
    int coverage(int i) const;

    SceneContext* app;
    SoundEvents* soundEvents = nullptr;
    int x_ = 0, y_ = 0;
    int countUp_ = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = TallyHidden;
    std::unique_ptr<NumberDisplay> bigDigits, hugeDigits, smallDigits;
    Painter* painters[4] = {nullptr, nullptr, nullptr, nullptr};
    bool shown[4] = {false, false, false, false};
    bool teamShown[2] = {false, false};
    int roundWinner_ = -1;
    std::unique_ptr<Sprite> playerLabels, smallPercent, largePercent, tinyPercent, drawBanner,
        decimalPoint, trophy, brushIcons, panel, title, teamBracket;
    // Where the round winner's new trophy goes, found while drawing the body.
    int nextTrophyX = 0, nextTrophyY = 0;
};

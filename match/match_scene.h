#pragma once
// One match, from the first countdown to the choice of the next scene: four painters on a
// shared canvas, round after round, driven through a phase machine one frame at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/random_source.h"
#include "gfx/sprite.h"
#include "scene/scene.h"
#include "match/frame_input.h"
#include "match/match_state.h"
#include "match/sound_events.h"

class Canvas;
class ReplayDesk;
class EffectList;
class SceneContext;
class MagicItem;
class NameEntry;
class Painter;
class Scoreboard;
class StatusBar;
class StateWriter;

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

    // One frame of local play: this frame's input from the keyboard and pads
    // (readLocalInput), the world moved by it, the picture drawn, the sounds played and the
    // match's outcome (the next scene, a ranking entry) handed to the game.
    void step() override;
    // The same frame with its input given (a replay's record instead of the keyboard).
    void step(const FrameInput& input);
    // One frame of the match and nothing else: everything that changes the game, from the
    // input alone. Nothing is drawn, nothing heard, the game is told nothing; what the frame
    // asked to be heard is in soundEvents() until the next frame.
    void simulate(const FrameInput& input);
    const SoundEvents& soundEvents() const { return sounds_; }
    // A frame of online play as its players see it: `simulate` with the picture drawn
    // between the frame's two halves, as local play draws it. Its sounds stay in
    // soundEvents() for the caller, who plays them; the game is told nothing else.
    void simulateShown(const FrameInput& input);
    // Online, once the end of the match is certain (every seat's input up to it known): the
    // game is told the winner and goes on to the scene that follows the match.
    void handOverEnd();

    // The match's own random numbers: a copy of the game's taken when the match is made, and
    // handed back to the game when it ends, so that one match after another draws the same
    // numbers as when they shared one generator. A match started from other numbers (a
    // replay's) hands nothing back.
    RandomSource& randomSource() { return random_; }
    void startRandomFrom(const RandomSource& source);

    // The whole state of the match after a frame (match/match_state.h): saved, restored
    // (false when the bytes are not a state of this match's making), hashed. The hash is
    // that of the bytes a save writes, without writing them.
    void saveState(MatchSnapshot& snapshot) const;
    bool restoreState(const MatchSnapshot& snapshot);
    uint64_t stateHash() const;
    void statePartHashes(uint64_t hashes[StatePartCount]) const;
    // How many frames of local play (step) this match has run, and the input of the last.
    uint32_t framesRun() const { return framesRun_; }
    const FrameInput& lastInput() const { return lastInput_; }
    // The picture of the match as it stands (the local frame draws it between the two
    // halves of its frame).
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
    // A frame is cut in two around its picture: the picture of frame N shows the world moved
    // and painted, before the clock, the effects and the tally step on at its end.
    void beginFrame(const FrameInput& input);
    void endFrame(const FrameInput& input);
    // What the game is told once a frame of local play has run.
    void finishLocalFrame(int phaseBefore, bool typingBefore);
    // Before the first frame: the replay being watched sets the match's start, else the
    // recording of this match begins. After the last one its replay is kept.
    void beginReplay(ReplayDesk& replays);
    void endReplay();
    void preAction(const FrameInput& input);
    void transition(const FrameInput& input);
    void playFrame(const FrameInput& input);
    void steerHumans(const FrameInput& input);
    void endPlayFrame(const FrameInput& input);
    void paintField();
    void saveParts(StateWriter& out, size_t partEnd[StatePartCount]) const;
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
    // How the match ended: the scene that follows and, in battle, the winner.
    int nextScene_ = 0;
    int winner_ = -1;
    bool enterRanking_ = false;  // a name was confirmed: it goes into the ranking table
    RandomSource random_;
    bool handBackRandom_ = true;
    bool askedForName_ = false;  // the ranking round's score entered the table
    // Whether the table takes this round's score: -1 ask it; 0 or 1 as a watched replay says.
    int tableTakesScore_ = -1;
    SoundEvents sounds_;
    uint32_t framesRun_ = 0;
    FrameInput lastInput_;
    mutable std::vector<uint8_t> scratch_;
};

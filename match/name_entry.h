#pragma once
// A small modal text box: a framed prompt, an input field and a blinking cursor. It takes
// its characters from the buffered key events and keeps the hotkeys off while open, so a
// P types a P instead of pausing.
#include <memory>

#include "base/game_string.h"
#include "gfx/sprite.h"

class BitmapFont;
class SceneContext;
class SoundEvents;
class StateReader;
class StateWriter;

class NameEntry {
public:
    explicit NameEntry(SceneContext* app);
    virtual ~NameEntry();
    NameEntry(const NameEntry&) = delete;
    NameEntry& operator=(const NameEntry&) = delete;

    void setTarget(Surface* surface);
    void setPrompt(const GameString& prompt) { prompt_ = prompt; }
    // Keeps the first maxLength characters of text.
    void setText(const GameString& text, int maxLength);
    void layout();  // centres the frame on the display; after setPrompt
    // Where the Return sound goes (none: the game plays it at once).
    void setSoundEvents(SoundEvents* events) { soundEvents = events; }

    // The box on its own: open() takes the keyboard (what was typed before it opened is
    // thrown away, the hot keys are off) and step() reads this frame's typing from it.
    void open();
    void step();
    // The same as data, for the match: start() opens the box and type() is one frame of
    // typing, the characters in order (capitals, digits, '-', '.', blank, 8 for Backspace,
    // 10 for Return). Nothing here reads the keyboard or touches the hot keys.
    void start();
    void type(const char* typed, int count);
    bool isDone() const { return state_ == StateDone; }
    bool isOpen() const { return state_ == StateTyping; }
    const GameString& text() const { return text_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int maxLength() const { return maxLength_; }
    // Where the cursor was last drawn.
    int cursorX() const { return cursor->getX(); }
    void draw();

    // Its state, the text typed and the cursor's blink.
    void save(StateWriter& out) const;
    void load(StateReader& in);

private:
    enum { StateIdle = 0, StateTyping = 1, StateDone = 2 };
    SceneContext* app;
    SoundEvents* soundEvents = nullptr;
    Surface* target = nullptr;
    std::unique_ptr<Sprite> cursor;
    std::unique_ptr<Sprite> inputLeft, inputMiddle, inputRight;
    std::unique_ptr<Sprite> frameLeft, frameMiddle, frameRight;
    std::unique_ptr<BitmapFont> font;
    int x_ = 0, y_ = 0;
    int maxLength_ = 10;
    GameString prompt_;
    GameString text_;
    int state_ = StateIdle;
};

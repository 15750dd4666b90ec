/*
 * Edits and draws a one-line text box that is idle, typing or done. Typing reaches the text
 * through type(): step() hands it the buffered keys, and a caller that used start() hands it
 * characters directly. Return makes the box done, and from then on step() and type() do nothing
 * until it is opened again. Drawing needs a surface from setTarget and a position from layout,
 * which depends on the prompt.
 */
#include "match/name_entry.h"

#include "scene/scene_context.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/state_io.h"
#include "gfx/wipes.h"
#include "input/input.h"
#include "match/sound_events.h"

namespace {
const int DoneSound = sounds::Confirm;
const char Backspace = 8;
const char LineFeed = 10;

// Lower-case letters are not converted; they are dropped like any other character outside this
// set.
bool accepted(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ' ';
}
}  // namespace

NameEntry::NameEntry(SceneContext* owner) : app(owner) {
    cursor = std::make_unique<Sprite>(bitmaps::NameCursor);
    cursor->setFrameDelay(8);
    inputLeft = std::make_unique<Sprite>(bitmaps::NameFieldLeft);
    inputMiddle = std::make_unique<Sprite>(bitmaps::NameFieldMiddle);
    inputRight = std::make_unique<Sprite>(bitmaps::NameFieldRight);
    frameLeft = std::make_unique<Sprite>(bitmaps::NameFrameLeft);
    frameMiddle = std::make_unique<Sprite>(bitmaps::NameFrameMiddle);
    frameRight = std::make_unique<Sprite>(bitmaps::NameFrameRight);
    for (Sprite* s : {inputLeft.get(), inputMiddle.get(), inputRight.get(), frameLeft.get(),
                      frameMiddle.get(), frameRight.get()})
        s->setTransparent(0);
    font = std::make_unique<BitmapFont>();
}

NameEntry::~NameEntry() = default;

void NameEntry::setTarget(Surface* surface) {
    target = surface;
    font->setTarget(surface);
}

void NameEntry::setText(const GameString& text, int maxLength) {
    maxLength_ = maxLength;
    // The second argument of substring is the last index kept, not a length: a limit of 10 keeps 0
    // to 9. A limit of 0 is handled apart because 0 - 1 would wrap to a huge unsigned index.
    text_ = maxLength > 0 ? text.substring(0, static_cast<unsigned>(maxLength - 1)) : GameString();
}

void NameEntry::layout() {
    const int p = static_cast<int>(prompt_.length());
    // The frame has one middle piece per prompt character. With 10 characters, 16-pixel middles
    // and 20-pixel ends it is 200 wide, so on a 640-pixel display x_ is 220.
    x_ = (app->display().getDisplayWidth() -
          (p * frameMiddle->getWidth() + frameRight->getWidth() + frameLeft->getWidth())) /
         2;
    y_ = (app->display().getDisplayHeight() - frameLeft->getHeight()) / 2;
}

void NameEntry::open() {
    start();
    app->input().flushTypedChars();
    app->setHotkeysEnabled(false);
}

void NameEntry::step() {
    if (state_ != StateTyping) return;
    GameString typed;
    app->input().readTypedChars(typed);
    type(typed.text(), static_cast<int>(typed.length()));
    // Reached only in the call where Return ends the typing, because step() returns at once in
    // other states.
    if (state_ == StateDone) app->setHotkeysEnabled(true);
}

void NameEntry::start() { state_ = StateTyping; }

void NameEntry::type(const char* c, int count) {
    if (state_ != StateTyping) return;
    // Once per call, not per character, so the cursor keeps blinking in frames with nothing typed.
    cursor->animate();
    for (int i = 0; i < count; ++i) {
        if (c[i] == LineFeed) {
            emitSound(soundEvents, app, DoneSound);
            state_ = StateDone;
            return;  // whatever followed Return this frame is not the name's
        }
        if (c[i] == Backspace) {
            const unsigned n = text_.length();
            // A single character is its own case because n - 2 would wrap below zero. With n = 4,
            // indexes 0 to 2 stay; an empty text is left alone.
            if (n == 1)
                text_ = GameString();
            else if (n > 1)
                text_ = text_.substring(0, n - 2);
            continue;
        }
        if (static_cast<int>(text_.length()) < maxLength_ && accepted(c[i])) text_.append(c[i]);
    }
}

void NameEntry::draw() {
    if (target == nullptr) return;
    bandWipe(target, 100);
    // The wipe above is called in every state; only the box depends on typing.
    if (state_ != StateTyping) return;
    const int p = static_cast<int>(prompt_.length());
    int x = x_;
    frameLeft->drawAt(x, y_, target);
    x += frameLeft->getWidth();
    for (int i = 0; i < p; ++i, x += frameMiddle->getWidth()) frameMiddle->drawAt(x, y_, target);
    frameRight->drawAt(x, y_, target);

    const int left = x_ + frameLeft->getWidth();
    x = left;
    inputLeft->drawAt(x, y_ + 37, target);
    x += inputLeft->getWidth();
    // One piece more than the limit: 11 for a limit of 10.
    for (int i = 0; i < maxLength_ + 1; ++i, x += inputMiddle->getWidth())
        inputMiddle->drawAt(x, y_ + 37, target);
    inputRight->drawAt(x, y_ + 37, target);

    font->drawText(left, y_ + 14, prompt_.text());
    const int end = font->drawText(left + inputLeft->getWidth(), y_ + 41, text_.text());
    cursor->setPosition(end, y_ + 41);
    cursor->draw(target);
}

void NameEntry::save(StateWriter& out) const {
    out.put(state_);
    cursor->saveAnimation(out);
    // The length is capped at 255 to fit its byte, which also lets load() hold the text and its
    // closing zero in 256 bytes.
    const uint8_t n = static_cast<uint8_t>(text_.length() < 255 ? text_.length() : 255);
    out.put(n);
    out.bytes(text_.text(), n);
}

// Reads in the order save() wrote. The prompt, the limit and the position are not in the data and
// stay as they are.
void NameEntry::load(StateReader& in) {
    in.get(state_);
    cursor->loadAnimation(in);
    const uint8_t n = in.get<uint8_t>();
    char typed[256];
    in.bytes(typed, n);
    typed[n] = 0;
    text_ = GameString(typed);
}

// The input queries, fed the events a backend reports, frame by frame as the loop runs
// them: events, then the scene's reads, then the frame's end.
#include "input/input.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"

namespace k = platform::key;
using platform::EventKind;

namespace {

// `typed` is the character the player's layout prints for the key, with 0 for none. Focus events
// are built here too, with a code of 0.
platform::Event key(EventKind kind, int code, char typed = 0) {
    platform::Event e;
    e.kind = kind;
    e.key = code;
    e.typed = typed;
    return e;
}

// `control` names an axis or a button, and `value` matters for axis events only.
platform::Event pad(EventKind kind, int id, int control = 0, int value = 0) {
    platform::Event e;
    e.kind = kind;
    e.pad = id;
    e.control = control;
    e.value = value;
    return e;
}

// The helpers only feed events. Nothing they send shows in the queries until pollInput runs, and
// endInputFrame then closes the frame, so each test decides which events share a frame.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on input that never started.
        // Pad 7 is plugged in here because stickAt and button send their events under that id.
        ASSERT_TRUE(input.initInput(machine));
        input.feedInput(pad(EventKind::PadAdded, 7));
    }
    // This also runs after tests that have already shut the input down, so shutdownInput has to
    // accept a second call.
    void TearDown() override { input.shutdownInput(); }

    void hold(int code) { input.feedInput(key(EventKind::KeyDown, code)); }
    void letGo(int code) { input.feedInput(key(EventKind::KeyUp, code)); }
    // Both events land in the same frame, so the key is already up when pollInput runs and only a
    // latch can show it was pressed.
    void tap(int code) {
        hold(code);
        letGo(code);
    }
    void type(int code, char layout = 0) {
        input.feedInput(key(EventKind::KeyDown, code, layout));
        letGo(code);
    }
    // Each axis is an event of its own. 0 is left or up, 65535 is right or down, and 32767 is the
    // centre.
    void stickAt(uint32_t x, uint32_t y) {
        input.feedInput(pad(EventKind::PadAxis, 7, platform::PadAxisX, static_cast<int>(x)));
        input.feedInput(pad(EventKind::PadAxis, 7, platform::PadAxisY, static_cast<int>(y)));
    }
    void button(int control, bool down) {
        input.feedInput(pad(down ? EventKind::PadButtonDown : EventKind::PadButtonUp, 7, control));
    }
    // One frame of a scene that reads input, and of one that does not.
    void frame() {
        input.pollInput();
        input.endInputFrame();
    }
    void frameWithoutReading() { input.endInputFrame(); }

    // Declared before `input` so that it is destroyed after it, since `input` was started on this
    // platform.
    platform::HeadlessPlatform machine;
    Input input;
};

TEST_F(InputTest, HeldKeyIsPressedOnlyInItsFirstFrame) {
    // One KeyDown event for all four frames: the key counts as down until a KeyUp arrives.
    hold(k::Space);
    bool pressed[4], down[4];
    for (int f = 0; f < 4; ++f) {
        input.pollInput();
        pressed[f] = input.isKeyPressed(k::Space);
        // isKeyDown answers 0x80 for a held key and 0 otherwise, not 1.
        down[f] = input.isKeyDown(k::Space) == 0x80;
        input.endInputFrame();
    }
    EXPECT_TRUE(pressed[0]);
    EXPECT_FALSE(pressed[1] || pressed[2] || pressed[3]);
    EXPECT_TRUE(down[0] && down[1] && down[2] && down[3]);
    letGo(k::Space);
    // A polled frame with the key up has to come between the two holds, or the second would not
    // count as a new press.
    frame();
    EXPECT_EQ(input.isKeyDown(k::Space), 0);
    hold(k::Space);
    frame();
    // Read after the frame's end without another poll: the answer still describes the frame polled
    // last.
    EXPECT_TRUE(input.isKeyPressed(k::Space));
}

// A tap shorter than a frame reads as down in the next frame and in no later one; a tap
// made while no scene reads (a wipe, a countdown, a tally) is gone when reading resumes.
TEST_F(InputTest, ShortTapsReachOnlyTheNextFrame) {
    struct Case {
        const char* name;
        int quietFrames;  // frames that end without a read between the tap and the read
        bool seen;
    } cases[] = {{"read in the next frame", 0, true},
                 {"one frame without a read", 1, false},
                 {"many", 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An idle frame between cases, so Escape is known to be up before the next tap.
        frame();
        tap(k::Escape);
        for (int i = 0; i < c.quietFrames; ++i) frameWithoutReading();
        input.pollInput();
        EXPECT_EQ(input.isKeyPressed(k::Escape), c.seen);
        EXPECT_EQ(input.isKeyDown(k::Escape) != 0, c.seen);
        input.endInputFrame();
        // The second poll shows that reading a tap uses it up.
        input.pollInput();
        EXPECT_FALSE(input.isKeyDown(k::Escape)) << "and never again";
        input.endInputFrame();
    }
}

TEST_F(InputTest, AKeyHeldThroughFramesWithoutReadsStillReadsHeld) {
    hold(k::Z);
    // Ending a frame drops latched taps but not the state of a key still held, so fifty frames
    // without a poll change nothing for Z.
    for (int i = 0; i < 50; ++i) frameWithoutReading();
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(k::Z), 0x80);
}

TEST_F(InputTest, OutOfRangeKeyCodesReadUp) {
    // 255 is the highest valid code. Holding it shows that 256 and -1 read as up because they are
    // out of range, not because nothing is pressed.
    hold(255);
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(-1), 0);
    EXPECT_EQ(input.isKeyDown(256), 0);
    EXPECT_FALSE(input.isKeyPressed(256));
    EXPECT_EQ(input.isKeyDown(255), 0x80);
}

TEST_F(InputTest, ArrowHorizontal) {
    // Directions count 32 steps to a full turn, starting at the right: 0 is right, 16 is left, and
    // -1 is none. Both arrows together cancel out to -1.
    struct Case {
        bool left, right;
        int expected;
    } cases[] = {{false, false, -1}, {true, false, 16}, {false, true, 0}, {true, true, -1}};
    for (const Case& c : cases) {
        // Each case sets both keys outright, so nothing carries over: going from left to right,
        // Left is released before Right is pressed.
        c.left ? hold(k::Left) : letGo(k::Left);
        c.right ? hold(k::Right) : letGo(k::Right);
        // A whole frame passes before the read, so the answer comes from the held state and not
        // from the press itself.
        frame();
        input.pollInput();
        EXPECT_EQ(input.arrowHorizontal(), c.expected) << "left " << c.left << " right " << c.right;
        input.endInputFrame();
    }
}

// Every pad runs 0..65535: the thresholds are 6553 and 58982 on both axes, compared strictly.
TEST_F(InputTest, StickDirectionsAndThresholds) {
    // The limits lie about a tenth of the range in from each end. The comparison is strict, so a
    // stick at exactly 58982 is still centred and 58983 is right.
    const uint32_t lo = 6553, hi = 58982, mid = 32767;
    struct Case {
        // Each eighth of a turn adds 4: right is 0, up 8, left 16 and down 24, with diagonals
        // between, so right and up is 4. joyHorizontal ignores y, which is why the same corner
        // gives 0 there and straight up gives -1.
        uint32_t x, y;
        int direction, horizontal;
    } cases[] = {
        {mid, mid, -1, -1},       {hi + 1, mid, 0, 0},      {lo - 1, mid, 16, 16},
        {mid, lo - 1, 8, -1},     {mid, hi + 1, 24, -1},    {hi + 1, lo - 1, 4, 0},
        {lo - 1, lo - 1, 12, 16}, {lo - 1, hi + 1, 20, 16}, {hi + 1, hi + 1, 28, 0},
        {hi, mid, -1, -1},        {lo, mid, -1, -1},        {mid, lo, -1, -1},
        {mid, hi, -1, -1},        {hi, hi, -1, -1},         {0, 0, 12, 16},
        {65535, 65535, 28, 0},
    };
    for (const Case& c : cases) {
        stickAt(c.x, c.y);
        input.pollInput();
        // Index 1 is the frame just polled and index 0 the one before it.
        EXPECT_EQ(input.joyDirection(1), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(input.joyHorizontal(1), c.horizontal) << c.x << "," << c.y;
        input.endInputFrame();
    }
}

TEST_F(InputTest, DirectionEnteredOnlyWhenItChanges) {
    stickAt(32767, 0);  // up
    // This frame takes in the move to up. At the next poll both the current and the previous
    // direction are 8, so nothing has been entered.
    frame();
    input.pollInput();
    EXPECT_FALSE(input.isJoyDirectionEntered(8));
    EXPECT_EQ(input.joyDirection(0), 8);
    input.endInputFrame();
    stickAt(32767, 32767);
    // The centred stick must be polled once, or the previous direction would still be 8 and the
    // second push up would not count as a change.
    frame();
    stickAt(32767, 0);
    input.pollInput();
    EXPECT_TRUE(input.isJoyDirectionEntered(8));
    input.endInputFrame();
    // A diagonal is not up: a menu asking for 8 does not move.
    stickAt(65535, 0);
    input.pollInput();
    EXPECT_FALSE(input.isJoyDirectionEntered(8));
    EXPECT_TRUE(input.isJoyDirectionEntered(4));
    // The previous frame was straight up, which has no horizontal part, so joyHorizontal(0) is -1
    // while the current direction is 4.
    EXPECT_EQ(input.joyDirection(0), 8);
    EXPECT_EQ(input.joyHorizontal(0), -1);
}

// The d-pad is the stick pushed all the way, and wins over it; a short press counts once.
TEST_F(InputTest, DpadWinsOverTheStick) {
    stickAt(65535, 32767);  // right
    // The stick stays fully right while the d-pad says left: 16 means the d-pad decided, 0 would
    // mean the stick did.
    button(platform::PadLeft, true);
    input.pollInput();
    EXPECT_EQ(input.joyHorizontal(1), 16);
    input.endInputFrame();
    button(platform::PadLeft, false);
    input.pollInput();
    EXPECT_EQ(input.joyHorizontal(1), 0) << "let go, the stick steers again";
    input.endInputFrame();
    stickAt(32767, 32767);
    // Polls the centred stick, so that the previous direction is -1 and the d-pad's 24 counts as
    // entered.
    frame();
    button(platform::PadDown, true);
    button(platform::PadDown, false);
    input.pollInput();
    EXPECT_TRUE(input.isJoyDirectionEntered(24)) << "a press shorter than a frame";
    input.endInputFrame();
    input.pollInput();
    // The short press was spent by the last frame, and with the stick centred nothing gives a
    // direction any more.
    EXPECT_EQ(input.joyDirection(1), -1);
}

TEST_F(InputTest, ButtonsPressOnTheirFirstFrame) {
    button(platform::PadA, true);
    button(platform::PadX, true);
    input.pollInput();
    // The answers are stored while the frame is open and compared afterwards. PadA is index 0 and
    // PadX index 2; an index of -1 gives false.
    bool first[] = {input.isJoyButtonPressed(0), input.isJoyButtonPressed(1),
                    input.isJoyButtonPressed(2), input.isJoyButtonPressed(3),
                    input.isJoyButtonPressed(4), input.isJoyButtonPressed(-1)};
    bool expected[] = {true, false, true, false, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(first[i], expected[i]) << "button index " << i;
    input.endInputFrame();
    // Both buttons are still held here, but their first frame is over.
    input.pollInput();
    EXPECT_FALSE(input.isJoyButtonPressed(0));
    EXPECT_FALSE(input.isJoyButtonPressed(2));
}

// Buttons follow the keys' rule: a press during frames that read nothing is gone after.
TEST_F(InputTest, ShortButtonPressesReachOnlyTheNextFrame) {
    frame();
    button(platform::PadB, true);
    button(platform::PadB, false);
    input.pollInput();
    EXPECT_TRUE(input.isConfirmPressed());
    input.endInputFrame();
    button(platform::PadA, true);
    button(platform::PadA, false);
    // The frame ends without a poll, so the latched press of A is dropped before anything could
    // read it.
    frameWithoutReading();
    input.pollInput();
    EXPECT_FALSE(input.isConfirmPressed());
}

TEST_F(InputTest, ConfirmAnswersKeysAndFirstTwoButtons) {
    // A key of 0 means no key, while no button is marked by -1, which leaves 0 free to be a
    // control.
    struct Case {
        int key;
        int control;  // -1: none
        bool expected;
    } cases[] = {
        {k::Return, -1, true},         {k::NumpadEnter, -1, true}, {k::Space, -1, true},
        {k::Escape, -1, false},        {0, platform::PadA, true},  {0, platform::PadB, true},
        {0, platform::PadX, false},    {0, platform::PadY, false}, {0, platform::PadStart, false},
        {0, platform::PadBack, false},
    };
    for (const Case& c : cases) {
        if (c.key) hold(c.key);
        if (c.control >= 0) button(c.control, true);
        input.pollInput();
        EXPECT_EQ(input.isConfirmPressed(), c.expected)
            << "key " << c.key << " control " << c.control;
        input.endInputFrame();
        // Releasing the input and running a whole frame makes the next case's press a fresh one; a
        // key still held would not count as pressed again.
        if (c.key) letGo(c.key);
        if (c.control >= 0) button(c.control, false);
        frame();
    }
}

TEST_F(InputTest, AnUnpluggedPadIsNoJoystick) {
    // The stick in the top-left corner would give 12 and 16, so the -1 read later can only come
    // from the pad being removed.
    stickAt(0, 0);
    button(platform::PadA, true);
    frame();
    input.feedInput(pad(EventKind::PadRemoved, 7));
    input.pollInput();
    EXPECT_EQ(input.joyDirection(1), -1);
    EXPECT_EQ(input.joyHorizontal(1), -1);
    EXPECT_FALSE(input.isJoyButtonPressed(0));
    input.endInputFrame();
    // Plugged in again it is the same player's, centred, nothing held.
    input.feedInput(pad(EventKind::PadAdded, 9));
    // The pad returns under id 9 instead of 7, and the queries take no id, so the scene's reads
    // work as before.
    input.pollInput();
    EXPECT_EQ(input.joyDirection(1), -1);
    EXPECT_FALSE(input.isJoyButtonPressed(0));
    // It arrives after this frame's poll and stays down, so the press shows in the next frame.
    input.feedInput(pad(EventKind::PadButtonDown, 9, platform::PadA));
    input.endInputFrame();
    input.pollInput();
    EXPECT_TRUE(input.isJoyButtonPressed(0));
}

// Released (paused) nothing is latched or buffered, though the keys held are followed;
// lost (the focus went) every key and button is let go.
TEST_F(InputTest, ReleasedAndLostInput) {
    hold(k::Z);
    // Z is polled as held before the keyboard is released, so its later return is that of a known
    // key.
    frame();
    input.unacquireKeyboard();
    tap(k::Down);
    type(k::A);
    // X goes down while the keyboard is released and is not let go. The held state is still
    // followed, so it reads down once the keyboard is taken again.
    hold(k::X);
    button(platform::PadA, true);
    button(platform::PadA, false);
    // This one call finds the keyboard released, reads everything as up and takes it again. The
    // true state of the keys shows only from the next poll.
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(k::Z), 0) << "a released keyboard reads all up";
    EXPECT_TRUE(input.isKeyboardAcquired()) << "and is taken again by the read";
    input.endInputFrame();
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(k::Z), 0x80);
    EXPECT_EQ(input.isKeyDown(k::X), 0x80);
    EXPECT_FALSE(input.isKeyDown(k::Down)) << "a tap while released is not latched";
    EXPECT_FALSE(input.isJoyButtonPressed(0));
    GameString typed;
    input.readTypedChars(typed);
    EXPECT_STREQ(typed.text(), "") << "nor buffered";
    input.endInputFrame();

    button(platform::PadB, true);
    // The stick is fully left and B is down when the focus goes, so the -1 and false further down
    // show that both were reset.
    stickAt(0, 32767);
    input.feedInput(key(EventKind::FocusLost, 0));
    EXPECT_FALSE(input.isKeyboardAcquired());
    input.pollInput();
    EXPECT_TRUE(input.isKeyboardAcquired());
    EXPECT_EQ(input.isKeyDown(k::Z), 0);
    input.endInputFrame();
    // The first poll after a loss reads all up in any case, as after a release. Only the second
    // tells the two apart: after a release Z came back as 0x80, here it stays 0.
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(k::Z), 0) << "held keys were let go with the focus";
    EXPECT_EQ(input.isKeyDown(k::X), 0);
    EXPECT_EQ(input.joyHorizontal(1), -1) << "the stick is centred";
    EXPECT_EQ(input.joyDirection(1), -1);
    EXPECT_FALSE(input.isJoyButtonPressed(1));
}

TEST_F(InputTest, TypingStopsAtTenCharactersAFrame) {
    const int word[] = {k::A, k::B, k::C, k::D, k::E, k::F, k::G, k::H, k::I, k::J, k::K};
    // Eleven presses, each followed by its release, one more than a single read hands out. No
    // layout character is sent, so the key's place decides the letter.
    for (int code : word) type(code);
    GameString text;
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "ABCDEFGHIJ");
    // No frame ends between the two reads: the first takes every waiting event, even those beyond
    // the ten characters it returns.
    GameString next;
    input.readTypedChars(next);
    EXPECT_STREQ(next.text(), "") << "the eleventh press went with the frame's events";
}

TEST_F(InputTest, TypingSkipsReleasesAndKeysThatTypeNothing) {
    // Escape and F1 leave no gap in the text, and each release adds nothing, or the 7 and the
    // point would appear twice.
    type(k::Escape);
    type(k::Digit7);
    type(k::F1);
    type(k::Period);
    GameString text;
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "7.");
}

TEST_F(InputTest, TypingFollowsThePlayersLayout) {
    // An AZERTY keyboard: A and Q swap places, M sits right of L, the digit row prints
    // symbols, the keypad and Backspace have no printable character.
    type(k::Q, 'a');
    type(k::Semicolon, 'm');
    // A comma types nothing, and the key does not fall back to its place, which would add a second
    // M.
    type(k::M, ',');
    type(k::Digit1, '&');
    // The hyphen can be typed, so it wins over the key's digit 6, whereas '&' above cannot and
    // gives way to 1.
    type(k::Digit6, '-');
    type(k::Numpad2);
    type(k::Backspace);
    GameString text;
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "AM1-2\b");
}

TEST_F(InputTest, TypingOnLostInputReacquiresAndGivesNothing) {
    type(k::Q);
    input.feedInput(key(EventKind::FocusLost, 0));
    GameString text;
    // This read finds the keyboard lost, takes it again and returns nothing, so only keys typed
    // after it can reach the next read.
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
    EXPECT_TRUE(input.isKeyboardAcquired());
    type(k::W);
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "W") << "what was typed before the focus went is gone";
}

TEST_F(InputTest, FlushThrowsAwayWhatWasTyped) {
    // Forty is well beyond the ten characters one read returns, so the flush has to clear
    // everything waiting and not just one read's worth.
    for (int i = 0; i < 40; ++i) type(k::M);
    input.flushTypedChars();
    GameString text;
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
}

TEST_F(InputTest, WithoutAKeyboardEverythingReadsUp) {
    // Shut down before any key event is fed, so these events reach an input without a keyboard and
    // every query has to answer as if nothing happened.
    input.shutdownInput();
    hold(k::Return);
    type(k::A);
    input.pollInput();
    EXPECT_EQ(input.isKeyDown(k::Return), 0);
    EXPECT_FALSE(input.isKeyPressed(k::Return));
    EXPECT_EQ(input.arrowHorizontal(), -1);
    GameString text;
    input.readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
}

TEST(InputStart, KeyboardThatCannotOpenFailsStartUp) {
    // The headless platform is told to fail at its input step, which initInput has to pass on as
    // false.
    platform::HeadlessOptions options;
    options.fail = platform::FailStep::Input;
    platform::HeadlessPlatform machine(options);
    Input input;
    EXPECT_FALSE(input.initInput(machine));
    // Shutting down has to work even when start-up failed.
    input.shutdownInput();
}

TEST(InputStart, NoPadMeansNoStick) {
    platform::HeadlessPlatform machine;
    Input input;
    ASSERT_TRUE(input.initInput(machine));
    // Pad events about a pad never plugged in tell nothing.
    input.feedInput(pad(EventKind::PadAxis, 3, platform::PadAxisX, 0));
    input.feedInput(pad(EventKind::PadButtonDown, 3, platform::PadA));
    input.feedInput(key(EventKind::KeyDown, k::Space));
    input.pollInput();
    EXPECT_EQ(input.joyDirection(1), -1);
    EXPECT_EQ(input.joyHorizontal(1), -1);
    EXPECT_FALSE(input.isJoyDirectionEntered(12));
    EXPECT_FALSE(input.isJoyButtonPressed(0));
    EXPECT_TRUE(input.isConfirmPressed()) << "the keys still confirm";
    input.shutdownInput();
}

// Every one of the 256 codes against the typing table row by row: a code that types
// where the table has nothing shows up as well as a row that types the wrong thing.
TEST(ScanCodeToChar, EveryCodeFollowsTheTypingTable) {
    // Starts as all zeros, and 0 means the code types nothing, so only the exceptions are filled
    // in below.
    char expected[256] = {};
    const char* digits = "123456789";
    // The digit row starts at code 2 with '1', so '9' is code 10, and '0' follows at 11 instead of
    // coming first.
    for (int i = 0; i < 9; ++i) expected[2 + i] = digits[i];
    // Keypad codes rise from the top row down, 7-8-9 first, so the list is put in digit order to
    // share `digits` with the row above.
    const int keypadDigits[9] = {79, 80, 81, 75, 76, 77, 71, 72, 73};  // "1" .. "9"
    for (int i = 0; i < 9; ++i) expected[keypadDigits[i]] = digits[i];
    expected[11] = expected[82] = '0';
    expected[12] = expected[74] = '-';
    // Backspace and the Left arrow both type 8, the backspace character.
    expected[14] = expected[203] = 8;
    for (int i = 0; i < 10; ++i) expected[16 + i] = "QWERTYUIOP"[i];
    // Return and the keypad's Enter both type 10, a line feed.
    expected[28] = expected[156] = 10;
    // Each letter row is a run of consecutive codes: 30 is A and 38 is L.
    for (int i = 0; i < 9; ++i) expected[30 + i] = "ASDFGHJKL"[i];
    for (int i = 0; i < 7; ++i) expected[44 + i] = "ZXCVBNM"[i];
    expected[52] = expected[83] = '.';
    expected[57] = ' ';
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(scanCodeToChar(code), expected[code]) << "code " << code;
}

TEST(ScanCodeToChar, Table) {
    // This table goes through the named key constants instead of raw codes, so it also ties those
    // names to their characters. Codes outside 0 to 255, such as -1 and 1000, type nothing.
    struct Case {
        int code;
        char expected;
    } cases[] = {
        {k::Digit1, '1'},  {k::Digit9, '9'},
        {k::Digit0, '0'},  {k::Numpad1, '1'},
        {k::Numpad3, '3'}, {k::Numpad4, '4'},
        {k::Numpad6, '6'}, {k::Numpad7, '7'},
        {k::Numpad9, '9'}, {k::Numpad0, '0'},
        {k::Minus, '-'},   {k::Subtract, '-'},
        {k::Backspace, 8}, {k::Left, 8},
        {k::Q, 'Q'},       {k::P, 'P'},
        {k::A, 'A'},       {k::L, 'L'},
        {k::Z, 'Z'},       {k::M, 'M'},
        {k::Return, 10},   {k::NumpadEnter, 10},
        {k::Period, '.'},  {k::Decimal, '.'},
        {k::Space, ' '},   {k::Escape, 0},
        {k::Equals, 0},    {k::Tab, 0},
        {k::Comma, 0},     {k::Right, 0},
        {k::Numpad5, '5'}, {k::Numpad8, '8'},
        {k::Numpad2, '2'}, {0, 0},
        {255, 0},          {-1, 0},
        {1000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scanCodeToChar(c.code), c.expected) << "code " << c.code;
}

// What a key types under a layout: letters, digits, '-', '.' and blanks as printed (letters
// in capitals); the digit row falls back to its digits; anything else types nothing;
// without a layout the place decides.
TEST(TypedCharOf, Table) {
    // A layout of 0 means that no character came with the key. The fallback to the key's own digit
    // is for the digit row alone: Digit0 with '@' gives '0', but Minus with ')' gives nothing, not
    // '-'.
    struct Case {
        int code;
        char layout, expected;
    } cases[] = {
        {k::Q, 'a', 'A'},      {k::A, 'q', 'Q'},         {k::Z, 'w', 'W'},
        {k::Y, 'z', 'Z'},      {k::Semicolon, 'm', 'M'}, {k::M, ',', 0},
        {k::Digit1, '&', '1'}, {k::Digit0, '@', '0'},    {k::Digit6, '-', '-'},
        {k::Slash, '-', '-'},  {k::Comma, '.', '.'},     {k::Space, ' ', ' '},
        {k::Digit5, '5', '5'}, {k::Equals, '=', 0},      {k::Minus, ')', 0},
        {k::Q, 'Q', 'Q'},      {k::Q, 0, 'Q'},           {k::Numpad7, 0, '7'},
        {k::Return, 0, 10},    {k::Left, 0, 8},          {k::Escape, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedCharOf(c.code, c.layout), c.expected)
            << "code " << c.code << " layout " << c.layout;
}

}  // namespace

// The input queries over a fake keyboard and joystick.
#include "input/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"

namespace k = platform::key;

namespace {

class FakeKeyboard : public platform::Keyboard {
  public:
    bool opens = true;
    bool acquired = false;
    int acquires = 0;
    // What the next reads answer with instead of Ok (once each).
    std::deque<platform::ReadResult> stateFaults, eventFaults;
    uint8_t keys[256] = {};
    std::deque<platform::KeyEvent> events;

    bool open() override { return opens; }
    void close() override { acquired = false; }
    void acquire() override {
        ++acquires;
        acquired = true;
    }
    void unacquire() override { acquired = false; }
    platform::ReadResult readState(uint8_t (&out)[256]) override {
        if (platform::ReadResult r = fault(stateFaults); r != platform::ReadResult::Ok) {
            std::memset(out, 0xAA, sizeof out);  // whatever a failed read leaves behind
            return r;
        }
        std::memcpy(out, keys, sizeof keys);
        return platform::ReadResult::Ok;
    }
    platform::ReadResult pendingEvents(size_t& count) override {
        if (platform::ReadResult r = fault(eventFaults); r != platform::ReadResult::Ok) return r;
        count = events.size();
        return platform::ReadResult::Ok;
    }
    platform::ReadResult readEvents(platform::KeyEvent* out, size_t& count) override {
        size_t n = 0;
        while (n < count && !events.empty()) {
            out[n++] = events.front();
            events.pop_front();
        }
        count = n;
        return platform::ReadResult::Ok;
    }

    void type(int code) {
        events.push_back({static_cast<uint8_t>(code), 0x80});
        events.push_back({static_cast<uint8_t>(code), 0x00});
    }

  private:
    static platform::ReadResult fault(std::deque<platform::ReadResult>& faults) {
        if (faults.empty()) return platform::ReadResult::Ok;
        platform::ReadResult r = faults.front();
        faults.pop_front();
        return r;
    }
};

class FakeJoystick : public platform::Joystick {
  public:
    unsigned count = 1;
    bool answers = true;
    platform::JoystickCaps caps{0, 1000, 0, 1000, 4};
    platform::JoystickPosition position{500, 500, 0, 0};

    unsigned deviceCount() override { return count; }
    bool readPositionEx(unsigned number, platform::JoystickPosition& out) override {
        return readPosition(number, out);
    }
    bool capabilities(unsigned number, platform::JoystickCaps& out) override {
        if (number >= count) return false;
        out = caps;
        return true;
    }
    bool readPosition(unsigned number, platform::JoystickPosition& out) override {
        if (number >= count || !answers) return false;
        out = position;
        return true;
    }
};

// The headless machine with our keyboard and joystick in place of its own.
class FakePlatform : public platform::Platform {
  public:
    FakeKeyboard keys;
    FakeJoystick stick;
    platform::Clock& clock() override { return rest.clock(); }
    platform::Window& window() override { return rest.window(); }
    platform::Keyboard& keyboard() override { return keys; }
    platform::Joystick& joystick() override { return stick; }
    platform::SoundDevice& sound() override { return rest.sound(); }
    platform::Sequencer& sequencer() override { return rest.sequencer(); }
    bool acquireSingleInstance() override { return true; }

  private:
    platform::HeadlessPlatform rest;
};

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(initInput(machine)); }
    void TearDown() override { shutdownInput(); }

    void hold(int code) { machine.keys.keys[code] = 0x80; }
    void letGo(int code) { machine.keys.keys[code] = 0; }
    void stickAt(uint32_t x, uint32_t y, uint32_t buttons = 0) {
        machine.stick.position = {x, y, 0, buttons};
    }

    FakePlatform machine;
};

TEST_F(InputTest, HeldKeyIsPressedOnlyInItsFirstFrame) {
    hold(k::Space);
    bool pressed[4], down[4];
    for (int frame = 0; frame < 4; ++frame) {
        pollInput();
        pressed[frame] = isKeyPressed(k::Space);
        down[frame] = isKeyDown(k::Space) == 0x80;
    }
    EXPECT_TRUE(pressed[0]);
    EXPECT_FALSE(pressed[1] || pressed[2] || pressed[3]);
    EXPECT_TRUE(down[0] && down[1] && down[2] && down[3]);
    letGo(k::Space);
    pollInput();
    EXPECT_EQ(isKeyDown(k::Space), 0);
    hold(k::Space);
    pollInput();
    EXPECT_TRUE(isKeyPressed(k::Space));
}

TEST_F(InputTest, OutOfRangeKeyCodesReadUp) {
    hold(255);
    pollInput();
    EXPECT_EQ(isKeyDown(-1), 0);
    EXPECT_EQ(isKeyDown(256), 0);
    EXPECT_FALSE(isKeyPressed(256));
    EXPECT_EQ(isKeyDown(255), 0x80);
}

TEST_F(InputTest, ArrowHorizontal) {
    struct Case {
        bool left, right;
        int expected;
    } cases[] = {{false, false, -1}, {true, false, 16}, {false, true, 0}, {true, true, -1}};
    for (const Case& c : cases) {
        c.left ? hold(k::Left) : letGo(k::Left);
        c.right ? hold(k::Right) : letGo(k::Right);
        pollInput();
        EXPECT_EQ(arrowHorizontal(), c.expected) << "left " << c.left << " right " << c.right;
    }
}

// Caps 0..1000: the thresholds are 100 and 900 on both axes, compared strictly.
TEST_F(InputTest, StickDirectionsAndThresholds) {
    struct Case {
        uint32_t x, y;
        int direction, horizontal;
    } cases[] = {
        {500, 500, -1, -1}, {901, 500, 0, 0},   {99, 500, 16, 16},  {500, 99, 8, -1},
        {500, 901, 24, -1}, {901, 99, 4, 0},    {99, 99, 12, 16},   {99, 901, 20, 16},
        {901, 901, 28, 0},  {900, 500, -1, -1}, {100, 500, -1, -1}, {500, 100, -1, -1},
        {500, 900, -1, -1}, {900, 900, -1, -1}, {0, 0, 12, 16},
    };
    for (const Case& c : cases) {
        stickAt(c.x, c.y);
        pollInput();
        EXPECT_EQ(joyDirection(1), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(joyHorizontal(1), c.horizontal) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, DirectionEnteredOnlyWhenItChanges) {
    stickAt(500, 99);  // up
    pollInput();
    EXPECT_TRUE(isJoyDirectionEntered(8));
    pollInput();
    EXPECT_FALSE(isJoyDirectionEntered(8));
    EXPECT_EQ(joyDirection(0), 8);
    // A diagonal is not up: a menu asking for 8 does not move.
    stickAt(901, 99);
    pollInput();
    EXPECT_FALSE(isJoyDirectionEntered(8));
    EXPECT_TRUE(isJoyDirectionEntered(4));
    EXPECT_EQ(joyDirection(0), 8);
    EXPECT_EQ(joyHorizontal(0), -1);
}

TEST_F(InputTest, ButtonsPressOnTheirFirstFrame) {
    stickAt(500, 500, 0b0101);
    pollInput();
    bool first[] = {isJoyButtonPressed(0), isJoyButtonPressed(1), isJoyButtonPressed(2),
                    isJoyButtonPressed(3), isJoyButtonPressed(4), isJoyButtonPressed(-1)};
    bool expected[] = {true, false, true, false, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(first[i], expected[i]) << "button index " << i;
    pollInput();
    EXPECT_FALSE(isJoyButtonPressed(0));
    EXPECT_FALSE(isJoyButtonPressed(2));
}

TEST_F(InputTest, ConfirmAnswersKeysAndFirstTwoButtons) {
    struct Case {
        int key;
        uint32_t buttons;
        bool expected;
    } cases[] = {
        {k::Return, 0, true}, {k::NumpadEnter, 0, true},
        {k::Space, 0, true},  {k::Escape, 0, false},
        {0, 1, true},         {0, 2, true},
        {0, 4, false},        {0, 8, false},
    };
    for (const Case& c : cases) {
        if (c.key) hold(c.key);
        stickAt(500, 500, c.buttons);
        pollInput();
        EXPECT_EQ(isConfirmPressed(), c.expected) << "key " << c.key << " buttons " << c.buttons;
        if (c.key) letGo(c.key);
        stickAt(500, 500, 0);
        pollInput();
    }
}

TEST_F(InputTest, JoystickThatStopsAnsweringReadsZero) {
    stickAt(500, 500, 1);
    pollInput();
    machine.stick.answers = false;
    pollInput();
    EXPECT_EQ(joyDirection(1), 12);  // x = y = 0: up and left
    EXPECT_FALSE(isJoyButtonPressed(0));
}

TEST_F(InputTest, LostOrUnacquiredKeyboardReacquiresAndReadsAllUp) {
    for (platform::ReadResult fault :
         {platform::ReadResult::InputLost, platform::ReadResult::NotAcquired}) {
        hold(k::Z);
        pollInput();
        ASSERT_EQ(isKeyDown(k::Z), 0x80);
        int before = machine.keys.acquires;
        machine.keys.stateFaults.push_back(fault);
        pollInput();
        EXPECT_EQ(machine.keys.acquires, before + 1);
        EXPECT_EQ(isKeyDown(k::Z), 0);
        pollInput();
        EXPECT_TRUE(isKeyPressed(k::Z)) << "the key reads as newly down once the device is back";
        letGo(k::Z);
        pollInput();
    }
}

TEST_F(InputTest, FailedStateReadDoesNotReacquire) {
    hold(k::X);
    int before = machine.keys.acquires;
    machine.keys.stateFaults.push_back(platform::ReadResult::Failed);
    pollInput();
    EXPECT_EQ(machine.keys.acquires, before);
    EXPECT_EQ(isKeyDown(k::X), 0);
}

TEST_F(InputTest, TypingStopsAtTenCharactersAFrame) {
    const int word[] = {k::A, k::B, k::C, k::D, k::E, k::F, k::G, k::H, k::I, k::J, k::K};
    for (int code : word) machine.keys.type(code);
    GameString text;
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "ABCDEFGHIJ");
    GameString next;
    readTypedChars(next);
    EXPECT_STREQ(next.text(), "") << "the eleventh press went with the frame's events";
}

TEST_F(InputTest, TypingSkipsReleasesAndKeysThatTypeNothing) {
    machine.keys.type(k::Escape);
    machine.keys.type(k::Digit7);
    machine.keys.type(k::F1);
    machine.keys.type(k::Period);
    GameString text;
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "7.");
}

TEST_F(InputTest, TypingOnLostInputReacquiresAndGivesNothing) {
    machine.keys.type(k::Q);
    int before = machine.keys.acquires;
    machine.keys.eventFaults.push_back(platform::ReadResult::InputLost);
    GameString text;
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
    EXPECT_EQ(machine.keys.acquires, before + 1);
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "Q");
}

TEST_F(InputTest, FlushThrowsAwayWhatWasTyped) {
    for (int i = 0; i < 40; ++i) machine.keys.type(k::M);
    flushTypedChars();
    GameString text;
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
}

TEST_F(InputTest, WithoutAKeyboardEverythingReadsUp) {
    shutdownInput();
    hold(k::Return);
    machine.keys.type(k::A);
    pollInput();
    EXPECT_EQ(isKeyDown(k::Return), 0);
    EXPECT_FALSE(isKeyPressed(k::Return));
    EXPECT_EQ(arrowHorizontal(), -1);
    GameString text;
    readTypedChars(text);
    EXPECT_STREQ(text.text(), "");
}

TEST(InputStart, KeyboardThatCannotOpenFailsStartUp) {
    FakePlatform machine;
    machine.keys.opens = false;
    EXPECT_FALSE(initInput(machine));
    shutdownInput();
}

TEST(InputStart, NoJoystickMeansNoStick) {
    struct Case {
        const char* name;
        unsigned count;
        bool answers;
    } cases[] = {{"no device", 0, true}, {"not plugged in", 1, false}};
    for (const Case& c : cases) {
        FakePlatform machine;
        machine.stick.count = c.count;
        machine.stick.answers = c.answers;
        machine.stick.position = {0, 0, 0, 3};
        machine.keys.keys[k::Space] = 0x80;
        ASSERT_TRUE(initInput(machine)) << c.name;
        machine.stick.answers = true;
        pollInput();
        EXPECT_EQ(joyDirection(1), -1) << c.name;
        EXPECT_EQ(joyHorizontal(1), -1) << c.name;
        EXPECT_FALSE(isJoyDirectionEntered(12)) << c.name;
        EXPECT_FALSE(isJoyButtonPressed(0)) << c.name;
        EXPECT_TRUE(isConfirmPressed()) << c.name << ": the keys still confirm";
        shutdownInput();
    }
}

// Every one of the 256 codes against the typing table row by row: a code that types
// where the table has nothing shows up as well as a row that types the wrong thing.
TEST(ScanCodeToChar, EveryCodeFollowsTheTypingTable) {
    char expected[256] = {};
    const char* digits = "123456789";
    for (int i = 0; i < 9; ++i) expected[2 + i] = digits[i];
    const int keypadDigits[9] = {79, 80, 81, 75, 76, 77, 71, 72, 73};  // "1" .. "9"
    for (int i = 0; i < 9; ++i) expected[keypadDigits[i]] = digits[i];
    expected[11] = expected[82] = '0';
    expected[12] = expected[74] = '-';
    expected[14] = expected[203] = 8;
    for (int i = 0; i < 10; ++i) expected[16 + i] = "QWERTYUIOP"[i];
    expected[28] = expected[156] = 10;
    for (int i = 0; i < 9; ++i) expected[30 + i] = "ASDFGHJKL"[i];
    for (int i = 0; i < 7; ++i) expected[44 + i] = "ZXCVBNM"[i];
    expected[52] = expected[83] = '.';
    expected[57] = ' ';
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(scanCodeToChar(code), expected[code]) << "code " << code;
}

TEST(ScanCodeToChar, Table) {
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

}  // namespace

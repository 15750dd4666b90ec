// The keyboard model on its own: the state, the tap latch, the typing buffer, release and loss.
#include "input/keyboard_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/key_codes.h"

namespace {

namespace k = platform::key;

// Every test starts with a keyboard of its own, already opened and acquired. Tests that need
// another state move on from there with unacquire, releaseAll or close.
class KeyboardModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard.open();
        keyboard.acquire();
    }
    // Reads the whole 256-byte table and returns one entry, so code must lie in 0 to 255. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    uint8_t stateOf(int code) {
        uint8_t keys[256];
        EXPECT_EQ(keyboard.readState(keys), ReadResult::Ok);
        return keys[code];
    }
    // Asks for the number of waiting events first, then reads that many. The count passed to
    // readEvents goes in as the room available and comes back as the number delivered, hence the
    // final resize. Reading removes the events, so a second drain in a row comes back empty.
    std::vector<KeyEvent> drain() {
        size_t count = 0;
        EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::Ok);
        std::vector<KeyEvent> out(count);
        EXPECT_EQ(keyboard.readEvents(out.data(), count), ReadResult::Ok);
        out.resize(count);
        return out;
    }
    KeyboardModel keyboard;
};

TEST_F(KeyboardModelTest, StateFollowsTheKeys) {
    keyboard.keyChanged(k::Left, true, 0);
    EXPECT_EQ(stateOf(k::Left), 0x80);
    // Ends the press latch but not the hold. Without this call the release below would still read
    // 0x80, as it does in the tap test.
    keyboard.endFrame();
    EXPECT_EQ(stateOf(k::Left), 0x80) << "held across frames";
    keyboard.keyChanged(k::Left, false, 0);
    EXPECT_EQ(stateOf(k::Left), 0) << "a release after the frame that saw it down";
}

// The tap latch lasts until the frame's end, whether or not anything read it.
TEST_F(KeyboardModelTest, ATapIsLatchedUntilTheFramesEnd) {
    keyboard.keyChanged(k::Return, true, 0);
    keyboard.keyChanged(k::Return, false, 0);
    EXPECT_EQ(stateOf(k::Return), 0x80);
    EXPECT_EQ(stateOf(k::Return), 0x80) << "reading does not use it up";
    keyboard.endFrame();
    EXPECT_EQ(stateOf(k::Return), 0);
    keyboard.keyChanged(k::Space, true, 0);
    keyboard.keyChanged(k::Space, false, 0);
    keyboard.endFrame();
    EXPECT_EQ(stateOf(k::Space), 0) << "a frame that read nothing still ends the latch";
}

TEST_F(KeyboardModelTest, BufferKeepsPressesAndReleasesInOrder) {
    keyboard.keyChanged(k::A, true, 'q');
    keyboard.keyChanged(k::B, true, 'b');
    keyboard.keyChanged(k::A, false, 0);
    keyboard.keyChanged(k::B, true, 'b');  // no change: not an event
    std::vector<KeyEvent> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, k::A);
    EXPECT_EQ(events[0].data, 0x80);
    EXPECT_EQ(events[0].typed, 'q');
    EXPECT_EQ(events[1].code, k::B);
    EXPECT_EQ(events[2].code, k::A);
    // A release carries 0 where a press carries 0x80, so data tells the two events for A apart.
    EXPECT_EQ(events[2].data, 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(KeyboardModelTest, PartialReadsLeaveTheRest) {
    for (int code : {k::Q, k::W, k::E}) keyboard.keyChanged(code, true, 0);
    KeyEvent first[2];
    // Room for two of the three waiting events; the third must stay buffered for the next read.
    size_t count = 2;
    ASSERT_EQ(keyboard.readEvents(first, count), ReadResult::Ok);
    ASSERT_EQ(count, 2u);
    std::vector<KeyEvent> rest = drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].code, k::E);
}

TEST_F(KeyboardModelTest, FullBufferKeepsTheOldest) {
    // Even i presses and odd i releases, so the Z calls are real changes and each makes an event.
    // The calls past BufferSize use X, so an X among the drained events would mean that a new
    // event had pushed out an old one.
    for (size_t i = 0; i < KeyboardModel::BufferSize + 10; ++i)
        keyboard.keyChanged(i < KeyboardModel::BufferSize ? k::Z : k::X, i % 2 == 0, 0);
    std::vector<KeyEvent> events = drain();
    ASSERT_EQ(events.size(), KeyboardModel::BufferSize);
    for (const KeyEvent& e : events) EXPECT_EQ(e.code, k::Z);
}

TEST_F(KeyboardModelTest, LosingTheForegroundLetsGoAndLosesTheDevice) {
    keyboard.keyChanged(k::Space, true, 0);
    // From here both reads answer InputLost until the keyboard is acquired again.
    keyboard.releaseAll();
    uint8_t keys[256];
    size_t count = 0;
    EXPECT_EQ(keyboard.readState(keys), ReadResult::InputLost);
    EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::InputLost);
    keyboard.acquire();
    // No frame ended since Space went down, so a 0 here shows that its latch was dropped along
    // with the hold.
    EXPECT_EQ(stateOf(k::Space), 0) << "held keys were let go";
    EXPECT_TRUE(drain().empty()) << "what was buffered went with the foreground";
}

TEST_F(KeyboardModelTest, ReleasedItFollowsHeldKeysOnly) {
    keyboard.keyChanged(k::M, true, 0);
    keyboard.keyChanged(k::Q, true, 0);
    // While unacquired, changes still update which keys are held, but they neither latch nor reach
    // the buffer. M and Q go down before this point, N and T after it.
    keyboard.unacquire();
    keyboard.keyChanged(k::N, true, 0);
    keyboard.keyChanged(k::T, true, 0);
    keyboard.keyChanged(k::T, false, 0);
    keyboard.keyChanged(k::Q, false, 0);
    uint8_t keys[256];
    EXPECT_EQ(keyboard.readState(keys), ReadResult::NotAcquired);
    keyboard.acquire();
    EXPECT_EQ(stateOf(k::M), 0x80) << "held all along";
    EXPECT_EQ(stateOf(k::N), 0x80) << "pressed while released and still held";
    EXPECT_EQ(stateOf(k::T), 0) << "a tap while released is not latched";
    // Q was pressed while acquired and no frame has ended since, so this also shows that its old
    // latch did not survive.
    EXPECT_EQ(stateOf(k::Q), 0) << "let go while released";
    EXPECT_TRUE(drain().empty()) << "nothing buffered while released, and the old buffer went";
}

TEST_F(KeyboardModelTest, ClosedKeyboardFails) {
    keyboard.close();
    uint8_t keys[256];
    size_t count = 0;
    EXPECT_EQ(keyboard.readState(keys), ReadResult::Failed);
    EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::Failed);
    // Closing outranks acquiring: the answer stays Failed and does not turn into Ok or
    // NotAcquired.
    keyboard.acquire();
    EXPECT_EQ(keyboard.readState(keys), ReadResult::Failed) << "a closed device cannot be acquired";
}

TEST_F(KeyboardModelTest, CodesOutsideTheTableAreIgnored) {
    keyboard.keyChanged(0, true, 0);
    // 256 is the first index past the 256-byte state table. 0 would fit in the table but is turned
    // down too.
    keyboard.keyChanged(256, true, 0);
    keyboard.keyChanged(-3, true, 0);
    EXPECT_TRUE(drain().empty());
}

}  // namespace

// The SDL backend's keyboard device, fed key changes as the window feeds them.
#include "platform/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/key_codes.h"

namespace {

using platform::ReadResult;
namespace k = platform::key;

// Each test gets its own fixture object, so no key state or buffered event carries over from one
// test to the next. SetUp leaves the keyboard open and acquired, which is the only state in which
// the reads below return Ok.
class SdlKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.open());
        keyboard.acquire();
    }
    uint8_t stateOf(int code) {
        // Reading is not neutral: a tap finished before the read shows as down once and is then
        // forgotten, so two calls in a row may give different answers.
        uint8_t keys[256];
        EXPECT_EQ(keyboard.readState(keys), ReadResult::Ok);
        return keys[code];
    }
    // Asks how many events wait, makes room for exactly that many and takes them out. The count
    // goes into readEvents as the room available and comes back as the number delivered, hence the
    // resize.
    std::vector<platform::KeyEvent> drain() {
        size_t count = 0;
        EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::Ok);
        std::vector<platform::KeyEvent> out(count);
        EXPECT_EQ(keyboard.readEvents(out.data(), count), ReadResult::Ok);
        out.resize(count);
        return out;
    }
    platform::SdlKeyboard keyboard;
};

TEST_F(SdlKeyboardTest, StateFollowsTheKeys) {
    keyboard.keyChanged(k::Left, true);
    EXPECT_EQ(stateOf(k::Left), 0x80);
    EXPECT_EQ(stateOf(k::Left), 0x80);
    keyboard.keyChanged(k::Left, false);
    EXPECT_EQ(stateOf(k::Left), 0);
}

TEST_F(SdlKeyboardTest, TapBetweenTwoReadsReadsDownOnce) {
    keyboard.keyChanged(k::Return, true);
    keyboard.keyChanged(k::Return, false);
    // The key is already up, yet a game that polls the state must not miss the press. The first
    // read reports it and the second shows the key as it stands.
    EXPECT_EQ(stateOf(k::Return), 0x80);
    EXPECT_EQ(stateOf(k::Return), 0);
}

TEST_F(SdlKeyboardTest, BufferKeepsPressesAndReleasesInOrder) {
    keyboard.keyChanged(k::A, true);
    keyboard.keyChanged(k::B, true);
    keyboard.keyChanged(k::A, false);
    std::vector<platform::KeyEvent> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, k::A);
    EXPECT_EQ(events[0].data, 0x80);
    EXPECT_EQ(events[1].code, k::B);
    EXPECT_EQ(events[2].code, k::A);
    EXPECT_EQ(events[2].data, 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlKeyboardTest, PartialReadsLeaveTheRest) {
    for (int code : {k::Q, k::W, k::E}) keyboard.keyChanged(code, true);
    platform::KeyEvent first[2];
    // Room for two of the three waiting events; the third has to stay in the buffer for drain.
    size_t count = 2;
    ASSERT_EQ(keyboard.readEvents(first, count), ReadResult::Ok);
    ASSERT_EQ(count, 2u);
    std::vector<platform::KeyEvent> rest = drain();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].code, k::E);
}

TEST_F(SdlKeyboardTest, FullBufferKeepsTheOldest) {
    // The events that fit are all Z and the ten beyond them all X, so a single X below would mean
    // that a late event had pushed out an early one.
    for (size_t i = 0; i < platform::SdlKeyboard::BufferSize + 10; ++i)
        keyboard.keyChanged(i < platform::SdlKeyboard::BufferSize ? k::Z : k::X, i % 2 == 0);
    std::vector<platform::KeyEvent> events = drain();
    ASSERT_EQ(events.size(), platform::SdlKeyboard::BufferSize);
    for (const platform::KeyEvent& e : events) EXPECT_EQ(e.code, k::Z);
}

TEST_F(SdlKeyboardTest, LosingTheForegroundLetsGoAndLosesTheDevice) {
    keyboard.keyChanged(k::Space, true);
    keyboard.focusLost();
    uint8_t keys[256];
    size_t count = 0;
    EXPECT_EQ(keyboard.readState(keys), ReadResult::InputLost);
    EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::InputLost);
    // stateOf and drain expect Ok, so the device has to be taken back before either is called.
    keyboard.acquire();
    EXPECT_EQ(stateOf(k::Space), 0) << "held keys were let go";
    EXPECT_TRUE(drain().empty()) << "what was buffered went with the foreground";
}

TEST_F(SdlKeyboardTest, UnacquiredReadsFailUntilAcquired) {
    keyboard.keyChanged(k::M, true);
    // M was buffered while the device was held. The empty drain at the end shows that its event is
    // dropped too, not just the one for N.
    keyboard.unacquire();
    keyboard.keyChanged(k::N, true);  // not buffered while released
    uint8_t keys[256];
    EXPECT_EQ(keyboard.readState(keys), ReadResult::NotAcquired);
    keyboard.acquire();
    EXPECT_EQ(stateOf(k::N), 0x80) << "the state is kept all along";
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlKeyboardTest, ClosedKeyboardFails) {
    keyboard.close();
    uint8_t keys[256];
    size_t count = 0;
    EXPECT_EQ(keyboard.readState(keys), ReadResult::Failed);
    EXPECT_EQ(keyboard.pendingEvents(count), ReadResult::Failed);
    keyboard.acquire();
    EXPECT_EQ(keyboard.readState(keys), ReadResult::Failed) << "a closed device cannot be acquired";
}

TEST_F(SdlKeyboardTest, CodesOutsideTheTableAreIgnored) {
    // 0 would fit a table of 256 entries but is no key; 256 is the first code past its end.
    keyboard.keyChanged(0, true);
    keyboard.keyChanged(256, true);
    keyboard.keyChanged(-3, true);
    EXPECT_TRUE(drain().empty());
}

}  // namespace

// The headless backend is what every game test stands on: if it bends the rules of the
// real devices (buffer size, repeat, acquisition, failures), the game tests lie.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"

using namespace platform;

namespace {

std::vector<KeyEvent> readAll(Keyboard& k) {
    KeyEvent buf[200];
    size_t count = 200;
    EXPECT_EQ(k.readEvents(buf, count), ReadResult::Ok);
    return std::vector<KeyEvent>(buf, buf + count);
}

std::vector<Event> drain(Window& w) {
    std::vector<Event> out;
    for (Event e; w.pollEvent(e);) out.push_back(e);
    return out;
}

struct HeldKeyboard {
    HeadlessPlatform p;
    HeldKeyboard() {
        p.keyboard().open();
        p.keyboard().acquire();
    }
};

}  // namespace

TEST(HeadlessKeyboard, PressAndReleaseChangeStateBufferAndMessages) {
    HeldKeyboard h;
    h.p.keyDown(key::A);
    uint8_t keys[256];
    ASSERT_EQ(h.p.keyboard().readState(keys), ReadResult::Ok);
    EXPECT_EQ(keys[key::A], 0x80);
    EXPECT_EQ(keys[key::B], 0);
    h.p.keyUp(key::A);
    ASSERT_EQ(h.p.keyboard().readState(keys), ReadResult::Ok);
    EXPECT_EQ(keys[key::A], 0);

    std::vector<KeyEvent> events = readAll(h.p.keyboard());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, key::A);
    EXPECT_EQ(events[0].data & 0x80, 0x80);
    EXPECT_EQ(events[1].data & 0x80, 0);

    std::vector<Event> messages = drain(h.p.window());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, EventKind::KeyDown);
    EXPECT_FALSE(messages[0].repeat);
    EXPECT_EQ(messages[1].kind, EventKind::KeyUp);
}

TEST(HeadlessKeyboard, RepeatIsOnlyAMessage) {
    HeldKeyboard h;
    h.p.keyRepeat(key::P);
    uint8_t keys[256];
    ASSERT_EQ(h.p.keyboard().readState(keys), ReadResult::Ok);
    EXPECT_EQ(keys[key::P], 0);
    EXPECT_TRUE(readAll(h.p.keyboard()).empty());
    std::vector<Event> messages = drain(h.p.window());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, EventKind::KeyDown);
    EXPECT_EQ(messages[0].key, key::P);
    EXPECT_TRUE(messages[0].repeat);
}

TEST(HeadlessKeyboard, FullBufferKeepsTheOldest) {
    HeldKeyboard h;
    for (int i = 0; i < 100; ++i) {
        h.p.keyDown(key::Q + i % 10);
        h.p.keyUp(key::Q + i % 10);
    }
    size_t pending = 0;
    ASSERT_EQ(h.p.keyboard().pendingEvents(pending), ReadResult::Ok);
    EXPECT_EQ(pending, 160u);
    std::vector<KeyEvent> events = readAll(h.p.keyboard());
    ASSERT_EQ(events.size(), 160u);
    EXPECT_EQ(events.front().code, key::Q);
    EXPECT_EQ(events.back().code, key::Q + 79 % 10);
}

TEST(HeadlessKeyboard, ReadsTakeAtMostTheCountAsked) {
    HeldKeyboard h;
    for (int c : {key::A, key::S, key::D}) h.p.keyDown(c);
    KeyEvent buf[2];
    size_t count = 2;
    ASSERT_EQ(h.p.keyboard().readEvents(buf, count), ReadResult::Ok);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(buf[1].code, key::S);
    std::vector<KeyEvent> rest = readAll(h.p.keyboard());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].code, key::D);
}

TEST(HeadlessKeyboard, AReleasedKeyboardReadsNothingAndBuffersNothing) {
    HeldKeyboard h;
    h.p.keyDown(key::A);
    h.p.keyboard().unacquire();
    h.p.keyDown(key::S);
    uint8_t keys[256];
    size_t pending = 0;
    EXPECT_EQ(h.p.keyboard().readState(keys), ReadResult::NotAcquired);
    EXPECT_EQ(h.p.keyboard().pendingEvents(pending), ReadResult::NotAcquired);
    h.p.keyboard().acquire();
    EXPECT_TRUE(readAll(h.p.keyboard()).empty());
    // The state still tells the truth about the keys held meanwhile.
    ASSERT_EQ(h.p.keyboard().readState(keys), ReadResult::Ok);
    EXPECT_EQ(keys[key::S], 0x80);
}

TEST(HeadlessWindow, WaitingMovesTheClockByTheTimeoutAndWraps) {
    HeadlessOptions o;
    o.clockStart = 4294967290u;
    HeadlessPlatform p(o);
    EXPECT_EQ(p.clock().milliseconds(), 4294967290u);
    p.window().waitEvent(16);
    EXPECT_EQ(p.clock().milliseconds(), 10u);
    p.window().waitEvent(0);
    EXPECT_EQ(p.clock().milliseconds(), 10u);
}

TEST(HeadlessWindow, AnEndlessWaitWithNothingToComeCloses) {
    HeadlessPlatform p;
    p.window().waitEvent(-1);
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::Close);
    EXPECT_EQ(p.now(), 0u);
}

TEST(HeadlessWindow, TheWaitHookDeliversBeforeTheClockMoves) {
    HeadlessPlatform p;
    std::vector<std::pair<int, uint32_t>> calls;
    p.setWaitHook([&](int timeout) {
        calls.push_back({timeout, p.now()});
        if (timeout < 0) p.focus(true);
    });
    p.window().waitEvent(40);
    p.window().waitEvent(-1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(40, 0u));
    EXPECT_EQ(calls[1], std::make_pair(-1, 40u));
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);  // the hook's event, no Close
    EXPECT_EQ(events[0].kind, EventKind::FocusGained);
}

TEST(HeadlessWindow, AWaitingEventEndsTheWaitAtOnce) {
    HeadlessPlatform p;
    int hookCalls = 0;
    p.setWaitHook([&](int) { ++hookCalls; });
    p.focus(false);
    p.window().waitEvent(40);
    p.window().waitEvent(-1);
    EXPECT_EQ(p.now(), 0u);
    EXPECT_EQ(hookCalls, 0);
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::FocusLost);
}

TEST(HeadlessWindow, MessagesGoToStandardErrorAndTheRecord) {
    HeadlessPlatform p;
    testing::internal::CaptureStderr();
    p.window().showMessage("Kovrin Message", "Failed to initialise palette.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message box: Kovrin Message: Failed to initialise palette.\n");
    ASSERT_EQ(p.messages().size(), 1u);
    EXPECT_EQ(p.messages()[0], "Kovrin Message: Failed to initialise palette.");
}

TEST(HeadlessWindow, PresentKeepsACopyOfTheFrame) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.window().openDevice());
    ASSERT_TRUE(p.window().openFrame(640, 480));
    Surface s(640, 480);
    s.pixels()[3 * s.pitch() + 5] = 77;
    ASSERT_TRUE(p.window().present(s));
    s.pixels()[3 * s.pitch() + 5] = 1;
    EXPECT_EQ(p.presentedFrame().at(5, 3), 77);
    EXPECT_EQ(p.presentedFrame().at(0, 0), 0);
    EXPECT_EQ(p.presentCount(), 1);
}

// Each --fail kind breaks its own step and no other.
TEST(HeadlessFailures, EachKindFailsOnlyItsStep) {
    struct Case {
        FailStep fail;
        bool device, frame, palette, keyboard, lostLater;
    };
    const Case cases[] = {
        {FailStep::None, true, true, true, true, false},
        {FailStep::Display, false, false, true, true, false},  // no device, so no frame either
        {FailStep::Surfaces, true, false, true, true, false},
        {FailStep::Palette, true, true, false, true, false},
        {FailStep::Input, true, true, true, false, false},
        {FailStep::Restore, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fail));
        HeadlessOptions o;
        o.fail = c.fail;
        HeadlessPlatform p(o);
        Window& w = p.window();
        EXPECT_EQ(w.openDevice(), c.device);
        EXPECT_EQ(w.openFrame(640, 480), c.frame);
        Colour entries[256] = {};
        EXPECT_EQ(w.setPalette(entries), c.palette);
        EXPECT_EQ(p.keyboard().open(), c.keyboard);
        if (!c.frame) continue;
        Surface s(640, 480);
        EXPECT_FALSE(w.frameLost());
        for (int i = 0; i < HeadlessLostAfterPresents; ++i) w.present(s);
        EXPECT_EQ(w.frameLost(), c.lostLater);
        EXPECT_EQ(w.restoreFrame(), !c.lostLater);
    }
}

TEST(HeadlessFailures, NamesParse) {
    const std::pair<const char*, FailStep> names[] = {{"display", FailStep::Display},
                                                      {"surfaces", FailStep::Surfaces},
                                                      {"palette", FailStep::Palette},
                                                      {"input", FailStep::Input},
                                                      {"restore", FailStep::Restore}};
    for (const auto& n : names) {
        FailStep step = FailStep::None;
        EXPECT_TRUE(parseFailStep(n.first, step)) << n.first;
        EXPECT_EQ(step, n.second) << n.first;
    }
    FailStep step = FailStep::None;
    EXPECT_FALSE(parseFailStep("Display", step));
    EXPECT_FALSE(parseFailStep("", step));
}

TEST(HeadlessJoystick, AbsentUnlessAskedThenCentredWithFourButtons) {
    HeadlessPlatform none;
    JoystickPosition pos;
    JoystickCaps caps;
    EXPECT_EQ(none.joystick().deviceCount(), 0u);
    EXPECT_FALSE(none.joystick().readPositionEx(0, pos));
    EXPECT_FALSE(none.joystick().capabilities(0, caps));

    HeadlessOptions o;
    o.joystick = true;
    HeadlessPlatform p(o);
    EXPECT_EQ(p.joystick().deviceCount(), 1u);
    ASSERT_TRUE(p.joystick().capabilities(0, caps));
    EXPECT_EQ(caps.xMin, 0u);
    EXPECT_EQ(caps.xMax, 65535u);
    EXPECT_EQ(caps.yMax, 65535u);
    EXPECT_EQ(caps.buttons, 4u);
    ASSERT_TRUE(p.joystick().readPositionEx(0, pos));
    EXPECT_EQ(pos.x, (caps.xMin + caps.xMax) / 2);
    EXPECT_EQ(pos.y, (caps.yMin + caps.yMax) / 2);
    EXPECT_EQ(pos.buttons, 0u);
    EXPECT_FALSE(p.joystick().readPositionEx(1, pos));
    p.setJoystick(0, 65535, 3);
    ASSERT_TRUE(p.joystick().readPosition(0, pos));
    EXPECT_EQ(pos.x, 0u);
    EXPECT_EQ(pos.y, 65535u);
    EXPECT_EQ(pos.buttons, 3u);
}

TEST(HeadlessSound, RecordsTheTagsPlayedSinceTheLastTake) {
    HeadlessPlatform p;
    SoundDevice& d = p.sound();
    ASSERT_TRUE(d.open());
    const uint8_t samples[4] = {128, 129, 130, 131};
    int a = d.createVoice(228, samples, 4);
    int b = d.createVoice(180, samples, 4);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(d.play(b));
    EXPECT_TRUE(d.play(a));
    EXPECT_EQ(p.takeSounds(), (std::vector<int>{180, 228}));
    EXPECT_TRUE(p.takeSounds().empty());
    d.destroyVoice(a);
    EXPECT_FALSE(d.play(a));
    EXPECT_TRUE(p.takeSounds().empty());
}

TEST(HeadlessSound, WithoutADeviceNothingOpensOrPlays) {
    HeadlessOptions o;
    o.noSoundDevice = true;
    HeadlessPlatform p(o);
    const uint8_t samples[2] = {1, 2};
    EXPECT_FALSE(p.sound().open());
    EXPECT_EQ(p.sound().createVoice(228, samples, 2), -1);
    EXPECT_FALSE(p.sound().play(0));
    EXPECT_TRUE(p.takeSounds().empty());
}

TEST(HeadlessSequencer, RecordsRequestsAndOpensOnlyFilesThatExist) {
    char path[] = "/tmp/daubrix-tune-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);

    HeadlessPlatform p;
    Sequencer& s = p.sequencer();
    EXPECT_FALSE(s.open("/nowhere/Music02.mid"));
    EXPECT_FALSE(s.play(true));
    EXPECT_FALSE(p.endTune());
    EXPECT_TRUE(s.open(path));
    EXPECT_TRUE(s.play(true));
    EXPECT_TRUE(s.stop());
    EXPECT_FALSE(p.endTune());  // a stopped tune never ends by itself
    EXPECT_TRUE(s.play(false));
    EXPECT_TRUE(s.closeAll());
    std::string name = std::string(path).substr(5);
    EXPECT_EQ(p.takeMusic(), (std::vector<std::string>{"open Music02.mid", "play 0", "open " + name, "play 0",
                                                       "stop", "resume", "close"}));
    EXPECT_TRUE(p.takeMusic().empty());

    EXPECT_TRUE(s.open(path));
    EXPECT_TRUE(s.play(true));
    drain(p.window());
    EXPECT_TRUE(p.endTune());
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::TuneEnded);
    EXPECT_FALSE(p.endTune());  // once
    std::remove(path);
}

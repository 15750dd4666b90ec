// The headless backend is what every game test stands on: if it bends the rules of the
// real devices (buffer size, repeat, acquisition, failures), the game tests lie.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/key_codes.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace {

// Drives the in-memory platform through its public calls and reads the results by two routes:
// events polled from the window, and records kept for the test, such as messages, sounds, music
// requests and the presented frame. Tests that need a platform build their own, so no clock, queue
// or record carries over between them. Failures and missing devices are chosen through
// HeadlessOptions before construction. The helper below polls until the queue is empty, and
// polling consumes events, so a second drain shows just what has happened since the first.
std::vector<Event> drain(Window& w) {
    std::vector<Event> out;
    for (Event e; w.pollEvent(e);) out.push_back(e);
    return out;
}

HeadlessOptions withJoystick() {
    HeadlessOptions o;
    o.pads = 1;
    return o;
}

}  // namespace

// What the player does reaches the game as the window's events, exactly as a real
// keyboard's would; what the game makes of them is the game's own.
TEST(HeadlessInput, KeysBecomeEventsAndAHeldKeyOnlyRepeats) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.openInput());
    p.keyDown(key::A);
    // With no up in between, this second down must arrive as KeyDown with repeat set, as the
    // second row of the table wants.
    p.keyDown(key::A);
    // P was not pressed before: a scripted repeat stands alone and comes out as a KeyDown marked
    // as a repeat, not as a kind of its own.
    p.keyRepeat(key::P);
    p.keyUp(key::A);
    p.keyDown(key::B);
    // B is still held here. The table wants no KeyUp for it, just FocusLost, and then a KeyDown
    // with repeat false.
    p.focus(false);
    p.keyDown(key::B);  // the focus let go of it: a fresh press
    std::vector<Event> events = drain(p.window());
    struct Want {
        EventKind kind;
        int key;
        bool repeat;
    } want[] = {{EventKind::KeyDown, key::A, false}, {EventKind::KeyDown, key::A, true},
                {EventKind::KeyDown, key::P, true},  {EventKind::KeyUp, key::A, false},
                {EventKind::KeyDown, key::B, false}, {EventKind::FocusLost, 0, false},
                {EventKind::KeyDown, key::B, false}};
    // Must stop the test on a mismatch, since the loop runs over events and would read past the
    // end of want.
    ASSERT_EQ(events.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, want[i].kind) << i;
        EXPECT_EQ(events[i].key, want[i].key) << i;
        EXPECT_EQ(events[i].repeat, want[i].repeat) << i;
        EXPECT_EQ(events[i].typed, 0) << "the script's keyboard knows no layout";
    }
}

TEST(HeadlessInput, TheStickIsPluggedInOnlyWhenAsked) {
    HeadlessPlatform none;
    ASSERT_TRUE(none.openInput());
    // Input is open, so the empty queue comes from the missing pad and not from closed input.
    none.setJoystick(0, 65535, 3);
    EXPECT_TRUE(drain(none.window()).empty()) << "without a stick its moves tell nothing";

    HeadlessPlatform p(withJoystick());
    ASSERT_TRUE(p.openInput());
    std::vector<Event> start = drain(p.window());
    // Opening input with a pad queues its arrival and then one position for each axis, so the game
    // knows the stick's state before it moves.
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0].kind, EventKind::PadAdded);
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(start[1 + a].kind, EventKind::PadAxis);
        EXPECT_EQ(start[1 + a].control, PadAxisX + a);
        EXPECT_EQ(start[1 + a].value, PadAxisCentre) << "centred";
    }
    p.setJoystick(0, 65535, 0b0101);
    // From 0b0101 to 0b0110 bit 0 falls, bit 1 rises and bit 2 stays set: PadA goes up, PadB goes
    // down and the held PadX gives no new event.
    p.setJoystick(0, 65535, 0b0110);
    std::vector<Event> moves = drain(p.window());
    std::vector<std::pair<EventKind, int>> buttons;
    for (const Event& e : moves) {
        EXPECT_EQ(e.pad, start[0].pad);
        // Axis events are checked by value but not counted, so the test does not settle whether an
        // unchanged position is sent again.
        if (e.kind == EventKind::PadAxis)
            EXPECT_EQ(e.value, e.control == PadAxisX ? 0 : 65535);
        else
            buttons.push_back({e.kind, e.control});
    }
    EXPECT_EQ(buttons, (std::vector<std::pair<EventKind, int>>{{EventKind::PadButtonDown, PadA},
                                                               {EventKind::PadButtonDown, PadX},
                                                               {EventKind::PadButtonUp, PadA},
                                                               {EventKind::PadButtonDown, PadB}}));
}

TEST(HeadlessWindow, WaitingMovesTheClockByTheTimeoutAndWraps) {
    HeadlessOptions o;
    // Six below 2^32, so that the first wait carries the millisecond clock over its wrap.
    o.clockStart = 4294967290u;
    HeadlessPlatform p(o);
    EXPECT_EQ(p.clock().milliseconds(), 4294967290u);
    // Timeouts are in microseconds: 16000 is 16 ms, and 4294967290 + 16 wraps to 10.
    p.window().waitEvent(16000);
    EXPECT_EQ(p.clock().milliseconds(), 10u);
    p.window().waitEvent(0);
    EXPECT_EQ(p.clock().milliseconds(), 10u);
    // 2.5 ms takes the clock from 10 to 12 whole milliseconds; the half left over must show as 500
    // in the microsecond clock.
    p.window().waitEvent(2500);
    EXPECT_EQ(p.clock().milliseconds(), 12u);
    EXPECT_EQ(p.clock().microseconds() % 1000, 500u)
        << "the fine clock goes on under the millisecond";
}

TEST(HeadlessWindow, AnEndlessWaitWithNothingToComeCloses) {
    HeadlessPlatform p;
    // A negative timeout has no end. With an empty queue and no hook nothing could ever wake it,
    // so a Close event ends it and the clock stays at 0.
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
        // Noting the time inside the hook proves the order: the first call must still see 0, and
        // the second sees the 40 ms added after the first.
        calls.push_back({timeout, p.now()});
        // Only the endless wait gets an event, which must end it in place of the Close it would
        // otherwise give.
        if (timeout < 0) p.focus(true);
    });
    p.window().waitEvent(40000);
    p.window().waitEvent(-1);
    ASSERT_EQ(calls.size(), 2u);
    // The hook is given milliseconds, 40 for the 40000 microseconds asked, while -1 is passed on
    // as it is.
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
    p.window().waitEvent(40000);
    // The first wait leaves the event in the queue, so even an endless wait returns at once, with
    // no hook call and no Close.
    p.window().waitEvent(-1);
    EXPECT_EQ(p.now(), 0u);
    EXPECT_EQ(hookCalls, 0);
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::FocusLost);
}

TEST(HeadlessWindow, MessagesGoToStandardErrorAndTheRecord) {
    HeadlessPlatform p;
    // Capturing has to start before the message is shown; GetCapturedStderr ends it and gives
    // standard error back.
    testing::internal::CaptureStderr();
    p.window().showMessage("Kovrin Message", "Failed to initialise palette.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message box: Kovrin Message: Failed to initialise palette.\n");
    ASSERT_EQ(p.messages().size(), 1u);
    // The record holds title and text alone, without the "message box: " prefix and the newline of
    // the printed form.
    EXPECT_EQ(p.messages()[0], "Kovrin Message: Failed to initialise palette.");
}

TEST(HeadlessWindow, PresentKeepsACopyOfTheFrame) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.window().openDevice());
    ASSERT_TRUE(p.window().openFrame(640, 480));
    Surface s(640, 480);
    // Row 3, column 5: rows are pitch bytes apart, while at() below takes the column first.
    s.pixels()[3 * s.pitch() + 5] = 77;
    ASSERT_TRUE(p.window().present(s));
    // Changes the source after presenting; a frame that merely pointed at the surface would now
    // read 1 instead of 77.
    s.pixels()[3 * s.pitch() + 5] = 1;
    EXPECT_EQ(p.presentedFrame().at(5, 3), 77);
    EXPECT_EQ(p.presentedFrame().at(0, 0), 0);
    EXPECT_EQ(p.presentCount(), 1);
}

// Each --fail kind breaks its own step and no other.
TEST(HeadlessFailures, EachKindFailsOnlyItsStep) {
    // The expected result of each step, in the order the loop runs them; lostLater tells whether
    // the frame is gone after enough presents.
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
        // Every step is tried even after an earlier one has failed. That shows the palette and
        // keyboard still working when there is no display.
        EXPECT_EQ(w.openDevice(), c.device);
        EXPECT_EQ(w.openFrame(640, 480), c.frame);
        Colour entries[256] = {};
        EXPECT_EQ(w.setPalette(entries), c.palette);
        EXPECT_EQ(p.openInput(), c.keyboard);
        // The Display and Surfaces cases have no frame to present to or lose, so they end here.
        if (!c.frame) continue;
        Surface s(640, 480);
        EXPECT_FALSE(w.frameLost());
        // The frame must be whole before these presents. In the Restore case it is lost by the
        // time they are done, and restoring it is refused; elsewhere restoring succeeds with
        // nothing lost.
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
    // Names are matched by exact case, and an empty name is refused too.
    EXPECT_FALSE(parseFailStep("Display", step));
    EXPECT_FALSE(parseFailStep("", step));
}

TEST(HeadlessSound, RecordsTheTagsPlayedSinceTheLastTake) {
    HeadlessPlatform p;
    SoundDevice& d = p.sound();
    ASSERT_TRUE(d.open());
    const uint8_t samples[4] = {128, 129, 130, 131};
    // The first argument is the tag that takeSounds reports; the returned voice number is what
    // play and destroyVoice take.
    int a = d.createVoice(228, samples, 4);
    int b = d.createVoice(180, samples, 4);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(d.play(b));
    EXPECT_TRUE(d.play(a));
    // Tags come back in the order played, b before a, not in the order the voices were made.
    // Taking them empties the record.
    EXPECT_EQ(p.takeSounds(), (std::vector<int>{180, 228}));
    EXPECT_TRUE(p.takeSounds().empty());
    d.destroyVoice(a);
    // Playing a destroyed voice is refused and leaves no tag behind.
    EXPECT_FALSE(d.play(a));
    EXPECT_TRUE(p.takeSounds().empty());
}

TEST(HeadlessSound, WithoutADeviceNothingOpensOrPlays) {
    HeadlessOptions o;
    o.noSoundDevice = true;
    HeadlessPlatform p(o);
    const uint8_t samples[2] = {1, 2};
    EXPECT_FALSE(p.sound().open());
    // -1 stands for no voice; the voices made on a working device are expected to be 0 or more.
    EXPECT_EQ(p.sound().createVoice(228, samples, 2), -1);
    EXPECT_FALSE(p.sound().play(0));
    EXPECT_TRUE(p.takeSounds().empty());
}

TEST(HeadlessSequencer, RecordsRequestsAndOpensOnlyFilesThatExist) {
    TempFolder folder;
    const std::string path = folder.file("tune.mid");
    // An empty file is enough, as the open below succeeds without any music data in it.
    writeFile(path, "");

    HeadlessPlatform p;
    Sequencer& s = p.sequencer();
    // Refused requests are recorded as well: this open and the play after it are the first two
    // entries below, with the path cut down to its file name.
    EXPECT_FALSE(s.open("/nowhere/Music02.mid"));
    EXPECT_FALSE(s.play(true));
    EXPECT_FALSE(p.endTune());
    EXPECT_TRUE(s.open(path));
    EXPECT_TRUE(s.play(true));
    EXPECT_TRUE(s.stop());
    EXPECT_FALSE(p.endTune());  // a stopped tune never ends by itself
    // After a stop, play(false) goes on with the tune and is recorded as "resume"; play(true) is
    // recorded as "play 0".
    EXPECT_TRUE(s.play(false));
    EXPECT_TRUE(s.closeAll());
    const std::string name = "tune.mid";
    EXPECT_EQ(p.takeMusic(), (std::vector<std::string>{"open Music02.mid", "play 0", "open " + name,
                                                       "play 0", "stop", "resume", "close"}));
    EXPECT_TRUE(p.takeMusic().empty());

    EXPECT_TRUE(s.open(path));
    EXPECT_TRUE(s.play(true));
    // Clears whatever is queued so far, so the single event expected later can come only from
    // endTune.
    drain(p.window());
    EXPECT_TRUE(p.endTune());
    std::vector<Event> events = drain(p.window());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::TuneEnded);
    EXPECT_FALSE(p.endTune());  // once
}

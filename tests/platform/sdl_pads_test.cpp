// The SDL backend's pads against SDL itself: virtual pads that SDL reports as devices
// plugged in, pulled out, moved and pressed, through the real controller and joystick
// paths, into the events the game gets and on into a headless game.
#include "platform/sdl/sdl_pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <tuple>
#include <vector>

#include "app/game_app.h"
#include "gfx/direction.h"
#include "match/match_scene.h"
#include "match/painter.h"
#include "menus/match_settings.h"
#include "platform/key_codes.h"
#include "tests/flow/match_fixture.h"
#include "tests/support/test_game.h"

namespace {

using platform::Event;
using platform::EventKind;

// Virtual pads attached to SDL; the SDL events they cause go through SdlPads.
class VirtualPads {
public:
    VirtualPads() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        opened_ = pads_.open();
    }
    ~VirtualPads() {
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
            if (SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
        pads_.close();
    }
    bool opened() const { return opened_; }

    // A controller SDL knows (it maps virtual controllers itself), or a plain joystick of
    // two axes, four buttons and a hat. Returns its number for the calls below.
    int attach(bool controller) {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_ARCADE_STICK;
        d.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
        d.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 4;
        d.nhats = controller ? 0 : 1;
        d.name = controller ? "virtual pad" : "virtual stick";
        int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) return -1;
        // Held open here too, so that its state can be set.
        SDL_Joystick* j = SDL_JoystickOpen(index);
        handles_.push_back(j);
        return static_cast<int>(handles_.size()) - 1;
    }
    void detach(int pad) {
        SDL_Joystick* j = handles_[pad];
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
        SDL_JoystickClose(j);
        handles_[pad] = nullptr;
    }
    void button(int pad, int button, bool down) {
        SDL_JoystickSetVirtualButton(handles_[pad], button, down ? 1 : 0);
    }
    void axis(int pad, int axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(handles_[pad], axis, value);
    }
    void hat(int pad, Uint8 value) { SDL_JoystickSetVirtualHat(handles_[pad], 0, value); }

    // What the game is told of everything SDL reported since the last call.
    std::deque<Event> events() {
        SDL_PumpEvents();
        std::deque<Event> out;
        SDL_Event in;
        while (SDL_PollEvent(&in)) pads_.translate(in, out);
        return out;
    }

private:
    platform::SdlPads pads_;
    bool opened_ = false;
    std::vector<SDL_Joystick*> handles_;
};

std::vector<Event> only(const std::deque<Event>& events, EventKind kind) {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

class SdlPadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pads.opened()) GTEST_SKIP() << "SDL has no joystick support here: " << SDL_GetError();
    }
    VirtualPads pads;
};

TEST_F(SdlPadsTest, ControllersAndPlainJoysticksBecomePadEvents) {
    int controller = pads.attach(true), stick = pads.attach(false);
    ASSERT_GE(controller, 0);
    ASSERT_GE(stick, 0);
    std::deque<Event> plugged = pads.events();
    std::vector<Event> added = only(plugged, EventKind::PadAdded);
    ASSERT_EQ(added.size(), 2u) << "one each, though SDL reports a controller twice";
    EXPECT_NE(added[0].pad, added[1].pad);
    const int controllerId = added[0].pad, stickId = added[1].pad;
    // Each tells how it stands: sticks at rest, nothing pressed.
    for (const Event& e : plugged)
        if (e.kind != EventKind::PadAdded) {
            EXPECT_EQ(e.kind, EventKind::PadAxis);
            EXPECT_EQ(e.value, 32768);
        }

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::tuple<EventKind, int, int, int>> expected;  // kind, pad, control, value
    } cases[] = {
        {"A",
         [&] { pads.button(controller, SDL_CONTROLLER_BUTTON_A, true); },
         {{EventKind::PadButtonDown, controllerId, platform::PadA, 0}}},
        {"A let go",
         [&] { pads.button(controller, SDL_CONTROLLER_BUTTON_A, false); },
         {{EventKind::PadButtonUp, controllerId, platform::PadA, 0}}},
        {"Back, Start, d-pad left",
         [&] {
             pads.button(controller, SDL_CONTROLLER_BUTTON_BACK, true);
             pads.button(controller, SDL_CONTROLLER_BUTTON_START, true);
             pads.button(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
         },
         {{EventKind::PadButtonDown, controllerId, platform::PadBack, 0},
          {EventKind::PadButtonDown, controllerId, platform::PadStart, 0},
          {EventKind::PadButtonDown, controllerId, platform::PadLeft, 0}}},
        {"the left stick, full left then down",
         [&] {
             pads.axis(controller, SDL_CONTROLLER_AXIS_LEFTX, -32768);
             pads.axis(controller, SDL_CONTROLLER_AXIS_LEFTY, 32767);
         },
         {{EventKind::PadAxis, controllerId, platform::PadAxisX, 0},
          {EventKind::PadAxis, controllerId, platform::PadAxisY, 65535}}},
        {"what the game has no use for",
         [&] {
             pads.button(controller, SDL_CONTROLLER_BUTTON_GUIDE, true);
             pads.axis(controller, SDL_CONTROLLER_AXIS_RIGHTX, 20000);
         },
         {}},
        {"a plain joystick's third button and second axis",
         [&] {
             pads.button(stick, 2, true);
             pads.axis(stick, 1, 32767);
         },
         {{EventKind::PadButtonDown, stickId, platform::PadX, 0},
          {EventKind::PadAxis, stickId, platform::PadAxisY, 65535}}},
        {"its hat up and right, then centred",
         [&] {
             pads.hat(stick, SDL_HAT_RIGHTUP);
             pads.events();  // the first half, checked below by the second
             pads.hat(stick, SDL_HAT_CENTERED);
         },
         {{EventKind::PadButtonUp, stickId, platform::PadUp, 0},
          {EventKind::PadButtonUp, stickId, platform::PadRight, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        std::deque<Event> got = pads.events();
        // SDL reports a plain joystick's axes at rest once, the first time it reads it.
        std::vector<std::tuple<EventKind, int, int, int>> seen, expected = c.expected;
        for (const Event& e : got)
            if (!(e.kind == EventKind::PadAxis && e.value == 32768))
                seen.emplace_back(e.kind, e.pad, e.control,
                                  e.kind == EventKind::PadAxis ? e.value : 0);
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    }

    pads.hat(stick, SDL_HAT_LEFTDOWN);
    std::vector<Event> hat = only(pads.events(), EventKind::PadButtonDown);
    ASSERT_EQ(hat.size(), 2u);
    EXPECT_EQ(hat[0].control, platform::PadDown);
    EXPECT_EQ(hat[1].control, platform::PadLeft);

    pads.detach(controller);
    std::deque<Event> gone = pads.events();
    std::vector<Event> removed = only(gone, EventKind::PadRemoved);
    ASSERT_EQ(removed.size(), 1u) << "one, though SDL reports it twice";
    EXPECT_EQ(removed[0].pad, controllerId);
    // Its buttons let go as it went are nobody's now.
    pads.detach(stick);
    ASSERT_EQ(only(pads.events(), EventKind::PadRemoved).size(), 1u);
}

// The real pads in a whole game: the events SDL's pads give, handed to a headless game as
// its window would hand them.
class SdlPadsGameTest : public SdlPadsTest {
protected:
    void deliver(TestGame& game) {
        for (const Event& e : pads.events()) game.platform().postEvent(e);
        game.deliverEvents();
    }
    void frames(TestGame& game, int n) {
        for (int i = 0; i < n; ++i) {
            deliver(game);
            game.frame();
        }
    }
};

TEST_F(SdlPadsGameTest, FourPadsSteerFourPaintersAndAnUnpluggedOneStops) {
    MatchSetup setup;
    setup.kinds = {{HUMAN, HUMAN, HUMAN, HUMAN}};
    TestGame game(3);
    int pad[4];
    for (int& p : pad) ASSERT_GE(p = pads.attach(true), 0);
    applySetup(game.app().settings(), setup);
    game.app().setSceneId(SceneMatchStart);
    frames(game, 1 + 21 + 80);
    MatchScene& scene = *game.app().sceneAs<MatchScene>();
    ASSERT_EQ(scene.phase(), PhasePlay);

    int before[4];
    for (int i = 0; i < 4; ++i) before[i] = scene.painter(i).getHeading();
    // Stick left, stick right, d-pad left, d-pad right: 4 steps a frame, left is +.
    pads.axis(pad[0], SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pads.axis(pad[1], SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pads.button(pad[2], SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads.button(pad[3], SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frames(game, 5);
    const int turned[4] = {20, -20, 20, -20};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.painter(i).getHeading(), wrapDirection(before[i] + turned[i]))
            << "painter " << i;

    // Pad 3 goes, its d-pad still held: PLAYER 3 is left to the keys, the others go on.
    for (int i = 0; i < 4; ++i) before[i] = scene.painter(i).getHeading();
    pads.detach(pad[2]);
    frames(game, 5);
    EXPECT_EQ(scene.painter(2).getHeading(), before[2]);
    EXPECT_EQ(scene.painter(0).getHeading(), wrapDirection(before[0] + 20));
    game.press(platform::key::N);
    frames(game, 2);
    EXPECT_EQ(scene.painter(2).getHeading(), wrapDirection(before[2] + 8))
        << "its keys still steer";
    game.release(platform::key::N);

    // A new pad takes the free player.
    int fresh = pads.attach(true);
    ASSERT_GE(fresh, 0);
    pads.axis(fresh, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    before[2] = scene.painter(2).getHeading();
    frames(game, 3);
    EXPECT_EQ(scene.painter(2).getHeading(), wrapDirection(before[2] - 12));
}

TEST_F(SdlPadsGameTest, APadPluggedInAtTheSetupScreenConfirmsButNotDuringItsWipe) {
    TestGame game(4);
    game.app().setSceneId(SceneSetupStart);
    frames(game, 3);
    ASSERT_EQ(game.app().sceneId(), SceneSetup);
    int pad = pads.attach(true);
    ASSERT_GE(pad, 0);
    // Pressed and let go during the opening wipe: nothing, then or later.
    pads.button(pad, SDL_CONTROLLER_BUTTON_A, true);
    frames(game, 1);
    pads.button(pad, SDL_CONTROLLER_BUTTON_A, false);
    frames(game, 60);
    ASSERT_EQ(game.app().sceneId(), SceneSetup);
    game.sounds();
    pads.button(pad, SDL_CONTROLLER_BUTTON_A, true);
    frames(game, 1);
    pads.button(pad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(game.sounds(), std::vector<int>{176});
    frames(game, 25);
    EXPECT_EQ(game.app().sceneId(), SceneMatch) << "START with the default settings";
}

}  // namespace

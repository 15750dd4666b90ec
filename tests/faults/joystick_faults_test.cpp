// No joystick, or one that stops answering after start-up. A stick that no longer answers
// reads as x = y = 0: pointing up-left, no buttons. The menus know no up-left, so they do
// not move; pink's human painter takes it as its left turn, exactly as a held Left arrow.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/faults/fault_fixture.h"

namespace {

platform::HeadlessOptions withJoystick(bool plugged) {
    platform::HeadlessOptions o;
    o.pads = plugged ? 1 : 0;
    return o;
}

// What a game shows, frame by frame: brought to a place by `reach`, then `frames` more
// frames with `during` called before each.
std::vector<std::string> watch(const platform::HeadlessOptions& options,
                               const std::function<bool(drive::Player&, TestGame&)>& reach,
                               const std::function<void(TestGame&)>& during, int frames) {
    std::vector<std::string> seen;
    TestGame game(21, options);
    drive::Player player(game);
    if (!reach(player, game)) {
        ADD_FAILURE() << player.failure();
        return seen;
    }
    for (int i = 0; i < frames; ++i) {
        during(game);
        game.frame();
        seen.push_back(faults::snapshot(game));
    }
    return seen;
}

void expectSame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
}

const auto deadStick = [](TestGame& g) { g.platform().setJoystick(0, 0, 0); };
const auto nothing = [](TestGame&) {};

// In the match the default settings give pink a human painter.
bool inPlay(drive::Player& p, TestGame& g) {
    return p.toTitle() && p.menuTap(drive::key::Return) && p.untilScene(SceneSetup, 100) &&
           p.menuTap(drive::key::Return) && faults::inMatchPhase(p, g, PhasePlay, 200);
}

TEST(DeadJoystick, SteersPinkAsAHeldLeftArrow) {
    auto held = [](int code) { return [code](TestGame& g) { g.press(code); }; };
    std::vector<std::string> dead = watch(withJoystick(true), inPlay, deadStick, 300);
    std::vector<std::string> left = watch(withJoystick(true), inPlay, held(drive::key::Left), 300);
    expectSame(dead, left);
    // The painter did turn: a stick at rest is not the same.
    std::vector<std::string> resting = watch(withJoystick(true), inPlay, nothing, 300);
    ASSERT_EQ(resting.size(), dead.size());
    EXPECT_NE(resting.back(), dead.back());
}

TEST(DeadJoystick, TheArrowsStillWin) {
    auto rightOnDeadStick = [](TestGame& g) {
        g.platform().setJoystick(0, 0, 0);
        g.press(drive::key::Right);
    };
    auto right = [](TestGame& g) { g.press(drive::key::Right); };
    expectSame(watch(withJoystick(true), inPlay, rightOnDeadStick, 300),
               watch(withJoystick(true), inPlay, right, 300));
}

// The menus take up and down only; a stick stuck up-left moves no cursor and presses
// nothing, and the keys still work.
TEST(DeadJoystick, LeavesTheMenusAlone) {
    struct Menu {
        const char* name;
        std::function<bool(drive::Player&, TestGame&)> reach;
    } menus[] = {
        {"title", [](drive::Player& p, TestGame&) { return p.toTitle(); }},
        {"setup",
         [](drive::Player& p, TestGame&) {
             return p.toTitle() && p.menuTap(drive::key::Return) && p.untilScene(SceneSetup, 100);
         }},
        {"ranking",
         [](drive::Player& p, TestGame&) {
             return p.toTitle() && p.menuChoose(TitleRankingMode, 3) &&
                    p.menuTap(drive::key::Return) && p.untilScene(SceneRanking, 100);
         }},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.name);
        expectSame(watch(withJoystick(true), m.reach, deadStick, 150),
                   watch(withJoystick(true), m.reach, nothing, 150));
    }
    TestGame game(21, withJoystick(true));
    drive::Player player(game);
    ASSERT_TRUE(player.toTitle()) << player.failure();
    game.platform().setJoystick(0, 0, 0);
    ASSERT_TRUE(player.menuChoose(TitleRankingMode, 3) && player.menuTap(drive::key::Return) &&
                player.untilScene(SceneRanking, 100))
        << player.failure();
}

// Without a joystick, whatever the stick would say is never read: the game is the same.
TEST(NoJoystick, StickAndButtonsAreNeverRead) {
    auto wild = [](TestGame& g) {
        static const uint32_t xs[] = {0, 65535, 32767, 0};
        uint32_t n = g.app().loop().frameCount;
        g.platform().setJoystick(xs[n % 4], xs[(n / 3) % 4], n % 7 == 0 ? 3u : 0u);
    };
    expectSame(watch(withJoystick(false), inPlay, wild, 300),
               watch(withJoystick(false), inPlay, nothing, 300));
    expectSame(watch(
                   withJoystick(false), [](drive::Player& p, TestGame&) { return p.toTitle(); },
                   wild, 150),
               watch(
                   withJoystick(false), [](drive::Player& p, TestGame&) { return p.toTitle(); },
                   nothing, 150));
}

}  // namespace

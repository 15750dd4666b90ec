// The online room's screen, with a room whose answers each case sets: what it shows in each
// phase, what the keys do there, the room code typed, and how the setup screen reaches it.
#include "online/room_scene.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "menus/match_settings.h"
#include "menus/menu_phase.h"
#include "menus/setup_scene.h"
#include "online/room_code_entry.h"
#include "online/screen_text.h"
#include "platform/key_codes.h"
#include "tests/app/loop_run.h"
#include "tests/menus/menu_fixture.h"
#include "tests/online/fake_lobby.h"
#include "tests/soak/game_driver.h"

namespace {

using namespace platform::key;
using Phase = net::OnlineLobby::Phase;
using net::SeatKind;
using Lines = std::vector<std::string>;

RoomScene* room(TestGame& game) { return game.app().sceneAs<RoomScene>(); }

// A room four players could sit in: this game's player, one at another game, the computer,
// and a seat nobody has taken.
LobbyScript fourSeats(Phase phase, bool host) {
    LobbyScript s;
    s.phase = phase;
    s.host = host;
    s.code = "ABCD-EFGH";
    s.seats = {seat(SeatKind::Local, "anna"), seat(SeatKind::Online, "bo"),
               seat(SeatKind::Computer), seat(SeatKind::Empty)};
    return s;
}

// The game, its rooms played by `script`, in the room's screen after its opening wipe.
void openRoom(TestGame& game, LobbyScript& script, bool join = false) {
    useFakeLobbies(game.app(), script);
    if (!join) {
        OnlineRequest host;
        game.app().goOnline(host);
    }
    openScene(game, SceneRoomStart);
    ASSERT_NE(room(game), nullptr);
}

// The glyphs of `text`, centred on the screen with their top at `y`, in the back buffer.
void expectCentredText(TestGame& game, int y, const std::string& text) {
    Sprite glyphs(bitmaps::FontGlyphs);
    const Surface& g = *glyphs.getSurface();
    const int x0 = (640 - static_cast<int>(text.size()) * 11) / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int frame = c >= 'A' && c <= 'Z'   ? c - 'A'
                          : c >= '0' && c <= '9' ? 26 + c - '0'
                          : c == '-'             ? 36
                                                 : -1;
        if (frame < 0) continue;
        for (int gy = 0; gy < 18; ++gy)
            for (int gx = 0; gx < 11; ++gx) {
                const uint8_t v = g.pixels()[(frame * 18 + gy) * g.pitch() + gx];
                if (v == g.colourKey()) continue;
                ASSERT_EQ(pixelAt(game, x0 + static_cast<int>(i) * 11 + gx, y + gy), v)
                    << text << ": glyph " << c << " at " << gx << "," << gy;
            }
    }
}

TEST(RoomScene, WhatEachPhaseShows) {
    struct Case {
        const char* what;
        LobbyScript script;
        Lines lines;
        int cursor;
    };
    LobbyScript failed;
    failed.phase = Phase::Failed;
    failed.message = "the hub at 10.0.0.5:7777 did not answer";
    LobbyScript stopped = fourSeats(Phase::Ended, false);
    stopped.message = "the games went different ways at frame 75";
    LobbyScript hostJoining;
    hostJoining.phase = Phase::Connecting;
    LobbyScript joinerJoining = hostJoining;
    joinerJoining.host = false;
    LobbyScript named = fourSeats(Phase::InRoom, true);
    named.seats[1].name = "very long name: of a player";
    const Case cases[] = {
        {"hosting, before the hub gave a room",
         hostJoining,
         {"ONLINE ROOM", "ASKING THE HUB FOR A ROOM"},
         RowBack},
        {"joining, before the hub answered",
         joinerJoining,
         {"ONLINE ROOM", "REACHING THE HUB"},
         RowBack},
        {"the host in its room: the code and who sits where",
         fourSeats(Phase::InRoom, true),
         {"ROOM ABCD-EFGH", "LOCAL ANNA", "ONLINE BO", "COMPUTER", "OPEN"},
         RowStart},
        {"another seat in the room waits for the host",
         fourSeats(Phase::InRoom, false),
         {"ROOM ABCD-EFGH", "WAITING FOR THE HOST TO START", "LOCAL ANNA", "ONLINE BO", "COMPUTER",
          "OPEN"},
         RowBack},
        {"a name the font cannot show, cut to the seat's place",
         named,
         {"ROOM ABCD-EFGH", "LOCAL ANNA", "ONLINE VERY LONG NAME  OF", "COMPUTER", "OPEN"},
         RowStart},
        {"no room: why",
         failed,
         {"ONLINE ROOM", "NO ROOM", "THE HUB AT 10.0.0.5 7777 DID NOT ANSWER"},
         RowBack},
        {"a match stopped for everyone: why",
         stopped,
         {"ROOM ABCD-EFGH", "THE MATCH IS OVER", "THE GAMES WENT DIFFERENT WAYS AT FRAME 75"},
         RowBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyScript script = c.script;
        TestGame game;
        openRoom(game, script);
        game.frame();
        EXPECT_EQ(room(game)->lines(), c.lines);
        EXPECT_EQ(room(game)->cursor(), c.cursor);
        // The heading is drawn in the game's font, as the lines say.
        expectCentredText(game, 140, c.lines[0]);
        EXPECT_GT(script.services, 0) << "the game serves its room every frame";
        // The trace gives the code and the seats' kinds (Empty 0, Local 1, Online 2,
        // Computer 3) to a script joining from another game.
        const std::string trace = room(game)->traceFields();
        std::string seats = "[";
        for (int j = 0; j < 4; ++j)
            seats += (j ? "," : "") + std::to_string(static_cast<int>(script.seats[j].kind));
        EXPECT_NE(trace.find("\"code\":\"" + script.code + "\",\"seats\":" + seats + "]"),
                  std::string::npos)
            << trace;
    }
}

TEST(RoomScene, WhatTheKeysDo) {
    struct Case {
        const char* what;
        LobbyScript script;
        std::vector<std::vector<int>> chords;
        int starts;
        uint8_t kinds[4];  // of the match started, when one is
        int sceneAfter;    // after the closing wipe, if any
        bool online;       // still in the room afterwards
    };
    const Case cases[] = {
        {"the host starts: the seats' players and the computer, the open seat to the computer",
         fourSeats(Phase::InRoom, true),
         {{Return}},
         1,
         {HUMAN, HUMAN, COMPUTER, COMPUTER},
         SceneRoom,
         true},
        {"the host leaves the open seat to nobody",
         fourSeats(Phase::InRoom, true),
         {{Up}, {Return}, {Down}, {Return}},
         1,
         {HUMAN, HUMAN, COMPUTER, DISABLED},
         SceneRoom,
         true},
        {"a seat someone has is not the host's to change",
         fourSeats(Phase::InRoom, true),
         {{Up}, {Up}, {Return}, {Down}, {Down}, {Return}},
         1,
         {HUMAN, HUMAN, COMPUTER, COMPUTER},
         SceneRoom,
         true},
        {"START twice asks once",
         fourSeats(Phase::InRoom, true),
         {{Return}, {Return}},
         1,
         {HUMAN, HUMAN, COMPUTER, COMPUTER},
         SceneRoom,
         true},
        {"another seat cannot start: its Return leaves",
         fourSeats(Phase::InRoom, false),
         {{Return}},
         0,
         {},
         SceneSetup,
         false},
        {"Escape leaves the room for the game's own setup screen",
         fourSeats(Phase::InRoom, true),
         {{Escape}},
         0,
         {},
         SceneSetup,
         false},
        {"no room: Return goes back",
         [] {
             LobbyScript s;
             s.phase = Phase::Failed;
             return s;
         }(),
         {{Return}},
         0,
         {},
         SceneSetup,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyScript script = c.script;
        TestGame game;
        openRoom(game, script);
        for (const auto& keys : c.chords) chord(game, keys);
        game.frames(30);
        ASSERT_EQ(static_cast<int>(script.starts.size()), c.starts);
        if (c.starts) {
            const ReplaySettings& s = script.starts[0];
            EXPECT_EQ(s.battleMode, 1) << "online matches are battles";
            EXPECT_EQ(s.winsNeeded, 2);
            EXPECT_EQ(s.singleBattle, 1);
            for (int j = 0; j < 4; ++j) EXPECT_EQ(s.kinds[j], c.kinds[j]) << "seat " << j;
        }
        EXPECT_EQ(game.app().sceneId(), c.sceneAfter);
        EXPECT_EQ(game.app().onlineLobby() != nullptr, c.online);
        EXPECT_EQ(script.leaves, c.online ? 0 : 1) << "leaving tells the room";
    }
}

// The host who asked for a room waits for the hub on BACK (the way out); once seated, the
// arrows are on START.
TEST(RoomScene, TheHostsArrowsGoToStartOnceSeated) {
    LobbyScript script;
    TestGame game;
    script.host = true;
    openRoom(game, script);
    game.frame();
    EXPECT_EQ(room(game)->cursor(), RowBack);
    script = fourSeats(Phase::InRoom, true);
    game.frame();
    EXPECT_EQ(room(game)->cursor(), RowStart);
    chord(game, {Up});
    game.frames(3);
    EXPECT_EQ(room(game)->cursor(), RowPlayer4) << "and stay where the host puts them";
}

TEST(RoomScene, TheHostsSettingsGoWithTheMatch) {
    LobbyScript script = fourSeats(Phase::InRoom, true);
    TestGame game;
    openRoom(game, script);
    // WIN MATCH to 3, TEAM, then START.
    for (const auto& keys : std::vector<std::vector<int>>{
             {Down}, {Down}, {Return}, {Down}, {Return}, {Up}, {Up}, {Up}})
        chord(game, keys);
    ASSERT_EQ(room(game)->cursor(), RowStart);
    chord(game, {Return});
    ASSERT_EQ(script.starts.size(), 1u);
    EXPECT_EQ(script.starts[0].winsNeeded, 3);
    EXPECT_EQ(script.starts[0].singleBattle, 0);
    EXPECT_EQ(room(game)->lines()[1], "STARTING");
}

// The match begins for every seat once the room says so, and the room's message is drawn
// over it; a stopped match (or a failed room) comes back to the room's screen.
TEST(RoomScene, TheMatchAndHowItStops) {
    struct Case {
        const char* what;
        Phase phase;
        const char* message;
        int scene;
    };
    const Case cases[] = {
        {"stopped for everyone", Phase::Ended, "the games went different ways", SceneRoom},
        {"the room failed", Phase::Failed, "the hub went away", SceneRoom},
        {"over without a word: the match ends as it does", Phase::Ended, "", SceneMatch},
        {"stalled: the match stays", Phase::Stalled, "waiting for PLAYER 2", SceneMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyScript script = fourSeats(Phase::InRoom, false);
        TestGame game;
        openRoom(game, script);
        script.phase = Phase::Playing;
        ASSERT_TRUE(game.runUntilScene(SceneMatch, 5));
        game.frames(3);
        script.phase = c.phase;
        script.message = c.message;
        game.frames(2);
        EXPECT_EQ(game.app().sceneId(), c.scene);
        // Over the match, on its plate, the room's message.
        if (c.scene == SceneMatch && *c.message)
            expectCentredText(game, 124, screenText(c.message));
        if (c.scene == SceneRoom) {
            game.frames(25);
            EXPECT_EQ(room(game)->lines().back(), screenText(c.message));
        }
    }
}

// Offline, the game pauses when its window loses the focus; in a room it goes on serving
// the room (the host has gone to hand out the code).
TEST(RoomScene, GoingAwayDoesNotPauseARoom) {
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "in a room" : "offline");
        LobbyScript script = fourSeats(Phase::InRoom, true);
        TestGame game;
        if (online) {
            openRoom(game, script);
        } else {
            openScene(game, SceneSetupStart);
        }
        game.platform().focus(false);
        game.frame();
        EXPECT_EQ(game.app().loop().paused, online ? 0 : 1);
        const int before = script.services;
        game.frames(5);
        if (online) {
            EXPECT_EQ(script.services, before + 5);
        }
    }
}

// Typing the code of the room to join.
// A match left while it goes on for the others (its scene ended here) comes back to the
// room's screen, which does not start it again.
TEST(RoomScene, AMatchLeftHereIsNotStartedAgain) {
    LobbyScript script = fourSeats(Phase::InRoom, false);
    TestGame game;
    openRoom(game, script);
    script.phase = Phase::Playing;
    ASSERT_TRUE(game.runUntilScene(SceneMatch, 5));
    game.app().setSceneId(SceneSetupStart);
    ASSERT_TRUE(game.runUntilScene(SceneRoom, 5));
    game.frames(40);
    EXPECT_EQ(game.app().sceneId(), SceneRoom);
    EXPECT_EQ(room(game)->lines()[1], "THE MATCH IS ON");
    chord(game, {Escape});
    ASSERT_TRUE(game.runUntilScene(SceneSetup, 30));
    EXPECT_EQ(script.leaves, 1);
}

TEST(RoomScene, TypingTheCode) {
    struct Case {
        const char* what;
        std::vector<std::string> typing;  // each typed in one frame; "\b" Backspace, "\n" Return
        std::string typed;                // what the field holds then
        std::string joined;               // the room asked for; "" none
        std::string problem;              // the last line; "" none
    };
    const Case cases[] = {
        {"lower case reads as capitals", {"abcd", "2345", "\n"}, "ABCD2345", "ABCD-2345", ""},
        {"the look-alikes are in no code", {"OI01AB"}, "AB", "", ""},
        {"the dash may be typed", {"ABCD-", "EFGH\n"}, "ABCDEFGH", "ABCD-EFGH", ""},
        {"nothing past eight", {"ABCDEFGHJK"}, "ABCDEFGH", "", ""},
        {"Backspace takes the last one back",
         {"ABCDX", "\b", "EFGH", "\n"},
         "ABCDEFGH",
         "ABCD-EFGH",
         ""},
        {"Backspace on nothing", {"\b\bA"}, "A", "", ""},
        {"too short is refused and can be finished",
         {"ABCDEFG\n"},
         "ABCDEFG",
         "",
         "A ROOM CODE HAS 8 LETTERS OR DIGITS"},
        {"P is a letter of the code, not a pause", {"PPPP"}, "PPPP", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyScript script;
        TestGame game;
        script.host = false;
        openRoom(game, script, true);
        EXPECT_EQ(room(game)->lines()[0], "JOIN A ROOM");
        for (const std::string& keys : c.typing) {
            for (char ch : keys) {
                const int code = ch == '\b'   ? Backspace
                                 : ch == '\n' ? Return
                                              : drive::keyFor(static_cast<char>(std::toupper(ch)));
                game.press(code);
                game.release(code);
            }
            game.frame();
        }
        EXPECT_EQ(game.app().loop().paused, 0);
        if (c.joined.empty()) {
            EXPECT_TRUE(script.requests.empty());
            EXPECT_EQ(room(game)->typed(), c.typed);
            const Lines lines = room(game)->lines();
            EXPECT_EQ(lines[2], roomCodeField(c.typed));
            EXPECT_EQ(lines.back(),
                      c.problem.empty() ? "RETURN JOINS - ESCAPE GOES BACK" : c.problem);
            expectCentredText(game, 224, roomCodeField(c.typed));
        } else {
            ASSERT_EQ(script.requests.size(), 1u);
            EXPECT_FALSE(script.requests[0].host);
            EXPECT_EQ(script.requests[0].code, c.joined);
            game.frame();
            EXPECT_EQ(room(game)->lines(), (Lines{"ONLINE ROOM", "REACHING THE HUB"}));
        }
    }
}

TEST(RoomScene, EscapeFromTheCodeGoesBackOffline) {
    LobbyScript script;
    TestGame game;
    openRoom(game, script, true);
    chord(game, {A});
    chord(game, {Escape});
    ASSERT_TRUE(game.runUntilScene(SceneSetup, 30));
    EXPECT_TRUE(script.requests.empty());
    EXPECT_EQ(game.app().onlineLobby(), nullptr);
    EXPECT_NE(game.app().sceneAs<SetupScene>(), nullptr);
}

// H on the setup screen hosts a room, J opens the code's field; the offline setup screen
// comes back once the room is left.
TEST(RoomScene, ReachedFromTheSetupScreen) {
    struct Case {
        int key;
        size_t requests;
        const char* heading;
    };
    const Case cases[] = {{H, 1, "ONLINE ROOM"}, {J, 0, "JOIN A ROOM"}};
    for (const Case& c : cases) {
        LobbyScript script;
        TestGame game;
        useFakeLobbies(game.app(), script);
        openScene(game, SceneSetupStart);
        chord(game, {c.key});
        EXPECT_EQ(game.sounds(), std::vector<int>{176});
        ASSERT_TRUE(game.runUntilScene(SceneRoom, 30));
        game.frames(21);
        ASSERT_EQ(script.requests.size(), c.requests);
        if (c.requests) {
            EXPECT_TRUE(script.requests[0].host);
        }
        EXPECT_EQ(room(game)->lines()[0], c.heading);
        chord(game, {Escape});
        ASSERT_TRUE(game.runUntilScene(SceneSetup, 30));
        EXPECT_NE(game.app().sceneAs<SetupScene>(), nullptr);
        EXPECT_EQ(game.app().onlineLobby(), nullptr);
    }
}

// Without a way to the hub the room fails at once and says so.
TEST(RoomScene, AGameWithoutOnlinePlaySaysSo) {
    TestGame game;
    game.app().goOnline(OnlineRequest());
    openScene(game, SceneRoomStart);
    EXPECT_EQ(room(game)->lines(),
              (Lines{"ONLINE ROOM", "NO ROOM", "THIS GAME WAS BUILT WITHOUT ONLINE PLAY"}));
}

}  // namespace

namespace {

// Paused by P in a room, the real loop still serves the room every frame's time instead of
// sleeping until the next event.
TEST(RoomScene, APausedGameStillServesItsRoom) {
    LobbyScript script = fourSeats(Phase::InRoom, true);
    LoopRun r;
    useFakeLobbies(*r.app, script);
    r.runOptions.online = true;  // as --host
    int pausedWaits = 0, servicesAtPause = -1;
    r.onFrame = [&](unsigned frame) {
        if (frame == 40) {
            r.platform.postEvent({platform::EventKind::KeyDown, platform::key::P, false});
            r.platform.postEvent({platform::EventKind::KeyUp, platform::key::P, false});
        }
    };
    r.onWait = [&](int timeoutMs) {
        if (!r.app->loop().paused) return;
        if (servicesAtPause < 0) servicesAtPause = script.services;
        EXPECT_GE(timeoutMs, 0) << "a paused room's loop never waits for ever";
        EXPECT_LE(timeoutMs, 40);
        if (++pausedWaits == 10) r.platform.close();
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(pausedWaits, 10);
    EXPECT_GE(script.services - servicesAtPause, 9);
    EXPECT_EQ(r.app->sceneId(), SceneRoom) << "still in the room's screen";
}

}  // namespace

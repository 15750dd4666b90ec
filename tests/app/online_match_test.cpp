// Two whole games in one room on a hub, in this process over a lossy simulated network, as
// the real game plays it: the host's start makes the match on both with the host's
// settings, each game's PLAYER 1 keys steer its own seat, P from either game stops the
// match on both at the same frame, the host's Escape ends it on both, and the two replays
// of the match are the same file, with no pause of the loop on either game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "match/match_scene.h"
#include "match/replay_desk.h"
#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "match/status_bar.h"
#include "menus/match_settings.h"
#include "net/client_session.h"
#include "net/hub_room.h"
#include "net/net_sim.h"
#include "net/room_code.h"
#include "platform/key_codes.h"
#include "scene/scene.h"
#include "tests/support/test_game.h"

namespace {

// The hub and the network between the games; each game's room is made through the
// game's own lobby maker, on a link of the network.
class Room {
public:
    static net::NetSimConfig lossy() {
        net::NetSimConfig config;
        config.delayMs = 30;
        config.jitterMs = 15;
        config.loss = 3000;  // 3 %
        config.seed = 5;
        return config;
    }
    explicit Room(const net::NetSimConfig& config = lossy()) {
        network_ = std::make_unique<net::NetSim>(config);
        hubEnd_ = network_->addEndpoint();
        hub_ = std::make_unique<net::HubRooms>([this](uint8_t* out, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) {
                random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
                out[i] = static_cast<uint8_t>(random_ >> 56);
            }
        });
    }
    void seat(TestGame& game) {
        const int self = network_->addEndpoint();
        hub_->connectionOpened(static_cast<net::ConnectionId>(self), now_);
        game.app().setLobbyMaker([this, self](const OnlineRequest& request) {
            net::ClientSession::Setup setup;
            setup.role = request.host ? net::Hello::Host : net::Hello::Join;
            if (!request.host) net::parseRoomCode(request.code, setup.roomCode);
            setup.names = {request.host ? "HOST" : "GUEST"};
            return std::make_unique<net::ClientSession>(network_->link(self, hubEnd_), setup);
        });
    }
    // A frame of both games, the hub's work between them.
    void frame(TestGame& a, TestGame& b) {
        network();
        a.frame();
        b.frame();
    }
    // A frame's time of the hub and the network alone (the games step themselves).
    void network() {
        for (int ms = 0; ms < 40; ms += 10) {
            now_ += 10;
            int from = -1;
            std::vector<uint8_t> bytes;
            while (network_->receive(hubEnd_, now_, from, bytes))
                hub_->receive(static_cast<net::ConnectionId>(from), bytes.data(), bytes.size(),
                              now_);
            hub_->tick(now_);
            for (const net::Outgoing& out : hub_->outbox())
                network_->send(hubEnd_, static_cast<int>(out.to), out.bytes.data(),
                               out.bytes.size(), now_);
            hub_->outbox().clear();
            hub_->takeDropped();
        }
    }

private:
    std::unique_ptr<net::NetSim> network_;
    std::unique_ptr<net::HubRooms> hub_;
    int hubEnd_ = -1;
    uint64_t random_ = 0x5eed;
    uint32_t now_ = 0;
};

net::ClientSession& clientOf(TestGame& game) {
    return *dynamic_cast<net::ClientSession*>(game.app().onlineLobby());
}

const MatchScene* matchOf(TestGame& game) { return game.app().sceneAs<MatchScene>(); }

// Two games seated in a room through the hub, the host's start (with its settings) made on
// both, run on to the round's play.
void reachPlay(Room& room, TestGame& host, TestGame& guest, const ReplaySettings& settings) {
    room.seat(host);
    room.seat(guest);
    host.app().goOnline(OnlineRequest{true, "", ""});
    host.app().setSceneId(SceneRoomStart);
    for (int i = 0; i < 200 && host.app().onlineLobby()->roomCode().empty(); ++i)
        room.frame(host, guest);
    const std::string code = host.app().onlineLobby()->roomCode();
    ASSERT_FALSE(code.empty()) << host.app().onlineLobby()->message();
    guest.app().goOnline(OnlineRequest{false, code, ""});
    guest.app().setSceneId(SceneRoomStart);
    auto seated = [&] {
        return host.app().onlineLobby()->seats()[1].kind == net::SeatKind::Online &&
               clientOf(host).roundTripKnown() && clientOf(guest).roundTripKnown();
    };
    for (int i = 0; i < 300 && !seated(); ++i) room.frame(host, guest);
    ASSERT_TRUE(seated());
    host.app().onlineLobby()->startMatch(settings);
    auto inPlay = [&] {
        return matchOf(host) && matchOf(guest) && matchOf(host)->phase() == PhasePlay &&
               matchOf(guest)->phase() == PhasePlay;
    };
    for (int i = 0; i < 700 && !inPlay(); ++i) room.frame(host, guest);
    ASSERT_TRUE(inPlay());
}

}  // namespace

TEST(OnlineMatch, TwoGamesPlayOneMatchThroughTheHub) {
    Room room;  // outlives the games, whose rooms say goodbye over it
    TestGame host(1), guest(2);
    // The host's settings, which the guest's own game did not have.
    ReplaySettings settings;
    settings.winsNeeded = 1;
    settings.kinds[0] = settings.kinds[1] = HUMAN;
    settings.kinds[2] = COMPUTER;
    settings.kinds[3] = DISABLED;
    reachPlay(room, host, guest, settings);
    if (HasFatalFailure()) return;
    EXPECT_EQ(guest.app().settings().winsNeeded(), 1);
    EXPECT_EQ(guest.app().settings().playerKind(3), DISABLED);

    // Each steers with PLAYER 1's keys: the guest's turn its own brush, the second.
    guest.press(platform::key::Left);
    for (int i = 0; i < 30; ++i) room.frame(host, guest);
    guest.release(platform::key::Left);
    host.press(platform::key::Right);
    for (int i = 0; i < 30; ++i) room.frame(host, guest);
    host.release(platform::key::Right);

    // The guest's P: the rounds' clocks stop on both, the loops go on; its next P resumes.
    guest.tap(platform::key::P);
    for (int i = 0; i < 40; ++i) room.frame(host, guest);
    const unsigned stoppedHost = matchOf(host)->statusBar().timeLeft();
    const unsigned stoppedGuest = matchOf(guest)->statusBar().timeLeft();
    for (int i = 0; i < 20; ++i) room.frame(host, guest);
    EXPECT_EQ(matchOf(host)->statusBar().timeLeft(), stoppedHost);
    EXPECT_EQ(matchOf(guest)->statusBar().timeLeft(), stoppedGuest);
    EXPECT_EQ(stoppedHost, stoppedGuest);
    EXPECT_EQ(host.app().loop().paused, 0);
    EXPECT_EQ(guest.app().loop().paused, 0);
    guest.tap(platform::key::P);
    for (int i = 0; i < 40; ++i) room.frame(host, guest);
    EXPECT_LT(matchOf(host)->statusBar().timeLeft(), stoppedHost);

    // The host's Escape ends the match on both, and each keeps the same replay.
    host.tap(platform::key::Escape);
    for (int i = 0; i < 400 && (matchOf(host) || matchOf(guest)); ++i) room.frame(host, guest);
    EXPECT_EQ(matchOf(host), nullptr);
    EXPECT_EQ(matchOf(guest), nullptr);
    const std::string& hostReplay = host.app().replays().lastReplay();
    ASSERT_FALSE(hostReplay.empty());
    EXPECT_EQ(hostReplay, guest.app().replays().lastReplay());
    EXPECT_EQ(host.app().onlineLobby()->phase(), net::OnlineLobby::Phase::Ended);

    // The replay holds the guest's turns on the second brush and the host's on the first.
    Replay replay;
    ReplayRefusal refusal;
    ASSERT_TRUE(decodeReplay(hostReplay, replay, refusal, SimulationVersion));
    EXPECT_EQ(replay.settings.winsNeeded, 1);
    bool guestTurned = false, hostTurned = false;
    for (const ReplayRun& run : replay.runs) {
        guestTurned = guestTurned || run.input.turnsLeft(1);
        hostTurned = hostTurned || run.input.turnsRight(0);
        EXPECT_FALSE(run.input.turnsLeft(0) || run.input.turnsRight(1));
    }
    EXPECT_TRUE(guestTurned);
    EXPECT_TRUE(hostTurned);
}

// The loop's frame is 40 ms while the games keep together; the game that ran ahead (here:
// the other game's loop held up for some frames) stretches its frames, the real loop then
// running the next frame only after the longer time, until the other has caught up.
TEST(OnlineMatch, AGameAheadOfTheOtherStretchesItsFrames) {
    net::NetSimConfig steady;
    steady.delayMs = 30;
    steady.seed = 9;
    for (const bool hostAhead : {true, false}) {
        SCOPED_TRACE(hostAhead ? "the host ahead" : "the guest ahead");
        Room room(steady);
        TestGame host(1), guest(2);
        ReplaySettings settings;
        settings.winsNeeded = 1;
        settings.kinds[0] = settings.kinds[1] = HUMAN;
        settings.kinds[2] = settings.kinds[3] = COMPUTER;
        reachPlay(room, host, guest, settings);
        if (HasFatalFailure()) return;
        TestGame& ahead = hostAhead ? host : guest;
        TestGame& behind = hostAhead ? guest : host;
        for (int i = 0; i < 25; ++i) {
            room.frame(host, guest);
            EXPECT_EQ(host.app().loop().frameInterval, 40) << "frame " << i;
            EXPECT_EQ(guest.app().loop().frameInterval, 40) << "frame " << i;
        }

        // The other game's loop is held up: this one runs on alone, and soon lengthens its
        // frames; the one behind does not.
        int stretchedAfter = -1;
        for (int i = 0; i < 6 && stretchedAfter < 0; ++i) {
            room.network();
            ahead.frame();
            if (ahead.app().loop().frameInterval == 44) stretchedAfter = i + 1;
        }
        ASSERT_GT(stretchedAfter, 0) << "never stretched";
        EXPECT_EQ(behind.app().loop().frameInterval, 40);
        EXPECT_EQ(clientOf(ahead).session()->status(), net::RollbackSession::Status::Running);

        // The stretched frame in the loop's own pacing: 40 ms on, no frame yet; 44, a frame.
        const uint32_t frames = ahead.app().loop().frameCount;
        ahead.platform().advanceClock(40);
        frameTick(ahead.app());
        EXPECT_EQ(ahead.app().loop().frameCount, frames);
        ahead.platform().advanceClock(4);
        frameTick(ahead.app());
        EXPECT_EQ(ahead.app().loop().frameCount, frames + 1);

        // The one behind catches up (its loop runs two frames for one), and both go back to
        // the normal frame.
        for (int i = 0; i < stretchedAfter + 1; ++i) {
            room.network();
            behind.frame();
        }
        bool normalAgain = false;
        for (int i = 0; i < 25 && !normalAgain; ++i) {
            room.frame(host, guest);
            normalAgain =
                host.app().loop().frameInterval == 40 && guest.app().loop().frameInterval == 40;
        }
        EXPECT_TRUE(normalAgain);
    }
}

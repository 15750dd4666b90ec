// A game's round trip to the hub before its match: the first ping goes as soon as the hub
// answers and again soon while none comes back, and a match the hub starts before the
// round trip is known waits for it, so its input delay comes from the measured round trip
// (a game that joins last hears the start before its first pong); with no answer at all it
// starts anyway a while later.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "net/client_session.h"
#include "net/hub_link.h"
#include "net/protocol.h"
#include "tests/net/tally_target.h"

namespace {

// A hub played by the test: what it says is queued, what the game sends is kept.
class ScriptedHub : public net::HubLink {
public:
    bool send(const uint8_t* data, std::size_t size) override {
        net::Message m;
        if (net::decodeMessage(std::vector<uint8_t>(data, data + size), m)) sent.push_back(m);
        return true;
    }
    bool receive(std::vector<uint8_t>& message) override {
        if (said_.empty()) return false;
        message = said_.front();
        said_.pop_front();
        return true;
    }
    void service(uint32_t) override {}
    State state() const override { return State::Open; }
    std::string problem() const override { return {}; }

    void say(const net::Message& m) {
        said_.push_back(net::encodeMessage(m));
        ASSERT_FALSE(said_.back().empty()) << "the test's hub says what no game can read";
    }
    std::vector<uint32_t> pings() const {
        std::vector<uint32_t> stamps;
        for (const net::Message& m : sent)
            if (const net::Ping* p = std::get_if<net::Ping>(&m)) stamps.push_back(p->stamp);
        return stamps;
    }
    std::vector<net::Message> sent;

private:
    std::deque<std::vector<uint8_t>> said_;
};

net::Room seatedGuest() {
    net::Room room;
    room.roomCode = 0x123456789Aull;
    room.yourSeats = 0b10;
    room.seats[0].kind = net::Room::Player;
    room.seats[1].kind = net::Room::Player;
    return room;
}

net::MatchStart twoPlayers() {
    net::MatchStart start;
    start.matchNumber = 1;
    start.start.kind = ReplayStart::Seed;
    start.start.words = {7};
    start.settings.battleMode = 1;
    start.settings.singleBattle = 1;
    start.settings.winsNeeded = 2;
    for (int i = 0; i < 4; ++i) start.settings.kinds[i] = i < 2 ? 0 : 2;  // two humans
    return start;
}

}  // namespace

TEST(ClientRoundTrip, AMatchWaitsForTheRoundTripItsDelayComesFrom) {
    struct Case {
        const char* what;
        int pongAfterPing;   // which ping the hub answers (-1: none)
        uint32_t pongTakes;  // ms
        uint32_t startsAt;   // the game's clock when the match may begin
        int inputDelay;
    };
    const Case cases[] = {
        {"the first ping answered in 200 ms", 0, 200, 200, 2},
        {"the first ping answered in 60 ms", 0, 60, 60, 1},
        {"the first ping lost, the second answered in 200 ms", 1, 200, 450, 2},
        {"no ping answered", -1, 0, 2010, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHub hub;
        net::ClientSession::Setup setup;
        setup.role = net::Hello::Join;
        setup.roomCode = 0x123456789Aull;
        setup.names = {"GUEST"};
        net::ClientSession client(hub, setup);
        // The hub seats the game at 0 ms and starts the match at 10 ms.
        hub.say(seatedGuest());
        client.service(0);
        ASSERT_EQ(hub.pings().size(), 1u) << "no ping as soon as the hub answered";
        hub.say(twoPlayers());
        uint32_t began = 0;
        bool answered = false;
        for (uint32_t now = 10; now <= 3000 && !began; now += 10) {
            const std::vector<uint32_t> pings = hub.pings();
            if (!answered && c.pongAfterPing >= 0 && pings.size() > size_t(c.pongAfterPing) &&
                now >= pings[size_t(c.pongAfterPing)] + c.pongTakes) {
                hub.say(net::Pong{pings[size_t(c.pongAfterPing)]});
                answered = true;
            }
            client.service(now);
            if (client.matchWaiting()) began = now;
        }
        EXPECT_EQ(began, c.startsAt);
        TallyTarget target;
        client.beginMatch(target);
        ASSERT_NE(client.session(), nullptr);
        EXPECT_EQ(client.session()->setup().inputDelay, c.inputDelay);
    }
}

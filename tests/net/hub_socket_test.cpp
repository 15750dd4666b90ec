// The real hub program on this machine's loopback, on a free port: one game over UDP and one
// over WebSocket meet in a room, start a match and see each other's inputs; a game sending
// garbage is dropped alone; the hub ends cleanly on SIGTERM and its games hear it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol.h"
#include "platform/net/hub_links.h"
#include "tests/support/child_process.h"

namespace net {
namespace {

struct Game {
    std::unique_ptr<HubLink> link;
    std::vector<Message> heard;

    void say(const Message& m) {
        const std::vector<uint8_t> bytes = encodeMessage(m);
        ASSERT_TRUE(link->send(bytes.data(), bytes.size()));
    }
    void service() {
        link->service(0);
        std::vector<uint8_t> bytes;
        while (link->receive(bytes)) {
            Message m;
            ASSERT_TRUE(decodeMessage(bytes, m)) << "the hub sent bytes that are no message";
            heard.push_back(m);
        }
    }
    // The last relay of a seat (a game hears its own seats too while it has not said it has
    // them, and the hub sends a frame's relays together).
    const Relay* relayOf(int seat) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (const Relay* r = std::get_if<Relay>(&*it); r && r->seat == seat) return r;
        return nullptr;
    }
    template <class T>
    const T* last() const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (const T* t = std::get_if<T>(&*it)) return t;
        return nullptr;
    }
};

// Services every game until `done` holds or ten seconds pass.
bool until(std::vector<Game*> games, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        for (Game* g : games) g->service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

Hello hello(uint8_t role, const char* name, uint64_t code = 0) {
    Hello h;
    h.simulationVersion = 1;
    h.role = role;
    h.roomCode = code;
    h.names = {name};
    return h;
}

TEST(HubSockets, AUdpGameAndAWebSocketGamePlayInOneRoom) {
    ChildProcess hub;
    ASSERT_TRUE(hub.start({DAUBRIX_HUB_PATH, "--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(hub.waitForOutput("\n", 10000)) << hub.err();
    HubAddress address;
    const std::string line = hub.out().substr(0, hub.out().find('\n'));
    ASSERT_EQ(line.rfind("listening on ", 0), 0u) << line;
    ASSERT_TRUE(parseHubAddress(line.substr(13), address)) << line;
    ASSERT_NE(address.port, 0);

    Game host{platform_net::openUdpHubLink(address), {}};
    Game guest{platform_net::openWebSocketHubLink(address), {}};
    ASSERT_TRUE(until({&host, &guest},
                      [&] {
                          return host.link->state() == HubLink::State::Open &&
                                 guest.link->state() == HubLink::State::Open;
                      }))
        << host.link->problem() << guest.link->problem();

    host.say(hello(Hello::Host, "UDP"));
    ASSERT_TRUE(until({&host}, [&] { return host.last<Room>() != nullptr; }));
    const uint64_t code = host.last<Room>()->roomCode;
    guest.say(hello(Hello::Join, "WEB", code));
    ASSERT_TRUE(until({&host, &guest}, [&] {
        return guest.last<Room>() && host.last<Room>()->seats[1].kind == Room::Player;
    }));
    EXPECT_EQ(guest.last<Room>()->yourSeats, 0b10);
    EXPECT_EQ(host.last<Room>()->seats[1].name, "WEB");

    host.say(Start{});
    ASSERT_TRUE(until({&host, &guest},
                      [&] { return host.last<MatchStart>() && guest.last<MatchStart>(); }));
    EXPECT_EQ(*host.last<MatchStart>(), *guest.last<MatchStart>());

    Inputs fromHost;
    fromHost.frames = {{0b01, 0}, {0b10, FrameInput::Pause}};
    host.say(fromHost);
    Inputs fromGuest;
    fromGuest.frames = {{0b0100, 0}};
    guest.say(fromGuest);
    ASSERT_TRUE(until({&host, &guest}, [&] { return guest.relayOf(0) && host.relayOf(1); }));
    EXPECT_EQ(*guest.relayOf(0), (Relay{0, 0, {0b01, 0b1010}}));
    EXPECT_EQ(*host.relayOf(1), (Relay{1, 0, {0b01}}));

    // A game that sends garbage is dropped with the reason; the other plays on.
    const uint8_t garbage[] = {0xEE, 1, 2, 3};
    ASSERT_TRUE(guest.link->send(garbage, sizeof garbage));
    ASSERT_TRUE(until({&guest}, [&] { return guest.last<Refusal>() != nullptr; }));
    EXPECT_EQ(guest.last<Refusal>()->reason, Refusal::Garbage);
    host.say(Ping{42});
    ASSERT_TRUE(until({&host}, [&] { return host.last<Pong>() != nullptr; }));
    EXPECT_EQ(host.last<Pong>()->stamp, 42u);

    // SIGTERM: the hub ends at once and cleanly, and says bye.
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(5000), 0) << hub.err();
    EXPECT_TRUE(until({&host}, [&] {
        return host.last<Bye>() != nullptr || host.link->state() == HubLink::State::Closed;
    }));
}

TEST(HubSockets, AHubThatIsNotThereIsSaidSo) {
    // A port nobody listens on: a listening socket of ours, closed again, names one.
    ChildProcess hub;
    ASSERT_TRUE(hub.start({DAUBRIX_HUB_PATH, "--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(hub.waitForOutput("\n", 10000));
    HubAddress address;
    ASSERT_TRUE(parseHubAddress(hub.out().substr(13, hub.out().find('\n') - 13), address));
    hub.signal(SIGTERM);
    ASSERT_EQ(hub.wait(5000), 0);
    Game game{platform_net::openWebSocketHubLink(address), {}};
    ASSERT_TRUE(until({&game}, [&] { return game.link->state() == HubLink::State::Closed; }));
    EXPECT_NE(game.link->problem().find(formatHubAddress(address)), std::string::npos)
        << game.link->problem();
    uint8_t byte = uint8_t(MessageType::Bye);
    EXPECT_FALSE(game.link->send(&byte, 1));
}

// A message goes out when it is sent, not at the link's next service: a game services its
// link once a frame, and a message held until then would wait a frame (40 ms) more than the
// network's own delay, each way. The hub's answer to a ping sent with no service after it
// is there by the first service a while later.
TEST(HubSockets, AMessageGoesOutWhenSent) {
    ChildProcess hub;
    ASSERT_TRUE(hub.start({DAUBRIX_HUB_PATH, "--listen", "127.0.0.1:0"}));
    ASSERT_TRUE(hub.waitForOutput("\n", 10000)) << hub.err();
    HubAddress address;
    ASSERT_TRUE(parseHubAddress(hub.out().substr(13, hub.out().find('\n') - 13), address));
    struct Case {
        const char* link;
        std::unique_ptr<HubLink> (*open)(const HubAddress&);
    };
    const Case cases[] = {{"UDP", platform_net::openUdpHubLink},
                          {"WebSocket", platform_net::openWebSocketHubLink}};
    for (const Case& c : cases) {
        Game game{c.open(address), {}};
        ASSERT_TRUE(until({&game}, [&] { return game.link->state() == HubLink::State::Open; }))
            << c.link << ": " << game.link->problem();
        game.say(hello(Hello::Host, "HOST"));
        ASSERT_TRUE(until({&game}, [&] { return game.last<Room>() != nullptr; })) << c.link;
        game.say(Ping{7});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        game.service();
        ASSERT_NE(game.last<Pong>(), nullptr) << c.link << ": the ping waited for the service";
        EXPECT_EQ(game.last<Pong>()->stamp, 7u) << c.link;
    }
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(5000), 0) << hub.err();
}

}  // namespace
}  // namespace net

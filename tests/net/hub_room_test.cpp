// The hub's rooms as conversations: games say things at given times, and what each one
// hears back is checked: seats and codes, the match's start, stamped and re-sent inputs,
// hashes compared, watchers, silent seats given to the computer and taken back, and the
// games that misbehave dropped alone.
#include "net/hub_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace net {

// Readable failures.
std::ostream& operator<<(std::ostream& o, const Relay& r) {
    o << "relay seat " << int(r.seat) << " from " << r.firstFrame << ":";
    for (uint8_t b : r.inputs) o << ' ' << int(b);
    return o;
}
std::ostream& operator<<(std::ostream& o, const Ack& a) { return o << "ack " << a.nextFrame; }
std::ostream& operator<<(std::ostream& o, const SeatControl& c) {
    return o << "seat " << int(c.seat) << (c.steer == SeatControl::Player ? " player" : " computer")
             << " from " << c.fromFrame;
}
std::ostream& operator<<(std::ostream& o, const Desync& d) {
    return o << "desync at " << d.frame << " seats " << int(d.seats);
}

namespace {

constexpr uint32_t Sim = 5;

class HubConversation : public ::testing::Test {
protected:
    explicit HubConversation(HubLimits l = limits()) : hub_(randomSource(), l) {}

    static HubLimits limits() {
        HubLimits l;
        l.maxLogFrames = 600;
        return l;
    }
    // A fixed stream of bytes: each call's bytes follow the last call's.
    RandomBytes randomSource() {
        return [this](uint8_t* out, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                out[i] = static_cast<uint8_t>(++randomCount_ * 37);
        };
    }

    void say(ConnectionId from, const Message& m) {
        const std::vector<uint8_t> bytes = encodeMessage(m);
        ASSERT_FALSE(bytes.empty());
        sayBytes(from, bytes);
    }
    void sayBytes(ConnectionId from, const std::vector<uint8_t>& bytes) {
        hub_.connectionOpened(from, now_);
        hub_.receive(from, bytes.data(), bytes.size(), now_);
        collect();
    }
    void wait(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            now_ += 10;
            hub_.tick(now_);
        }
        collect();
    }
    // Everything the hub said to a game since it was last asked.
    std::vector<Message> heard(ConnectionId to) {
        std::vector<Message> out;
        out.swap(heard_[to]);
        return out;
    }
    template <class T>
    static std::vector<T> only(const std::vector<Message>& messages) {
        std::vector<T> out;
        for (const Message& m : messages)
            if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
        return out;
    }
    template <class T>
    std::vector<T> heardOf(ConnectionId to) {
        return only<T>(heard(to));
    }
    bool wasDropped(ConnectionId id) const {
        for (ConnectionId d : dropped_)
            if (d == id) return true;
        return false;
    }
    uint8_t refusedWith(ConnectionId id) {
        std::vector<Refusal> r = heardOf<Refusal>(id);
        return r.empty() ? 0 : r.back().reason;
    }

    static Hello hello(uint8_t role, std::vector<std::string> names, uint64_t code = 0) {
        Hello h;
        h.simulationVersion = Sim;
        h.role = role;
        h.roomCode = code;
        h.names = std::move(names);
        return h;
    }
    static Inputs inputs(uint32_t first, std::vector<Inputs::Frame> frames,
                         std::array<uint32_t, 4> have = {}) {
        Inputs in;
        in.firstFrame = first;
        in.frames = std::move(frames);
        for (int s = 0; s < 4; ++s) in.have[s] = have[s];
        return in;
    }

    // A room of a host (seat 0) and a guest (seats 1 and 2), its match started.
    uint64_t roomOfTwo(bool start = true) {
        say(1, hello(Hello::Host, {"ANA"}));
        const uint64_t code = heardOf<Room>(1).at(0).roomCode;
        say(2, hello(Hello::Join, {"BO", "CY"}, code));
        guestToken_ = heardOf<Room>(2).at(0).rejoinToken;
        if (start) {
            Start s;
            s.settings.kinds[3] = 2;
            say(1, s);
        }
        heard(1);
        heard(2);
        return code;
    }

    HubRooms hub_;
    uint32_t now_ = 1000;
    unsigned randomCount_ = 0;
    uint64_t guestToken_ = 0;
    std::map<ConnectionId, std::vector<Message>> heard_;
    std::vector<ConnectionId> dropped_;

private:
    void collect() {
        for (const Outgoing& o : hub_.outbox()) {
            Message m;
            ASSERT_TRUE(decodeMessage(o.bytes, m)) << "the hub sent bytes that are no message";
            heard_[o.to].push_back(m);
        }
        hub_.outbox().clear();
        for (ConnectionId d : hub_.takeDropped()) dropped_.push_back(d);
    }
};

TEST_F(HubConversation, HostGetsACodeAndGuestsTakeTheFreeSeats) {
    say(1, hello(Hello::Host, {"ANA"}));
    const std::vector<Room> hostRooms = heardOf<Room>(1);
    ASSERT_EQ(hostRooms.size(), 1u);
    const Room& first = hostRooms[0];
    EXPECT_NE(first.roomCode, 0u);
    EXPECT_FALSE(formatRoomCode(first.roomCode).empty());
    EXPECT_TRUE(first.host);
    EXPECT_EQ(first.yourSeats, 0b0001);
    EXPECT_EQ(first.seats[0], (Room::Seat{Room::Player, "ANA"}));
    EXPECT_EQ(first.seats[1].kind, Room::Empty);

    say(2, hello(Hello::Join, {"BO", "CY"}, first.roomCode));
    const Room guest = heardOf<Room>(2).at(0);
    EXPECT_FALSE(guest.host);
    EXPECT_EQ(guest.yourSeats, 0b0110);
    EXPECT_EQ(guest.seats[2], (Room::Seat{Room::Player, "CY"}));
    EXPECT_NE(guest.rejoinToken, first.rejoinToken);
    // The host hears the room change.
    EXPECT_EQ(heardOf<Room>(1).at(0).seats[1], (Room::Seat{Room::Player, "BO"}));

    // A second host gets a room of its own under another code.
    say(3, hello(Hello::Host, {"DI"}));
    EXPECT_NE(heardOf<Room>(3).at(0).roomCode, first.roomCode);
    EXPECT_EQ(hub_.roomCount(), 2u);

    // When the guest leaves before the match, its seats are free again.
    say(2, Bye{});
    EXPECT_EQ(heardOf<Room>(1).at(0).seats[1].kind, Room::Empty);
    say(4, hello(Hello::Join, {"EL"}, first.roomCode));
    EXPECT_EQ(heardOf<Room>(4).at(0).yourSeats, 0b0010);
}

TEST_F(HubConversation, RefusesHellosItCannotSeatWithTheReason) {
    const uint64_t code = roomOfTwo(false);
    Hello otherProtocol = hello(Hello::Join, {"X"}, code);
    otherProtocol.protocolVersion = ProtocolVersion + 1;
    Hello otherSimulation = hello(Hello::Join, {"X"}, code);
    otherSimulation.simulationVersion = Sim + 1;
    Hello wrongToken = hello(Hello::Rejoin, {}, code);
    wrongToken.rejoinToken = 12345;
    struct Case {
        const char* what;
        Hello hello;
        uint8_t reason;
    };
    const std::vector<Case> cases = {
        {"another protocol", otherProtocol, Refusal::OtherProtocol},
        {"another simulation", otherSimulation, Refusal::OtherSimulation},
        {"no such room", hello(Hello::Join, {"X"}, code ^ 1), Refusal::NoSuchRoom},
        {"more seats than are free", hello(Hello::Join, {"X", "Y"}, code), Refusal::RoomFull},
        {"a rejoin without the token", wrongToken, Refusal::NotAllowed},
    };
    ConnectionId id = 10;
    for (const Case& c : cases) {
        say(++id, c.hello);
        EXPECT_EQ(refusedWith(id), c.reason) << c.what;
        EXPECT_TRUE(wasDropped(id)) << c.what;
    }
    // The room is as it was: one seat is still free.
    EXPECT_TRUE(heard(1).empty());
    say(++id, hello(Hello::Join, {"Z"}, code));
    EXPECT_EQ(heardOf<Room>(id).at(0).yourSeats, 0b1000);
    // Once the match has started no player joins.
    say(1, Start{});
    say(++id, hello(Hello::Join, {"W"}, code));
    EXPECT_EQ(refusedWith(id), Refusal::MatchRunning);
}

TEST_F(HubConversation, TheHostStartsTheMatchWithASeedTheHubDraws) {
    roomOfTwo(false);
    Start start;
    start.settings.winsNeeded = 3;
    start.settings.kinds[0] = 1;  // the host's own seat: a player sits there whatever it says
    start.settings.kinds[2] = 2;
    start.settings.kinds[3] = 0;  // a player nobody came to be: the computer
    // A guest may not start it: it alone is dropped.
    say(2, start);
    EXPECT_EQ(refusedWith(2), Refusal::NotAllowed);
    EXPECT_TRUE(heardOf<MatchStart>(1).empty());

    const unsigned before = randomCount_;
    say(1, start);
    const std::vector<MatchStart> toHost = heardOf<MatchStart>(1);
    ASSERT_EQ(toHost.size(), 1u);
    EXPECT_EQ(toHost[0].matchNumber, 1u);
    EXPECT_EQ(toHost[0].start.kind, ReplayStart::Seed);
    EXPECT_GT(randomCount_, before);        // the seed came from the random source
    const uint8_t kinds[4] = {0, 1, 1, 1};  // seat 2's guest is gone, so it plays as asked
    for (int s = 0; s < 4; ++s) EXPECT_EQ(toHost[0].settings.kinds[s], s == 2 ? 2 : kinds[s]) << s;
    EXPECT_EQ(toHost[0].settings.winsNeeded, 3);
}

// The host sends its Start again when it has not heard the match start for a while; the
// hub's answer may only have been late. That Start names the match before, so the match
// goes on with its log (the inputs already played are not taken into a new match), and the
// host is told its start again. Only a Start naming the match now starts the next one.
TEST_F(HubConversation, AStartSentAgainDoesNotStartTheMatchOverItself) {
    roomOfTwo();
    say(2, inputs(0, {{0b0100, 0}, {0b0100, 0}}, {0, 0, 0, 0}));
    EXPECT_EQ(heardOf<Ack>(2), (std::vector<Ack>{{2}}));
    heard(1);
    Start again;
    again.settings.kinds[3] = 2;
    again.seenMatch = 0;
    say(1, again);
    std::vector<MatchStart> toHost = heardOf<MatchStart>(1);
    ASSERT_EQ(toHost.size(), 1u);
    EXPECT_EQ(toHost[0].matchNumber, 1u);
    EXPECT_TRUE(heardOf<MatchStart>(2).empty());
    // The guest's log goes on from where it was.
    say(2, inputs(2, {{0b0100, 0}}, {0, 0, 0, 0}));
    EXPECT_EQ(heardOf<Ack>(2), (std::vector<Ack>{{3}}));
    // A match the host cannot have heard of starts nothing either.
    again.seenMatch = 5;
    say(1, again);
    EXPECT_TRUE(heardOf<MatchStart>(2).empty());
    EXPECT_FALSE(wasDropped(1));
    // Having heard match 1, the host starts match 2, with a log of its own.
    again.seenMatch = 1;
    say(1, again);
    toHost = heardOf<MatchStart>(2);
    ASSERT_EQ(toHost.size(), 1u);
    EXPECT_EQ(toHost[0].matchNumber, 2u);
    say(2, inputs(2, {{0b0100, 0}}, {0, 0, 0, 0}));
    EXPECT_EQ(heardOf<Ack>(2), (std::vector<Ack>{{0}}));
}

TEST_F(HubConversation, InputsAreStampedWithTheSendersSeatsAndRelayedUntilAcknowledged) {
    roomOfTwo();
    // The host claims every turn bit: only seat 0's are kept, with its commands.
    say(1, inputs(0, {{0xFF, FrameInput::Pause}, {0x02, 0}}));
    EXPECT_EQ(heardOf<Ack>(1), (std::vector<Ack>{{2}}));
    std::vector<Relay> relays = heardOf<Relay>(2);
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0], (Relay{0, 0, {0b1011, 0b10}}));

    // The guest speaks for seats 1 and 2; its commands go on seat 1 alone.
    // It has its own frames: nothing of them comes back to it.
    say(2, inputs(0, {{0b0110'0100, FrameInput::Leave}}, {2, 1, 1, 0}));
    EXPECT_TRUE(heardOf<Relay>(2).empty());
    relays = heardOf<Relay>(1);
    ASSERT_EQ(relays.size(), 2u);
    EXPECT_EQ(relays[0], (Relay{1, 0, {0b0101}}));
    EXPECT_EQ(relays[1], (Relay{2, 0, {0b10}}));

    // Re-sent frames are not appended twice; the relay carries every frame the guest has
    // not acknowledged.
    say(1, inputs(1, {{0x02, 0}, {0x01, 0}}));
    EXPECT_EQ(heardOf<Relay>(2), (std::vector<Relay>{{0, 2, {0b01}}}));
    // Nothing new: the same again only once the re-send time has passed.
    wait(50);
    EXPECT_TRUE(heardOf<Relay>(2).empty());
    wait(100);
    EXPECT_EQ(heardOf<Relay>(2), (std::vector<Relay>{{0, 2, {0b01}}}));
    // Acknowledged, it stops.
    say(2, inputs(1, {}, {3, 1, 1, 0}));
    wait(300);
    EXPECT_TRUE(heardOf<Relay>(2).empty());
    // A frame past a gap waits for the frames before it.
    heard(1);
    say(1, inputs(5, {{0x01, 0}}));
    EXPECT_EQ(heardOf<Ack>(1), (std::vector<Ack>{{3}}));
    EXPECT_TRUE(heardOf<Relay>(2).empty());
}

// The hub program holds a room's acknowledgements and relays until each of its games has
// sent its frame, so every game hears one bundle a frame; a game that stays quiet holds
// the others up no longer than the hold.
class HeldRelays : public HubConversation {
protected:
    HeldRelays() : HubConversation(held()) {}
    static HubLimits held() {
        HubLimits l = limits();
        l.holdRelaysMs = 40;
        return l;
    }
};

TEST_F(HeldRelays, GoOutOnceEveryGameOfTheRoomHasSentItsFrame) {
    roomOfTwo();
    say(1, inputs(0, {{0b01, 0}}, {1, 0, 0, 0}));
    EXPECT_TRUE(heard(1).empty()) << "the host's ack waits for the guest's frame";
    EXPECT_TRUE(heard(2).empty()) << "the host's frame waits for the guest's";

    say(2, inputs(0, {{0b10 << 2 | 0b01 << 4, 0}}, {0, 1, 1, 0}));
    const std::vector<Message> host = heard(1);
    EXPECT_EQ(only<Ack>(host), (std::vector<Ack>{{1}}));
    EXPECT_EQ(only<Relay>(host), (std::vector<Relay>{{1, 0, {0b10}}, {2, 0, {0b01}}}));
    const std::vector<Message> guest = heard(2);
    EXPECT_EQ(only<Ack>(guest), (std::vector<Ack>{{1}}));
    EXPECT_EQ(only<Relay>(guest), (std::vector<Relay>{{0, 0, {0b01}}}));

    // The guest goes quiet (it has not acknowledged frame 0 either): the host's next frame
    // reaches it when the hold is over.
    say(1, inputs(1, {{0b10, 0}}, {2, 1, 1, 0}));
    wait(30);
    EXPECT_TRUE(heardOf<Relay>(2).empty());
    wait(20);
    EXPECT_EQ(heardOf<Relay>(2), (std::vector<Relay>{{0, 0, {0b01, 0b10}}}));
    EXPECT_EQ(heardOf<Ack>(1), (std::vector<Ack>{{2}}));
}

TEST_F(HubConversation, ADifferentStateHashStopsTheMatchForEveryone) {
    const uint64_t code = roomOfTwo();
    say(9, hello(Hello::Watch, {}, code));
    std::vector<Inputs::Frame> frames(50);
    say(1, inputs(0, frames));
    say(2, inputs(0, frames));
    // A hash of a frame not every seat has sent yet is nobody's to report.
    say(1, Hash{75, 1});
    say(2, Hash{75, 2});
    say(1, Hash{25, 7});
    say(2, Hash{25, 7});
    EXPECT_TRUE(heardOf<Desync>(1).empty());
    say(1, Hash{50, 8});
    say(2, Hash{50, 9});
    for (ConnectionId id : {1u, 2u, 9u})
        EXPECT_EQ(heardOf<Desync>(id), (std::vector<Desync>{{50, 0b0110}})) << id;
}

TEST_F(HubConversation, AWatcherCatchesUpFromTheLogAndMaySendNoInputs) {
    const uint64_t code = roomOfTwo();
    std::vector<Inputs::Frame> frames(MaxInputFrames, {0x01, 0});
    for (uint32_t first = 0; first < 512; first += MaxInputFrames) say(1, inputs(first, frames));
    say(9, hello(Hello::Watch, {}, code));
    const std::vector<Message> first = heard(9);
    const std::vector<Room> rooms = only<Room>(first);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].yourSeats, 0);
    EXPECT_EQ(only<MatchStart>(first).size(), 1u);
    wait(10);
    // All 512 frames of seat 0 in relays of at most 255, in order.
    uint32_t next = 0;
    for (const Relay& r : heardOf<Relay>(9)) {
        EXPECT_EQ(r.seat, 0);
        EXPECT_EQ(r.firstFrame, next);
        next += static_cast<uint32_t>(r.inputs.size());
    }
    EXPECT_EQ(next, 512u);
    // It acknowledges, but claiming frames drops it, and only it.
    say(9, inputs(0, {}, {512, 0, 0, 0}));
    EXPECT_FALSE(wasDropped(9));
    say(9, inputs(0, {{0x01, 0}}));
    EXPECT_EQ(refusedWith(9), Refusal::NotAllowed);
    heard(1);
    say(1, inputs(512, {{0x01, 0}}));
    EXPECT_EQ(heardOf<Ack>(1), (std::vector<Ack>{{513}}));
}

TEST_F(HubConversation, ASilentSeatGoesToTheComputerAndItsGameComesBack) {
    const uint64_t code = roomOfTwo();
    const uint64_t guestToken = guestToken_;
    ASSERT_NE(guestToken, 0u);
    std::vector<Inputs::Frame> frames(40);
    say(1, inputs(0, frames));
    say(2, inputs(0, std::vector<Inputs::Frame>(30)));
    heard(1);
    // The host goes on sending; the guest says nothing more.
    for (int i = 0; i < 60; ++i) {
        wait(100);
        say(1, inputs(40, frames));
    }
    const std::vector<Message> toHost = heard(1);
    const std::vector<SeatControl> changes = only<SeatControl>(toHost);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], (SeatControl{1, SeatControl::Computer, 30}));
    EXPECT_EQ(changes[1], (SeatControl{2, SeatControl::Computer, 30}));
    EXPECT_TRUE(wasDropped(2));
    EXPECT_EQ(refusedWith(2), Refusal::Silent);
    // Its inputs past that frame are nobody's now.
    ASSERT_FALSE(only<Room>(toHost).empty());
    EXPECT_EQ(only<Room>(toHost).back().seats[1].kind, Room::Computer);

    // A rejoin with the wrong token is refused; with its own it gets the match, the log and
    // the frame it takes its seats back at: two seconds past the furthest seat (frame 80).
    Hello rejoin = hello(Hello::Rejoin, {}, code);
    rejoin.rejoinToken = guestToken ^ 1;
    say(3, rejoin);
    EXPECT_EQ(refusedWith(3), Refusal::NotAllowed);
    rejoin.rejoinToken = guestToken;
    say(4, rejoin);
    wait(10);
    const std::vector<Message> back = heard(4);
    EXPECT_EQ(only<Room>(back).at(0).yourSeats, 0b0110);
    EXPECT_FALSE(only<MatchStart>(back).empty());
    const std::vector<SeatControl> again = only<SeatControl>(back);
    EXPECT_NE(std::find(again.begin(), again.end(), SeatControl{1, SeatControl::Player, 130}),
              again.end());
    uint32_t hostFrames = 0, guestFrames = 0;
    for (const Relay& r : only<Relay>(back)) {
        if (r.seat == 0) hostFrames += static_cast<uint32_t>(r.inputs.size());
        if (r.seat == 1) {
            guestFrames += static_cast<uint32_t>(r.inputs.size());
            EXPECT_LE(r.firstFrame + r.inputs.size(), 30u);  // never the computer's frames
        }
    }
    EXPECT_EQ(hostFrames, 80u);
    EXPECT_EQ(guestFrames, 30u);
    // The others hear of the return at once (and again with every refresh).
    std::vector<SeatControl> toOthers = heardOf<SeatControl>(1);
    toOthers.resize(std::min<std::size_t>(toOthers.size(), 2));
    EXPECT_EQ(toOthers, (std::vector<SeatControl>{{1, SeatControl::Player, 130},
                                                  {2, SeatControl::Player, 130}}));
    // Its inputs count again from that frame on.
    say(4, inputs(130, {{0b0100, 0}}));
    EXPECT_EQ(heardOf<Ack>(4), (std::vector<Ack>{{131}}));
}

TEST_F(HubConversation, GamesThatMisbehaveAreDroppedAlone) {
    const uint64_t code = roomOfTwo();
    say(3, hello(Hello::Join, {"DI"}, code));  // the match runs: refused
    say(9, hello(Hello::Watch, {}, code));
    heard(9);
    // Garbage.
    sayBytes(9, {0xFF, 0x00});
    EXPECT_EQ(refusedWith(9), Refusal::Garbage);
    // Before its hello, anything but a hello.
    say(10, Ping{1});
    EXPECT_EQ(refusedWith(10), Refusal::NotAllowed);
    // A second hello.
    say(11, hello(Hello::Watch, {}, code));
    say(11, hello(Hello::Watch, {}, code));
    EXPECT_EQ(refusedWith(11), Refusal::NotAllowed);
    // What only the hub sends.
    say(12, hello(Hello::Watch, {}, code));
    say(12, Ack{3});
    EXPECT_EQ(refusedWith(12), Refusal::NotAllowed);
    // A flood of pings in one moment: answered for a while, then dropped.
    say(13, hello(Hello::Watch, {}, code));
    for (int i = 0; i < 1000 && !wasDropped(13); ++i) say(13, Ping{uint32_t(i)});
    EXPECT_TRUE(wasDropped(13));
    EXPECT_EQ(refusedWith(13), Refusal::Flood);
    // The players saw none of it and play on.
    for (ConnectionId id : {1u, 2u}) {
        EXPECT_FALSE(wasDropped(id));
        EXPECT_TRUE(heardOf<Refusal>(id).empty());
    }
    say(1, inputs(0, {{0x01, 0}}));
    EXPECT_EQ(heardOf<Relay>(2).size(), 1u);
    // A steady game's pace is no flood.
    say(14, hello(Hello::Watch, {}, code));
    for (int i = 0; i < 25 * 60; ++i) {
        now_ += 40;
        say(14, Ping{uint32_t(i)});
    }
    EXPECT_FALSE(wasDropped(14));
}

TEST_F(HubConversation, EverythingItKeepsIsBounded) {
    const uint64_t code = roomOfTwo();
    // The log stops at its limit, and every seat is told why.
    std::vector<Inputs::Frame> frames(MaxInputFrames);
    for (uint32_t first = 0; first < 700; first += MaxInputFrames) say(1, inputs(first, frames));
    EXPECT_EQ(heardOf<Ack>(1).back().nextFrame, 600u);
    EXPECT_EQ(refusedWith(2), Refusal::MatchTooLong);
    // Watchers per room.
    for (ConnectionId id = 20; id < 20 + 9; ++id) say(id, hello(Hello::Watch, {}, code));
    EXPECT_EQ(refusedWith(28), Refusal::RoomFull);
    EXPECT_FALSE(wasDropped(27));
    // A connection that never says hello is closed.
    hub_.connectionOpened(40, now_);
    // A room nobody is connected to is closed a minute later.
    say(50, hello(Hello::Host, {"LONE"}));
    const std::size_t rooms = hub_.roomCount();
    hub_.connectionClosed(50, now_);
    wait(10000);
    EXPECT_TRUE(wasDropped(40));
    wait(60000);
    EXPECT_EQ(hub_.roomCount(), rooms - 1);
}

// A random source that gives the same bytes every time draws one code only: the second host
// is told the hub is full, and the hub does not hang looking for another.
TEST(HubRoomsRandom, ABrokenRandomSourceFillsTheHubInsteadOfHangingIt) {
    HubRooms hub([](uint8_t* out, std::size_t size) { std::fill(out, out + size, 0x5A); });
    Hello h;
    h.role = Hello::Host;
    h.names = {"A"};
    const std::vector<uint8_t> bytes = encodeMessage(h);
    for (ConnectionId id : {1u, 2u}) {
        hub.connectionOpened(id, 0);
        hub.receive(id, bytes.data(), bytes.size(), 0);
    }
    EXPECT_EQ(hub.roomCount(), 1u);
    Message last;
    ASSERT_TRUE(decodeMessage(hub.outbox().back().bytes, last));
    EXPECT_EQ(hub.outbox().back().to, 2u);
    ASSERT_TRUE(std::holds_alternative<Refusal>(last));
    EXPECT_EQ(std::get<Refusal>(last).reason, Refusal::HubFull);
}

}  // namespace
}  // namespace net

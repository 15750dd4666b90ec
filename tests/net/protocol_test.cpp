// The messages between a game and the hub: each one comes back as it went, its bytes are
// the documented little-endian layout, and every message a broken or hostile peer could
// make of them (cut short, a byte too many, a count or value out of range) is refused.
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/hub_link.h"

namespace net {
namespace {

// Only a host goes without a room code and only a rejoining game carries a token, so each role
// gets the fields that suit it. The protocol version keeps its default, and names are not checked
// here, which lets tests build hellos that must be refused.
Hello hello(uint8_t role, std::vector<std::string> names) {
    Hello h;
    h.simulationVersion = 3;
    h.role = role;
    h.roomCode = role == Hello::Host ? 0 : 0x12'3456'789Aull;
    h.rejoinToken = role == Hello::Rejoin ? 0xFEDC'BA98'7654'3210ull : 0;
    h.names = std::move(names);
    return h;
}

// Every frame differs from its neighbour, so a shifted or swapped one shows up in a comparison;
// the first byte wraps, as 7 * 37 = 259 becomes 3.
Inputs inputs(uint32_t first, int count) {
    Inputs in;
    in.firstFrame = first;
    for (int i = 0; i < count; ++i)
        in.frames.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i % 4)});
    // Different values at the two ends of `have` show that each acknowledgement keeps its place;
    // the two between stay at their default.
    in.have[0] = first;
    in.have[3] = 99;
    return in;
}

// Covers a named player, a player with an empty name, a computer and, in seat 3, an entry left at
// its default. The refusal cases rely on this layout: byte 9 holds yourSeats, 10 the host flag and
// 19 the first seat's kind.
Room room() {
    Room r;
    r.roomCode = 0xAB'CDEF'0123ull;
    r.yourSeats = 0b0110;
    r.host = true;
    r.rejoinToken = 77;
    r.seats[0] = {Room::Player, "ANA"};
    r.seats[1] = {Room::Player, ""};
    r.seats[2] = {Room::Computer, "CPU"};
    return r;
}

// The words are successive multiples of one pattern, so lost or reordered words make the messages
// differ. Passing 0 words builds a start that must not be encoded.
MatchStart matchStart(uint8_t kind, std::size_t words) {
    MatchStart m;
    m.matchNumber = 4;
    m.start.kind = kind;
    for (std::size_t i = 0; i < words; ++i) m.start.words.push_back(0x01020304u * uint32_t(i + 1));
    m.settings.singleBattle = 0;
    m.settings.winsNeeded = 3;
    m.settings.kinds[3] = 2;
    return m;
}

// Inputs stay within 0 to 15 because a relayed input has four bits; seat and count are taken as
// given, so that a test can ask for seat 4 or for no frames.
Relay relay(uint8_t seat, uint32_t first, std::size_t count) {
    Relay r;
    r.seat = seat;
    r.firstFrame = first;
    for (std::size_t i = 0; i < count; ++i) r.inputs.push_back(static_cast<uint8_t>(i % 16));
    return r;
}

// Many entries sit on a limit, such as inputs whose first frame plus count is exactly
// ReplayMaxFrames. A check that is one too strict fails here, while the refusal tests catch one
// that is too loose.
TEST(Protocol, EveryMessageComesBackAsItWent) {
    const std::vector<Message> messages = {
        hello(Hello::Host, {"ANA"}),
        hello(Hello::Join, {"B", "", "0123456789ABCDEF", "~ !"}),
        hello(Hello::Watch, {}),
        hello(Hello::Rejoin, {}),
        room(),
        Room{},
        Start{},
        Start{ReplaySettings{}, 0x01020304},
        matchStart(ReplayStart::Seed, 1),
        matchStart(ReplayStart::GeneratorState, ReplayMaxStartWords),
        inputs(0, 0),
        inputs(1000, 1),
        inputs(ReplayMaxFrames - MaxInputFrames, MaxInputFrames),
        relay(0, 0, 1),
        relay(3, 123456, MaxRelayFrames),
        Ack{ReplayMaxFrames},
        Hash{25, 0x0123'4567'89AB'CDEFull},
        Hash{ReplayMaxFrames, 0},
        Desync{50, 0b1010},
        SeatControl{2, SeatControl::Computer, 777},
        SeatControl{0, SeatControl::Player, 0},
        Refusal{Refusal::OtherSimulation, "the room plays version 2"},
        Refusal{Refusal::MatchTooLong, ""},
        Ping{0xDEADBEEF},
        Pong{1},
        Bye{},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(testing::Message() << "message type index " << m.index());
        const std::vector<uint8_t> bytes = encodeMessage(m);
        // encodeMessage answers with no bytes when it refuses a message, so this separates a
        // refusal from a decoding failure further down.
        ASSERT_FALSE(bytes.empty());
        EXPECT_LE(bytes.size(), MaxMessageBytes);
        Message back;
        ASSERT_TRUE(decodeMessage(bytes, back));
        EXPECT_TRUE(back == m);
        // Cut anywhere, or with a byte more, it is no message.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(decodeMessage(bytes.data(), cut, back)) << "cut to " << cut;
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decodeMessage(longer, back));
    }
}

// The bytes on the wire, little-endian, as the header documents them.
TEST(Protocol, BytesFollowTheDocumentedLayout) {
    struct Case {
        const char* what;
        Message message;
        std::vector<uint8_t> bytes;
    };
    // The hello shows the order of its fields: type, four magic bytes, a two-byte protocol
    // version, a four-byte simulation version, role at byte 11, eight bytes each of room code and
    // token, name count at 28, then each name's length and text. For little-endian numbers, frame
    // 300 in the seat message is 44 + 1 * 256, hence 44, 1, 0, 0.
    const std::vector<Case> cases = {
        {"hello", hello(Hello::Host, {"AB"}), {1, 'D', 'B', 'X', 'H', 2, 0, 3, 0,   0,  0,
                                               1, 0,   0,   0,   0,   0, 0, 0, 0,   0,  0,
                                               0, 0,   0,   0,   0,   0, 1, 2, 'A', 'B'}},
        {"start",
         Start{ReplaySettings{}, 0x0A0B0C0D},
         {3, 1, 1, 2, 0, 1, 1, 1, 0x0D, 0x0C, 0x0B, 0x0A}},
        {"inputs", inputs(0x010203, 2), {5, 3, 2, 1, 0, 2, 0, 0, 37, 1,  3, 2, 1,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0,  99, 0, 0, 0}},
        {"relay", relay(2, 0x0A0B, 3), {6, 2, 0x0B, 0x0A, 0, 0, 3, 0, 1, 2}},
        {"hash",
         Hash{50, 0x1122334455667788ull},
         {8, 50, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"seat to the computer",
         SeatControl{1, SeatControl::Computer, 300},
         {10, 1, 2, 44, 1, 0, 0}},
        {"ping", Ping{0x0A0B0C0D}, {12, 0x0D, 0x0C, 0x0B, 0x0A}},
        {"bye", Bye{}, {14}},
    };
    for (const Case& c : cases) {
        // Comparing with literal bytes catches a mistake made alike in the encoder and the
        // decoder, which a round trip alone would let through.
        EXPECT_EQ(encodeMessage(c.message), c.bytes) << c.what;
        Message back;
        EXPECT_TRUE(decodeMessage(c.bytes, back) && back == c.message) << c.what;
    }
}

// Bytes a peer could send that are no message: each is refused on its own.
TEST(Protocol, RefusesBytesThatAreNoMessage) {
    // Each of these is valid as it stands, so a case that changes one byte is refused for that
    // byte and nothing else.
    const std::vector<uint8_t> goodRelay = encodeMessage(relay(1, 10, 2));
    const std::vector<uint8_t> goodHello = encodeMessage(hello(Hello::Join, {"A"}));
    const std::vector<uint8_t> goodStart = encodeMessage(Start{});
    const std::vector<uint8_t> goodMatch = encodeMessage(matchStart(ReplayStart::Seed, 1));
    const std::vector<uint8_t> goodRoom = encodeMessage(room());
    // Works on its own copy, so the good message stays intact and calls can be nested to change
    // two bytes. An offset past the end throws from at() instead of writing outside the message.
    auto with = [](std::vector<uint8_t> bytes, std::size_t at, uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Offsets follow the layouts tested above and must move with them. In a hello 11 is the role,
    // 28 the name count, 29 the first name's length and 30 its first character. In a relay 1 is
    // the seat, 2 to 5 the first frame, 6 the count and 7 the first input; setting bytes 4 and 5
    // to 0xFF and 0x7F turns frame 10 into 0x7FFF000A.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"type 0", {0}},
        {"an unknown type", {16, 0, 0, 0, 0}},
        {"a bundle (splitBundle's to read)", {15, 1, 1, 0, 14}},
        {"a type past the last", {255}},
        {"a hello without its magic", with(goodHello, 1, 'X')},
        {"a hello of role 0", with(goodHello, 11, 0)},
        {"a hello of role 5", with(goodHello, 11, 5)},
        {"a join for no seat", with(goodHello, 28, 0)},
        {"a join for five seats", with(goodHello, 28, 5)},
        {"a name longer than a name", with(goodHello, 29, MaxNameBytes + 1)},
        {"a name with a control character", with(goodHello, 30, '\n')},
        {"a name with a byte past ASCII", with(goodHello, 30, 0xC3)},
        {"a watcher asking for a seat", with(with(goodHello, 11, Hello::Watch), 28, 1)},
        {"settings of battle mode 2", with(goodStart, 1, 2)},
        {"settings needing 0 wins", with(goodStart, 3, 0)},
        {"settings needing 4 wins", with(goodStart, 3, 4)},
        {"a player of kind 3", with(goodStart, 7, 3)},
        {"a start of kind 0", with(goodMatch, 5, 0)},
        {"a start of kind 3", with(goodMatch, 5, 3)},
        {"a start of no words", with(goodMatch, 6, 0)},
        {"a start of too many words", with(goodMatch, 6, ReplayMaxStartWords + 1)},
        {"a relay for seat 4", with(goodRelay, 1, 4)},
        {"a relay of no frames", with(goodRelay, 6, 0)},
        {"a relay's input past its four bits", with(goodRelay, 7, 16)},
        {"a relay past the last frame", with(with(goodRelay, 5, 0x7F), 4, 0xFF)},
        {"inputs of too many frames", {5, 0, 0, 0, 0, MaxInputFrames + 1}},
        {"inputs acknowledging past the last frame",
         {5, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a hash at frame 0", {8, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a hash between the intervals", {8, 26, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"an ack past the last frame", {7, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"a desync naming a fifth seat", {9, 25, 0, 0, 0, 16}},
        {"a seat 4 to the computer", {10, 4, 2, 0, 0, 0, 0}},
        {"a seat to nobody", {10, 0, 0, 0, 0, 0, 0}},
        {"a refusal of reason 0", {11, 0, 0}},
        {"a refusal of an unknown reason", {11, 12, 0}},
        {"a refusal whose text runs past the message", {11, 1, 5, 'a', 'b'}},
        {"a room of seat kind 3", with(goodRoom, 19, 3)},
        {"a room of five seats of yours", with(goodRoom, 9, 16)},
        {"a room's host flag of 2", with(goodRoom, 10, 2)},
    };
    for (const Case& c : cases) {
        Message out;
        EXPECT_FALSE(decodeMessage(c.bytes, out)) << c.what;
    }
    // One past the largest message, even made of valid parts, is refused unread.
    std::vector<uint8_t> huge(MaxMessageBytes + 1, 0);
    huge[0] = uint8_t(MessageType::Bye);
    Message out;
    EXPECT_FALSE(decodeMessage(huge, out));
}

// A bundle carries whole messages that come out as they went in, as many as fit.
TEST(Protocol, BundlesCarryWholeMessagesThatFit) {
    // Messages of different lengths, among them the one-byte Bye, so that a wrong length prefix
    // would put every later part out of step.
    const std::vector<Message> messages = {Ack{12}, relay(2, 40, 3), Bye{}, room()};
    BundleWriter writer;
    for (const Message& m : messages) {
        const std::vector<uint8_t> bytes = encodeMessage(m);
        ASSERT_TRUE(writer.add(bytes.data(), bytes.size()));
    }
    EXPECT_EQ(writer.count(), messages.size());
    std::vector<BundlePart> parts;
    ASSERT_TRUE(splitBundle(writer.bytes().data(), writer.bytes().size(), parts));
    // Must stop the test on a mismatch, because the loop below indexes `messages` by the number of
    // parts.
    ASSERT_EQ(parts.size(), messages.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Message back;
        EXPECT_TRUE(decodeMessage(parts[i].data, parts[i].size, back) && back == messages[i])
            << "message " << i;
    }
    // The layout: the type, the count, then each message's length and bytes.
    BundleWriter two;
    // These are an Ack of frame 1 and a Bye, written out by hand. In the bundle each follows its
    // two-byte length, 5, 0 and 1, 0, which with the type and count makes 12 bytes.
    const uint8_t ack[] = {7, 1, 0, 0, 0}, bye[] = {14};
    ASSERT_TRUE(two.add(ack, sizeof ack) && two.add(bye, sizeof bye));
    EXPECT_EQ(two.bytes(), (std::vector<uint8_t>{15, 2, 5, 0, 7, 1, 0, 0, 0, 1, 0, 14}));

    // Filled up to MaxMessageBytes: the next message does not fit and nothing changes.
    BundleWriter full;
    const std::vector<uint8_t> big = encodeMessage(relay(0, 0, MaxRelayFrames));
    while (full.add(big.data(), big.size())) {
    }
    EXPECT_LE(full.bytes().size(), MaxMessageBytes);
    // The 2 is the length prefix the refused message would have needed. Together with the check
    // above it shows that add stopped at the limit, neither past it nor too early.
    EXPECT_GT(full.bytes().size() + 2 + big.size(), MaxMessageBytes);
    const std::vector<uint8_t> before = full.bytes();
    EXPECT_FALSE(full.add(big.data(), big.size()));
    EXPECT_EQ(full.bytes(), before);
    // At most 255 messages, however small.
    BundleWriter many;
    int added = 0;
    while (many.add(bye, sizeof bye)) ++added;
    // The count is a single byte. Each Bye takes three bytes with its length, so 255 of them make
    // 2 + 765 = 767 bytes, which must fit in MaxMessageBytes for the count to be what stops the
    // loop.
    EXPECT_EQ(added, 255);
    // Nothing, or a bundle in a bundle, is never added.
    BundleWriter odd;
    // The pointer is valid here, so it is the length of 0 that is refused.
    EXPECT_FALSE(odd.add(bye, 0));
    EXPECT_FALSE(odd.add(two.bytes().data(), two.bytes().size()));
    // A refused add must leave the writer as it was, count included.
    EXPECT_EQ(odd.count(), 0u);
}

TEST(Protocol, RefusesBytesThatAreNoBundle) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one framing rule. In the length past the end, for example, the prefix
    // promises two bytes and only the 14 is left; in the nested bundle the lengths all agree and
    // only the inner type, 15, is wrong.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"only the type", {15}},
        {"no messages", {15, 0}},
        {"another type", {7, 1, 1, 0, 14}},
        {"fewer messages than its count", {15, 2, 1, 0, 14}},
        {"a byte after the last message", {15, 1, 1, 0, 14, 0}},
        {"a message of no bytes", {15, 2, 0, 0, 1, 0, 14}},
        {"a length past the end", {15, 1, 2, 0, 14}},
        {"a length cut short", {15, 2, 1, 0, 14, 1}},
        {"a bundle in the bundle", {15, 1, 3, 0, 15, 1, 0}},
    };
    for (const Case& c : cases) {
        // Starts with one element on purpose: parts being empty afterwards then proves that a
        // failed split clears what the caller passed in.
        std::vector<BundlePart> parts(1);
        EXPECT_FALSE(splitBundle(c.bytes.data(), c.bytes.size(), parts)) << c.what;
        EXPECT_TRUE(parts.empty()) << c.what;
    }
    // Longer than any message, even made of valid parts.
    std::vector<uint8_t> huge = {15, 0};
    while (huge.size() <= MaxMessageBytes) {
        huge.insert(huge.end(), {1, 0, 14});
        ++huge[1];
    }
    std::vector<BundlePart> parts;
    EXPECT_FALSE(splitBundle(huge.data(), huge.size(), parts));
}

// What a game asks to send but cannot be a message gives no bytes at all.
TEST(Protocol, WritesNothingForWhatCannotBeSent) {
    Hello longName = hello(Hello::Host, {std::string(MaxNameBytes + 1, 'A')});
    Hello fiveSeats = hello(Hello::Join, {"A", "B", "C", "D", "E"});
    Hello watcherWithName = hello(Hello::Watch, {"A"});
    Inputs tooMany = inputs(0, MaxInputFrames + 1);
    // First frame plus count is one more than ReplayMaxFrames here, just past the sum the round
    // trip accepts.
    Inputs pastTheEnd = inputs(ReplayMaxFrames, 1);
    Relay empty = relay(0, 0, 0);
    Relay seatFour = relay(4, 0, 1);
    MatchStart noWords = matchStart(ReplayStart::Seed, 0);
    Refusal longText{Refusal::Garbage, std::string(MaxRefusalText + 1, 'x')};
    Room badSeat = room();
    // One field of an otherwise good room is changed, so the refusal can only come from the seat's
    // kind.
    badSeat.seats[1].kind = 9;
    const std::vector<Message> messages = {longName,    fiveSeats, watcherWithName, tooMany,
                                           pastTheEnd,  empty,     seatFour,        noWords,
                                           Hash{30, 1}, longText,  badSeat};
    for (const Message& m : messages)
        EXPECT_TRUE(encodeMessage(m).empty()) << "message type index " << m.index();
}

// A game of another protocol version is read as far as its versions, so the hub can say
// why it refuses it, whatever the rest of its hello holds.
TEST(Protocol, AnotherVersionsHelloIsReadAsFarAsItsVersions) {
    // Protocol version 7 and simulation version 9, then two bytes that are no valid role or room
    // code. Under the current version such a hello would be refused.
    std::vector<uint8_t> bytes = {1, 'D', 'B', 'X', 'H', 7, 0, 9, 0, 0, 0, 0xEE, 0xEE};
    Message out;
    ASSERT_TRUE(decodeMessage(bytes, out));
    const Hello* h = std::get_if<Hello>(&out);
    // get_if gives null when the message is of another type, so the test has to stop before h is
    // read.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->protocolVersion, 7);
    EXPECT_EQ(h->simulationVersion, 9u);
    // Six bytes end after the low half of the two-byte protocol version.
    bytes.resize(6);  // but not when the versions themselves are cut
    EXPECT_FALSE(decodeMessage(bytes, out));
}

TEST(Protocol, SeatInputsGoBackIntoTheFrame) {
    // Seat 2 turns right and asks for a pause; its byte holds its two bits and the command.
    const uint8_t byte = seatInput(0b0010'0001, FrameInput::Pause, 2, true);
    // Turns hold two bits a seat, so seat 2 owns bits 4 and 5, here 10. Those become the low bits
    // of the byte and the command sits above them, giving 10 and 10. Passing false, as below for
    // seat 0, leaves the command out.
    EXPECT_EQ(byte, 0b1010);
    EXPECT_EQ(seatInput(0b0010'0001, FrameInput::Pause, 0, false), 0b01);
    // Seat 0's turn is already set, so the result shows that addSeatInput merges into the frame:
    // 10 shifted up by four joins 01 to make 0b0010'0001.
    uint8_t turns = 0b01, commands = 0;
    addSeatInput(byte, 2, turns, commands);
    EXPECT_EQ(turns, 0b0010'0001);
    EXPECT_EQ(commands, FrameInput::Pause);
}

}  // namespace
}  // namespace net

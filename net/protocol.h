#pragma once
// Every message between a game and the hub, as bytes. Each message travels whole (one
// HubLink message, at most MaxMessageBytes) and starts with its type byte; the rest is
// little-endian throughout. A reader takes a message only when every length, count, frame
// number and value is one this game could have sent and not a byte is left over: anything
// else came from a broken or hostile peer, and the hub drops whoever sent it.
//
// Game to hub:
//   Hello    1  "DBXH", u16 protocol version (ProtocolVersion), u32 simulation version
//               (SimulationVersion), u8 role (1 host, 2 join, 3 watch, 4 rejoin), u64 room
//               code (0 when hosting), u64 rejoin token (0 unless rejoining), u8 n (seats
//               wanted: 1 to 4 when hosting or joining, 0 otherwise), n names (u8 length up
//               to MaxNameBytes, that many printable ASCII bytes)
//   Start    3  7 bytes of match settings (battle mode, single battle, wins needed, the
//               four player kinds), u32 the number of the last match start the host has
//               heard (0: none): the host starts the next match
//   Inputs   5  u32 first frame, u8 count (0 to MaxInputFrames), count * (u8 turns, u8
//               commands): the sender's own frames from `first frame` on, every one the hub
//               has not acknowledged; then 4 * u32: for each seat, the first frame of its
//               input this game still lacks (how it acknowledges the hub's relays)
//   Hash     8  u32 frame (a multiple of HashInterval, not 0), u64 the state hash after it
//
//   The magic and the two versions open a hello in every version of this layout, so a game
//   of another protocol version is read that far and refused with the reason.
//
// Hub to game:
//   Room     2  u64 room code, u8 your seats (bit i: seat i is this game's), u8 1 when this
//               game is the host, u64 rejoin token, 4 * (u8 seat kind (0 empty, 1 a player,
//               2 the computer), u8 length, the seat's name)
//   MatchStart 4  u32 match number, u8 start kind (1 seed, 2 generator state), u8 n (1
//               to ReplayMaxStartWords), n * u32, 7 bytes of match settings
//   Relay    6  u8 seat (0 to 3), u32 first frame, u8 count (1 to MaxRelayFrames), count *
//               u8 seat input (bit 0 turns left, bit 1 turns right, bits 2-3 the commands)
//   Ack      7  u32 the first frame of this game's input the hub does not have yet
//   Desync   9  u32 frame, u8 the seats whose state hash after it differs from the first
//               one reported
//   SeatControl 10  u8 seat, u8 who steers it (1 its player, 2 the computer), u32 from
//               which frame on
//   Refusal 11  u8 reason (Refusal::Reason), u8 n, n printable ASCII bytes for the player
//
// Either way:
//   Ping    12  u32 stamp          Pong 13  u32 the stamp of the ping it answers
//   Bye     14  nothing more: the sender leaves
//
// Hub to a game that asked for them (over WebSocket, with the subprotocol BundleSubprotocol):
//   Bundle  15  u8 count (1 to 255), count * (u16 length (at least 1), that many bytes: one
//               whole message of the above, not itself a bundle); MaxMessageBytes in all.
//               The hub puts what it has for a game at once into one bundle, so the game
//               hears a frame's relays and acknowledgement in one piece. A game's link takes
//               the messages out (splitBundle) and reads each as if it had come alone; a
//               link that did not ask never sees a bundle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "match/frame_input.h"
#include "match/replay_file.h"

namespace net {

// Raise it with every change to the layout above: games and hubs of other numbers refuse
// each other with a clear reason instead of misreading bytes.
constexpr uint16_t ProtocolVersion = 2;
constexpr uint8_t SeatCount = 4;
constexpr std::size_t MaxNameBytes = 16;
// A game re-sends its unacknowledged frames in every Inputs message; more than this and the
// hub has not answered for five seconds (a rollback stalls long before).
constexpr uint8_t MaxInputFrames = 128;
constexpr uint8_t MaxRelayFrames = 255;
constexpr uint32_t HashInterval = 25;
constexpr std::size_t MaxRefusalText = 200;

enum class MessageType : uint8_t {
    Hello = 1,
    Room = 2,
    Start = 3,
    MatchStart = 4,
    Inputs = 5,
    Relay = 6,
    Ack = 7,
    Hash = 8,
    Desync = 9,
    SeatControl = 10,
    Refusal = 11,
    Ping = 12,
    Pong = 13,
    Bye = 14,
    Bundle = 15,  // a container of messages, read by splitBundle (decodeMessage takes none)
};

// The WebSocket subprotocol a game's link asks for (before the plain "daubrix-hub") when it
// reads bundles.
constexpr const char* BundleSubprotocol = "daubrix-hub-bundles";

struct Hello {
    enum Role : uint8_t { Host = 1, Join = 2, Watch = 3, Rejoin = 4 };
    uint16_t protocolVersion = ProtocolVersion;
    uint32_t simulationVersion = 0;
    uint8_t role = Host;
    uint64_t roomCode = 0;
    uint64_t rejoinToken = 0;
    std::vector<std::string> names;  // one per seat wanted
    bool operator==(const Hello& o) const {
        return protocolVersion == o.protocolVersion && simulationVersion == o.simulationVersion &&
               role == o.role && roomCode == o.roomCode && rejoinToken == o.rejoinToken &&
               names == o.names;
    }
};

struct Start {
    ReplaySettings settings;
    // The newest match start the host had heard when it asked. A Start sent again because
    // the hub's answer was lost names the match before the one it started: the hub then
    // tells the host that match's start again instead of starting another over it.
    uint32_t seenMatch = 0;
    bool operator==(const Start& o) const {
        return settings == o.settings && seenMatch == o.seenMatch;
    }
};

// The frames a game sends are its FrameInput's turns and commands (typed characters stay
// at home); `have` is its acknowledgement of the hub's relays.
struct Inputs {
    struct Frame {
        uint8_t turns = 0;
        uint8_t commands = 0;
        bool operator==(const Frame& o) const { return turns == o.turns && commands == o.commands; }
    };
    uint32_t firstFrame = 0;
    std::vector<Frame> frames;
    uint32_t have[SeatCount] = {};
    bool operator==(const Inputs& o) const;
};

struct Hash {
    uint32_t frame = 0;
    uint64_t hash = 0;
    bool operator==(const Hash& o) const { return frame == o.frame && hash == o.hash; }
};

struct Room {
    enum SeatKind : uint8_t { Empty = 0, Player = 1, Computer = 2 };
    struct Seat {
        uint8_t kind = Empty;
        std::string name;
        bool operator==(const Seat& o) const { return kind == o.kind && name == o.name; }
    };
    uint64_t roomCode = 0;
    uint8_t yourSeats = 0;
    bool host = false;
    uint64_t rejoinToken = 0;
    Seat seats[SeatCount];
    bool operator==(const Room& o) const;
};

struct MatchStart {
    uint32_t matchNumber = 0;
    ReplayStart start;
    ReplaySettings settings;
    bool operator==(const MatchStart& o) const {
        return matchNumber == o.matchNumber && start == o.start && settings == o.settings;
    }
};

// One seat's inputs: bit 0 left, bit 1 right, bits 2-3 the commands it asked for.
struct Relay {
    uint8_t seat = 0;
    uint32_t firstFrame = 0;
    std::vector<uint8_t> inputs;
    bool operator==(const Relay& o) const {
        return seat == o.seat && firstFrame == o.firstFrame && inputs == o.inputs;
    }
};

struct Ack {
    uint32_t nextFrame = 0;
    bool operator==(const Ack& o) const { return nextFrame == o.nextFrame; }
};

struct Desync {
    uint32_t frame = 0;
    uint8_t seats = 0;
    bool operator==(const Desync& o) const { return frame == o.frame && seats == o.seats; }
};

struct SeatControl {
    enum Steer : uint8_t { Player = 1, Computer = 2 };
    uint8_t seat = 0;
    uint8_t steer = Computer;
    uint32_t fromFrame = 0;
    bool operator==(const SeatControl& o) const {
        return seat == o.seat && steer == o.steer && fromFrame == o.fromFrame;
    }
};

struct Refusal {
    enum Reason : uint8_t {
        OtherProtocol = 1,    // the game and the hub speak different versions of this
        OtherSimulation = 2,  // their matches compute differently
        NoSuchRoom = 3,
        RoomFull = 4,
        MatchRunning = 5,  // joining as a player once the match has started
        HubFull = 6,
        NotAllowed = 7,  // a message this game may not send (a seat not its own, not the host)
        Garbage = 8,     // bytes that are no message
        Flood = 9,       // far more messages than a game sends
        Silent = 10,     // nothing heard for too long
        MatchTooLong = 11,
    };
    uint8_t reason = Garbage;
    std::string text;
    bool operator==(const Refusal& o) const { return reason == o.reason && text == o.text; }
};

struct Ping {
    uint32_t stamp = 0;
    bool operator==(const Ping& o) const { return stamp == o.stamp; }
};
struct Pong {
    uint32_t stamp = 0;
    bool operator==(const Pong& o) const { return stamp == o.stamp; }
};
struct Bye {
    bool operator==(const Bye&) const { return true; }
};

using Message = std::variant<Hello, Room, Start, MatchStart, Inputs, Relay, Ack, Hash, Desync,
                             SeatControl, Refusal, Ping, Pong, Bye>;

// The message's bytes; empty when it cannot be sent as it is (a count, a name, a value out
// of range, or more than MaxMessageBytes).
std::vector<uint8_t> encodeMessage(const Message& message);
// Reads one whole message; false for anything that is not exactly one valid message.
bool decodeMessage(const uint8_t* data, std::size_t size, Message& out);
inline bool decodeMessage(const std::vector<uint8_t>& bytes, Message& out) {
    return decodeMessage(bytes.data(), bytes.size(), out);
}

// A seat's byte of a frame: its two turn bits and, for the seat that speaks for its game,
// the commands.
inline uint8_t seatInput(uint8_t turns, uint8_t commands, int seat, bool withCommands) {
    const uint8_t bits = (turns >> (2 * seat)) & 3u;
    return static_cast<uint8_t>(bits | (withCommands ? (commands & 3u) << 2 : 0u));
}
// Puts a seat's byte back into a frame's turns and commands.
inline void addSeatInput(uint8_t seatByte, int seat, uint8_t& turns, uint8_t& commands) {
    turns = static_cast<uint8_t>(turns | ((seatByte & 3u) << (2 * seat)));
    commands = static_cast<uint8_t>(commands | ((seatByte >> 2) & 3u));
}

// A bundle being made: messages are added while they fit.
class BundleWriter {
public:
    BundleWriter() { clear(); }
    // False (and nothing added) when the message would not fit in this bundle (send it and
    // begin another) or is empty, too long or itself a bundle.
    bool add(const uint8_t* data, std::size_t size);
    std::size_t count() const { return bytes_[1]; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.assign({uint8_t(MessageType::Bundle), 0}); }

private:
    std::vector<uint8_t> bytes_;
};

struct BundlePart {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
};
// The messages of a bundle, pointing into its bytes; false (and nothing to take) unless the
// bytes are exactly one bundle as laid out above. Each part is still to be read with
// decodeMessage.
bool splitBundle(const uint8_t* data, std::size_t size, std::vector<BundlePart>& parts);

// The reason's words for a player ("the hub runs another version of the game").
const char* refusalReasonText(uint8_t reason);

}  // namespace net

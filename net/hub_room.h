#pragma once
// The hub's rooms as pure code: messages come in from numbered connections, messages go out
// to them, and the clock is whatever the caller passes in. The hub program wraps it in its
// sockets; tests and the simulated network talk to it directly.
//
// What it does:
// - A host's hello opens a room under a fresh code (from the random source) and seats the
//   host; a join takes the lowest free seats; a watcher gets no seat. Every game hears the
//   room (its seats and names, which seats are its own) whenever it changes, and again every
//   second, since any message may be lost.
// - The host starts a match: the hub draws its seed and tells everyone. Seats nobody sits
//   in play as the host chose (computer or off).
// - Inputs are stamped: of a game's frames the hub keeps only its own seats' turns (and its
//   commands, on its first seat), appends them to each seat's log and relays each seat's
//   log to every game and watcher from the first frame that game says it lacks, over and
//   over until it has them. The sender gets the first frame the hub still lacks (Ack).
// - State hashes are compared per frame: one that differs from the first reported stops
//   the match for everyone (Desync).
// - A seat whose game has been silent for 5 seconds (or said bye, or lost its connection
//   for as long) goes to the computer from the first frame the hub has no input of; its
//   game can come back with the room code and its rejoin token, catches up from the log,
//   and takes the seat back at a frame two seconds ahead.
// - Anything a game may not send (bytes that are no message, far too many messages, a
//   start from a guest, inputs from a watcher, a second hello, a wrong rejoin token) drops
//   that game alone, with a refusal saying why; the others see at most a stall.
// Everything is bounded: rooms, connections, watchers, the match log (MaxLogFrames), the
// hashes kept, the seat changes per match.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/protocol.h"
#include "net/room_code.h"

namespace net {

using ConnectionId = uint32_t;

struct HubLimits {
    std::size_t maxRooms = 2000;
    std::size_t maxConnections = 8192;
    std::size_t maxWatchersPerRoom = 8;
    // A game sends about 27 messages a second (inputs, a ping, a hash); a burst of this
    // many and then this many a second is far more than any game needs.
    double floodBurst = 150;
    double floodPerSecond = 80;
    uint32_t silentSeatMs = 5000;   // in a match: the seat goes to the computer
    uint32_t silentGameMs = 30000;  // outside a match: the game is dropped
    uint32_t helloWithinMs = 10000;
    uint32_t emptyRoomMs = 60000;  // a room nobody is connected to is closed after this
    uint32_t refreshMs = 1000;     // the room and the match's start told again
    uint32_t resendMs = 100;       // unacknowledged relays sent again
    uint32_t rejoinLeadFrames = 50;
    // A room's acknowledgements and relays are held until every game playing in it has sent
    // its frame since the last time (or this long has passed), then go out together: each
    // game hears one bundle a frame instead of a message per seat, which a transport sends
    // as one packet. 0: everything goes out at once.
    uint32_t holdRelaysMs = 0;
    // Twenty minutes of match; a match runs out long before.
    uint32_t maxLogFrames = 25 * 60 * 20;
};

struct Outgoing {
    ConnectionId to = 0;
    std::vector<uint8_t> bytes;
};

class HubRooms {
public:
    explicit HubRooms(RandomBytes random, HubLimits limits = {});
    ~HubRooms();

    // A transport's new connection; false (and it should be closed) when the hub is full.
    bool connectionOpened(ConnectionId id, uint32_t nowMs);
    // One whole message from a connection.
    void receive(ConnectionId id, const uint8_t* data, std::size_t size, uint32_t nowMs);
    // The transport lost the connection (or closed it after the hub dropped it).
    void connectionClosed(ConnectionId id, uint32_t nowMs);
    // The timers: silent seats and games, re-sends, refreshes, closing empty rooms. Call it
    // every few milliseconds.
    void tick(uint32_t nowMs);

    // What to send, in order; the caller sends and clears it.
    std::vector<Outgoing>& outbox() { return outbox_; }
    // The connections the hub has dropped: send what is in the outbox first, then close them.
    std::vector<ConnectionId> takeDropped();

    std::size_t roomCount() const { return rooms_.size(); }
    std::size_t connectionCount() const { return connections_.size(); }

private:
    struct Connection;
    struct Member;
    struct Match;
    struct RoomState;

    void onHello(ConnectionId id, Connection& c, const Hello& m, uint32_t now);
    void onStart(ConnectionId id, Connection& c, const Start& m, uint32_t now);
    void onInputs(ConnectionId id, Connection& c, const Inputs& m, uint32_t now);
    void onHash(ConnectionId id, Connection& c, const Hash& m);
    void leaveRoom(ConnectionId id, Connection& c, bool bye, uint32_t now);
    void drop(ConnectionId id, uint8_t reason);
    void send(ConnectionId to, const Message& m);
    void sendRoom(RoomState& room);
    void sendRoomTo(RoomState& room, ConnectionId to);
    void sendMatchTo(RoomState& room, ConnectionId to);
    void toAll(RoomState& room, const Message& m);
    void toComputer(RoomState& room, Member& member, uint32_t now);
    void pump(RoomState& room, ConnectionId to, Connection& c, int seat, uint32_t now);
    void pumpAll(RoomState& room, uint8_t seats, uint32_t now);
    void ackTo(RoomState& room, Member& member);
    void release(RoomState& room);
    Member* memberOf(RoomState& room, ConnectionId id);
    RoomState* roomOf(const Connection& c);

    RandomBytes random_;
    HubLimits limits_;
    std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::map<uint64_t, std::unique_ptr<RoomState>> rooms_;
    std::vector<Outgoing> outbox_;
    std::vector<ConnectionId> dropped_;
};

}  // namespace net

#include "net/hub_room.h"

#include <algorithm>
#include <iterator>

namespace net {

namespace {

constexpr uint8_t KindHuman = 0;
constexpr uint8_t KindComputer = 1;
// Seat changes a match keeps (each silence and return adds one); past it a game cannot
// come back, so no peer can grow the list.
constexpr std::size_t MaxSeatChanges = 32;
// Hashes compared at once: those of the last minute or so of frames.
constexpr std::size_t MaxHashesKept = 64;
// Relays sent to one game for one seat at once while it catches up.
constexpr int MaxRelayBurst = 8;
constexpr uint32_t NoFrame = 0xFFFFFFFFu;

bool elapsed(uint32_t now, uint32_t since, uint32_t ms) { return uint32_t(now - since) >= ms; }

int lowestSeat(uint8_t seats) {
    for (int s = 0; s < SeatCount; ++s)
        if (seats & (1u << s)) return s;
    return -1;
}

}  // namespace

struct HubRooms::Connection {
    uint64_t room = 0;  // 0: no hello yet
    bool watcher = false;
    uint32_t openedAt = 0;
    uint32_t lastHeard = 0;
    uint32_t lastRefresh = 0;
    double tokens = 0;
    uint32_t tokensAt = 0;
    // Per seat: the first frame this game lacks, how far the hub has sent, and when.
    struct Link {
        uint32_t have = 0;
        uint32_t sentEnd = 0;
        uint32_t sentAt = 0;
        bool sentEver = false;
    };
    Link links[SeatCount];
};

struct HubRooms::Member {
    ConnectionId conn = 0;
    bool connected = true;
    uint8_t seats = 0;
    uint64_t token = 0;
    uint32_t lastHeard = 0;
    bool spoke = false;  // sent its frame since the room's held messages last went out
};

struct HubRooms::Match {
    bool running = false;
    MatchStart start;
    // Each human seat's inputs, from frame 0, in the relays' form; the frames the computer
    // steered are kept as 0 and never relayed.
    std::vector<uint8_t> log[SeatCount];
    std::vector<SeatControl> changes;
    struct Reported {
        uint64_t hash = 0;
        uint8_t seats = 0;
    };
    std::map<uint32_t, Reported> hashes;
    bool desynced = false;
    Desync desync;
    bool full = false;

    bool human(int seat) const { return start.settings.kinds[seat] == KindHuman; }
    // Who steers the seat at a frame: its player unless a change says otherwise.
    uint8_t steerAt(int seat, uint32_t frame) const {
        uint8_t steer = SeatControl::Player;
        for (const SeatControl& c : changes)
            if (c.seat == seat && c.fromFrame <= frame) steer = c.steer;
        return steer;
    }
    // The steer the latest change gives the seat, and from when.
    const SeatControl* lastChange(int seat) const {
        const SeatControl* last = nullptr;
        for (const SeatControl& c : changes)
            if (c.seat == seat) last = &c;
        return last;
    }
    // The first frame at or after `frame` its player steers (NoFrame: none yet).
    uint32_t playerFrom(int seat, uint32_t frame) const {
        while (steerAt(seat, frame) == SeatControl::Computer) {
            uint32_t next = NoFrame;
            for (const SeatControl& c : changes)
                if (c.seat == seat && c.steer == SeatControl::Player && c.fromFrame > frame)
                    next = std::min(next, c.fromFrame);
            if (next == NoFrame) return NoFrame;
            frame = next;
        }
        return frame;
    }
    // The first frame after `frame` the computer takes over (NoFrame: none).
    uint32_t computerAfter(int seat, uint32_t frame) const {
        uint32_t next = NoFrame;
        for (const SeatControl& c : changes)
            if (c.seat == seat && c.steer == SeatControl::Computer && c.fromFrame > frame)
                next = std::min(next, c.fromFrame);
        return next;
    }
};

struct HubRooms::RoomState {
    uint64_t code = 0;
    uint32_t simulationVersion = 0;
    std::vector<Member> members;  // at most SeatCount, each with at least one seat
    std::vector<ConnectionId> watchers;
    std::string names[SeatCount];
    ConnectionId host = 0;
    uint32_t matchNumber = 0;
    Match match;
    uint32_t emptySince = 0;
    bool empty = false;
    // Acknowledgements and relays waiting for the room's other games (HubLimits::holdRelaysMs).
    std::vector<Outgoing> held;
    uint32_t heldSince = 0;

    uint8_t takenSeats() const {
        uint8_t taken = 0;
        for (const Member& m : members) taken |= m.seats;
        return taken;
    }
};

HubRooms::HubRooms(RandomBytes random, HubLimits limits)
    : random_(std::move(random)), limits_(limits) {}

HubRooms::~HubRooms() = default;

bool HubRooms::connectionOpened(ConnectionId id, uint32_t nowMs) {
    if (connections_.count(id)) return true;
    if (connections_.size() >= limits_.maxConnections) return false;
    auto c = std::make_unique<Connection>();
    c->openedAt = c->lastHeard = c->tokensAt = nowMs;
    c->tokens = limits_.floodBurst;
    connections_[id] = std::move(c);
    return true;
}

std::vector<ConnectionId> HubRooms::takeDropped() {
    std::vector<ConnectionId> out;
    out.swap(dropped_);
    return out;
}

void HubRooms::send(ConnectionId to, const Message& m) {
    std::vector<uint8_t> bytes = encodeMessage(m);
    if (!bytes.empty()) outbox_.push_back({to, std::move(bytes)});
}

HubRooms::RoomState* HubRooms::roomOf(const Connection& c) {
    auto it = rooms_.find(c.room);
    return it == rooms_.end() ? nullptr : it->second.get();
}

HubRooms::Member* HubRooms::memberOf(RoomState& room, ConnectionId id) {
    for (Member& m : room.members)
        if (m.connected && m.conn == id) return &m;
    return nullptr;
}

void HubRooms::receive(ConnectionId id, const uint8_t* data, std::size_t size, uint32_t now) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    c.lastHeard = now;
    c.tokens = std::min(limits_.floodBurst,
                        c.tokens + limits_.floodPerSecond * uint32_t(now - c.tokensAt) / 1000.0);
    c.tokensAt = now;
    if (c.tokens < 1) return drop(id, Refusal::Flood);
    c.tokens -= 1;

    Message message;
    if (!decodeMessage(data, size, message)) return drop(id, Refusal::Garbage);
    if (const Hello* hello = std::get_if<Hello>(&message)) return onHello(id, c, *hello, now);
    RoomState* room = roomOf(c);
    if (!room) return drop(id, Refusal::NotAllowed);  // a hello comes first
    if (Member* member = memberOf(*room, id)) member->lastHeard = now;

    if (const Ping* ping = std::get_if<Ping>(&message)) {
        send(id, Pong{ping->stamp});
    } else if (std::holds_alternative<Pong>(message)) {
    } else if (const Start* start = std::get_if<Start>(&message)) {
        onStart(id, c, *start, now);
    } else if (const Inputs* inputs = std::get_if<Inputs>(&message)) {
        onInputs(id, c, *inputs, now);
    } else if (const Hash* hash = std::get_if<Hash>(&message)) {
        onHash(id, c, *hash);
    } else if (std::holds_alternative<Bye>(message)) {
        leaveRoom(id, c, true, now);
        connections_.erase(id);
        dropped_.push_back(id);
    } else {
        drop(id, Refusal::NotAllowed);  // what only the hub sends
    }
}

void HubRooms::drop(ConnectionId id, uint8_t reason) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Message refusal{std::in_place_type<Refusal>, Refusal{reason, refusalReasonText(reason)}};
    send(id, refusal);
    leaveRoom(id, *it->second, false, 0);
    connections_.erase(it);
    dropped_.push_back(id);
}

void HubRooms::connectionClosed(ConnectionId id, uint32_t now) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    leaveRoom(id, *it->second, false, now);
    connections_.erase(it);
}

// The game is gone: a watcher is forgotten; before a match its seats are free again; in a
// match they go to the computer at once for a bye, else once it has been silent long
// enough (counted from when it was last heard).
void HubRooms::leaveRoom(ConnectionId id, Connection& c, bool bye, uint32_t now) {
    RoomState* room = roomOf(c);
    c.room = 0;
    if (!room) return;
    auto w = std::find(room->watchers.begin(), room->watchers.end(), id);
    if (w != room->watchers.end()) {
        room->watchers.erase(w);
        return;
    }
    Member* member = memberOf(*room, id);
    if (!member) return;
    if (room->match.running) {
        member->connected = false;
        if (bye) toComputer(*room, *member, now);
    } else {
        for (int s = 0; s < SeatCount; ++s)
            if (member->seats & (1u << s)) room->names[s].clear();
        room->members.erase(room->members.begin() + (member - room->members.data()));
    }
    if (room->host == id) {
        room->host = 0;
        for (const Member& m : room->members)
            if (m.connected) {
                room->host = m.conn;
                break;
            }
    }
    sendRoom(*room);
}

void HubRooms::onHello(ConnectionId id, Connection& c, const Hello& m, uint32_t now) {
    if (c.room != 0) return drop(id, Refusal::NotAllowed);
    if (m.protocolVersion != ProtocolVersion) return drop(id, Refusal::OtherProtocol);

    if (m.role == Hello::Host) {
        if (rooms_.size() >= limits_.maxRooms) return drop(id, Refusal::HubFull);
        auto room = std::make_unique<RoomState>();
        // Two codes alike are all but impossible from a real random source; a broken one
        // gets the hub no endless loop.
        for (int tries = 0; tries < 64 && (room->code == 0 || rooms_.count(room->code)); ++tries)
            room->code = drawRoomCode(random_);
        if (room->code == 0 || rooms_.count(room->code)) return drop(id, Refusal::HubFull);
        room->simulationVersion = m.simulationVersion;
        Member member;
        member.conn = id;
        member.lastHeard = now;
        random_(reinterpret_cast<uint8_t*>(&member.token), sizeof member.token);
        for (std::size_t i = 0; i < m.names.size(); ++i) {
            member.seats |= uint8_t(1u << i);
            room->names[i] = m.names[i];
        }
        room->members.push_back(member);
        room->host = id;
        c.room = room->code;
        RoomState& r = *room;
        rooms_[room->code] = std::move(room);
        sendRoom(r);
        return;
    }

    auto found = rooms_.find(m.roomCode);
    if (found == rooms_.end()) return drop(id, Refusal::NoSuchRoom);
    RoomState& room = *found->second;
    if (m.simulationVersion != room.simulationVersion) return drop(id, Refusal::OtherSimulation);

    if (m.role == Hello::Watch) {
        if (room.watchers.size() >= limits_.maxWatchersPerRoom) return drop(id, Refusal::RoomFull);
        room.watchers.push_back(id);
        c.room = room.code;
        c.watcher = true;
        sendRoomTo(room, id);
        sendMatchTo(room, id);
        return;
    }

    if (m.role == Hello::Rejoin) {
        Member* member = nullptr;
        for (Member& candidate : room.members)
            if (candidate.token == m.rejoinToken && m.rejoinToken != 0) member = &candidate;
        if (!member) return drop(id, Refusal::NotAllowed);
        if (member->connected) {
            // The game is back before the hub noticed it gone: its old connection goes.
            const ConnectionId old = member->conn;
            member->connected = false;
            auto oldIt = connections_.find(old);
            if (oldIt != connections_.end()) {
                oldIt->second->room = 0;
                connections_.erase(oldIt);
                dropped_.push_back(old);
            }
        }
        member->conn = id;
        member->connected = true;
        member->lastHeard = now;
        c.room = room.code;
        if (room.match.running) {
            Match& match = room.match;
            // The seats are the computer's until the game has caught up: from where their
            // inputs stop, back to the player two seconds past the furthest seat.
            toComputer(room, *member, now);
            uint32_t furthest = 0;
            for (int s = 0; s < SeatCount; ++s)
                if (match.human(s))
                    furthest = std::max(furthest, static_cast<uint32_t>(match.log[s].size()));
            const uint32_t back = furthest + limits_.rejoinLeadFrames;
            // Room in the list for the return and for the computer taking over once more.
            const std::size_t spare = 2 * SeatCount;
            if (back >= limits_.maxLogFrames || match.changes.size() + spare > MaxSeatChanges) {
                member->connected = false;
                c.room = 0;
                return drop(id, Refusal::MatchRunning);
            }
            for (int s = 0; s < SeatCount; ++s) {
                if (!(member->seats & (1u << s))) continue;
                match.log[s].resize(back, 0);
                SeatControl change{static_cast<uint8_t>(s), SeatControl::Player, back};
                match.changes.push_back(change);
                toAll(room, change);
            }
        }
        if (room.host == 0) room.host = id;
        sendRoom(room);
        sendMatchTo(room, id);
        return;
    }

    // Joining as a player.
    if (room.match.running) return drop(id, Refusal::MatchRunning);
    const uint8_t taken = room.takenSeats();
    Member member;
    member.conn = id;
    member.lastHeard = now;
    random_(reinterpret_cast<uint8_t*>(&member.token), sizeof member.token);
    std::size_t placed = 0;
    for (int s = 0; s < SeatCount && placed < m.names.size(); ++s)
        if (!(taken & (1u << s))) {
            member.seats |= uint8_t(1u << s);
            room.names[s] = m.names[placed++];
        }
    if (placed < m.names.size()) {
        for (int s = 0; s < SeatCount; ++s)
            if (member.seats & (1u << s)) room.names[s].clear();
        return drop(id, Refusal::RoomFull);
    }
    room.members.push_back(member);
    c.room = room.code;
    sendRoom(room);
}

void HubRooms::onStart(ConnectionId id, Connection& c, const Start& m, uint32_t) {
    RoomState& room = *roomOf(c);
    if (room.host != id) return drop(id, Refusal::NotAllowed);
    // A Start sent again before the host heard the match it started: that match goes on,
    // and the host hears its start again. (Started afresh, the late inputs of the first
    // would reach the second's log.) A match the host cannot have heard of starts nothing.
    if (m.seenMatch != room.matchNumber) {
        if (m.seenMatch < room.matchNumber && room.match.running) send(id, room.match.start);
        return;
    }
    // Games that left the last match are forgotten, and their seats free.
    for (auto it = room.members.begin(); it != room.members.end();)
        if (it->connected) {
            ++it;
        } else {
            for (int s = 0; s < SeatCount; ++s)
                if (it->seats & (1u << s)) room.names[s].clear();
            it = room.members.erase(it);
        }
    Match& match = room.match;
    match = Match();
    match.running = true;
    match.start.matchNumber = ++room.matchNumber;
    match.start.start.kind = ReplayStart::Seed;
    uint32_t seed = 0;
    random_(reinterpret_cast<uint8_t*>(&seed), sizeof seed);
    match.start.start.words = {seed};
    match.start.settings = m.settings;
    // The seats players sit in are theirs; the others play as the host chose, a player the
    // host asked for but nobody came to being the computer.
    const uint8_t taken = room.takenSeats();
    for (int s = 0; s < SeatCount; ++s) {
        uint8_t& kind = match.start.settings.kinds[s];
        if (taken & (1u << s))
            kind = KindHuman;
        else if (kind == KindHuman)
            kind = KindComputer;
    }
    for (auto& entry : connections_)
        if (entry.second->room == room.code)
            for (Connection::Link& link : entry.second->links) link = {};
    // What the last match left held goes out before the next one's start.
    release(room);
    sendRoom(room);
    toAll(room, match.start);
}

void HubRooms::onInputs(ConnectionId id, Connection& c, const Inputs& m, uint32_t now) {
    RoomState& room = *roomOf(c);
    Match& match = room.match;
    for (int s = 0; s < SeatCount; ++s) c.links[s].have = std::max(c.links[s].have, m.have[s]);
    Member* member = memberOf(room, id);
    if (!member) {
        // A watcher only acknowledges.
        if (!m.frames.empty()) return drop(id, Refusal::NotAllowed);
        for (int s = 0; s < SeatCount; ++s) pump(room, id, c, s, now);
        return;
    }
    if (!match.running || match.desynced || match.full) return;
    const int speaker = lowestSeat(member->seats);
    uint8_t grown = 0;
    for (int s = 0; s < SeatCount; ++s) {
        if (!(member->seats & (1u << s))) continue;
        std::vector<uint8_t>& log = match.log[s];
        const uint32_t end = static_cast<uint32_t>(log.size());
        if (match.steerAt(s, end) != SeatControl::Player) continue;
        // Frames before the log's end are re-sends; a gap past it waits for the re-send.
        if (m.firstFrame > end || m.firstFrame + m.frames.size() <= end) continue;
        for (uint32_t f = end; f < m.firstFrame + m.frames.size(); ++f) {
            if (log.size() >= limits_.maxLogFrames) {
                match.full = true;
                break;
            }
            const Inputs::Frame& frame = m.frames[f - m.firstFrame];
            log.push_back(seatInput(frame.turns, frame.commands, s, s == speaker));
        }
        grown |= uint8_t(1u << s);
    }
    const std::size_t before = outbox_.size();
    ackTo(room, *member);
    if (grown) pumpAll(room, grown, now);
    if (limits_.holdRelaysMs > 0) {
        if (room.held.empty()) room.heldSince = now;
        std::move(outbox_.begin() + static_cast<std::ptrdiff_t>(before), outbox_.end(),
                  std::back_inserter(room.held));
        outbox_.resize(before);
        member->spoke = true;
        bool all = true;
        for (const Member& other : room.members) all = all && (other.spoke || !other.connected);
        if (all) release(room);
    }
    if (match.full) {
        Refusal refusal{Refusal::MatchTooLong, refusalReasonText(Refusal::MatchTooLong)};
        toAll(room, refusal);
    }
}

void HubRooms::release(RoomState& room) {
    for (Outgoing& o : room.held) outbox_.push_back(std::move(o));
    room.held.clear();
    for (Member& m : room.members) m.spoke = false;
}

void HubRooms::ackTo(RoomState& room, Member& member) {
    Match& match = room.match;
    uint32_t next = NoFrame;
    for (int s = 0; s < SeatCount; ++s)
        if ((member.seats & (1u << s)) && match.human(s)) {
            const uint32_t end = static_cast<uint32_t>(match.log[s].size());
            const uint32_t from = match.playerFrom(s, end);
            if (from != NoFrame) next = std::min(next, std::max(end, from));
        }
    if (next != NoFrame) send(member.conn, Ack{next});
}

void HubRooms::onHash(ConnectionId id, Connection& c, const Hash& m) {
    RoomState& room = *roomOf(c);
    Match& match = room.match;
    Member* member = memberOf(room, id);
    if (!member || !match.running || match.desynced) return;
    // A game hashes a frame only once it has every seat's input of it.
    uint32_t confirmed = NoFrame;
    for (int s = 0; s < SeatCount; ++s)
        if (match.human(s)) {
            const uint32_t end = static_cast<uint32_t>(match.log[s].size());
            if (match.steerAt(s, end) == SeatControl::Player) confirmed = std::min(confirmed, end);
        }
    if (confirmed != NoFrame && m.frame > confirmed) return;
    auto found = match.hashes.find(m.frame);
    if (found == match.hashes.end()) {
        if (!match.hashes.empty() && m.frame < match.hashes.begin()->first &&
            match.hashes.size() >= MaxHashesKept)
            return;  // older than any kept
        match.hashes[m.frame] = {m.hash, member->seats};
        while (match.hashes.size() > MaxHashesKept) match.hashes.erase(match.hashes.begin());
        return;
    }
    Match::Reported& first = found->second;
    if (first.seats & member->seats) return;  // said twice
    first.seats |= member->seats;
    if (first.hash == m.hash) return;
    match.desynced = true;
    match.desync = Desync{m.frame, member->seats};
    toAll(room, match.desync);
}

// The member's seats go to the computer from the first frame the hub has no input of. A
// seat that was to come back at a frame it has not sent gets that one frame as nothing
// pressed, so that no two changes of a seat ever fall on one frame.
void HubRooms::toComputer(RoomState& room, Member& member, uint32_t now) {
    Match& match = room.match;
    if (!match.running) return;
    uint8_t grown = 0;
    for (int s = 0; s < SeatCount; ++s) {
        if (!(member.seats & (1u << s)) || !match.human(s)) continue;
        std::vector<uint8_t>& log = match.log[s];
        const SeatControl* last = match.lastChange(s);
        if (last && last->steer == SeatControl::Computer) continue;
        if (last && last->fromFrame >= log.size()) {
            log.resize(last->fromFrame + 1, 0);
            grown |= uint8_t(1u << s);
        }
        SeatControl change{static_cast<uint8_t>(s), SeatControl::Computer,
                           static_cast<uint32_t>(log.size())};
        match.changes.push_back(change);
        toAll(room, change);
    }
    if (grown) pumpAll(room, grown, now);
}

void HubRooms::toAll(RoomState& room, const Message& m) {
    std::vector<uint8_t> bytes = encodeMessage(m);
    if (bytes.empty()) return;
    for (const Member& member : room.members)
        if (member.connected) outbox_.push_back({member.conn, bytes});
    for (ConnectionId w : room.watchers) outbox_.push_back({w, bytes});
}

void HubRooms::sendRoomTo(RoomState& room, ConnectionId to) {
    Room r;
    r.roomCode = room.code;
    r.host = room.host == to;
    for (const Member& m : room.members)
        if (m.connected && m.conn == to) {
            r.yourSeats = m.seats;
            r.rejoinToken = m.token;
        }
    const uint8_t taken = room.takenSeats();
    for (int s = 0; s < SeatCount; ++s) {
        Room::Seat& seat = r.seats[s];
        seat.name = room.names[s];
        if (room.match.running) {
            const Match& match = room.match;
            const uint8_t kind = match.start.settings.kinds[s];
            if (kind == KindHuman) {
                const uint32_t end = static_cast<uint32_t>(match.log[s].size());
                seat.kind =
                    match.steerAt(s, end) == SeatControl::Player ? Room::Player : Room::Computer;
            } else {
                seat.kind = kind == KindComputer ? Room::Computer : Room::Empty;
            }
        } else {
            seat.kind = (taken & (1u << s)) ? Room::Player : Room::Empty;
        }
    }
    send(to, r);
}

void HubRooms::sendRoom(RoomState& room) {
    for (const Member& m : room.members)
        if (m.connected) sendRoomTo(room, m.conn);
    for (ConnectionId w : room.watchers) sendRoomTo(room, w);
}

// The match's start and every seat change so far: all a game needs besides the inputs.
void HubRooms::sendMatchTo(RoomState& room, ConnectionId to) {
    const Match& match = room.match;
    if (!match.running) return;
    send(to, match.start);
    for (const SeatControl& change : match.changes) send(to, change);
    if (match.desynced) send(to, match.desync);
}

// Sends one seat's log to one game from the first frame it lacks: at once when there is
// more than it was sent, again when it has not acknowledged for a while. Frames the
// computer steered are skipped; a game far behind gets a few relays at a time.
void HubRooms::pump(RoomState& room, ConnectionId to, Connection& c, int seat, uint32_t now) {
    const Match& match = room.match;
    if (!match.running || !match.human(seat)) return;
    const std::vector<uint8_t>& log = match.log[seat];
    const uint32_t end = static_cast<uint32_t>(log.size());
    Connection::Link& link = c.links[seat];
    if (link.have >= end) return;
    const bool timedOut = !link.sentEver || elapsed(now, link.sentAt, limits_.resendMs);
    if (!timedOut && link.sentEnd >= end) return;
    uint32_t from = link.have;
    // A catch-up in flight goes on from where it got to. That is no send of what the game
    // lacks: if a relay of it was lost, it is sent again once the wait is over, even while
    // new frames keep going out.
    const bool goingOn = !timedOut && link.sentEnd > link.have + MaxRelayFrames;
    if (goingOn) from = link.sentEnd;
    for (int burst = 0; burst < MaxRelayBurst && from < end; ++burst) {
        from = match.playerFrom(seat, from);
        if (from == NoFrame || from >= end) break;
        const uint32_t stop =
            std::min({end, from + MaxRelayFrames, match.computerAfter(seat, from)});
        // Made in place in the message: a relay is what the hub sends most.
        Message message{std::in_place_type<Relay>};
        Relay& relay = std::get<Relay>(message);
        relay.seat = static_cast<uint8_t>(seat);
        relay.firstFrame = from;
        relay.inputs.assign(log.begin() + from, log.begin() + stop);
        send(to, message);
        from = stop;
    }
    link.sentEnd = from;
    if (!goingOn) link.sentAt = now;
    link.sentEver = true;
}

void HubRooms::pumpAll(RoomState& room, uint8_t seats, uint32_t now) {
    auto pumpTo = [&](ConnectionId id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        for (int s = 0; s < SeatCount; ++s)
            if (seats & (1u << s)) pump(room, id, *it->second, s, now);
    };
    for (const Member& m : room.members)
        if (m.connected) pumpTo(m.conn);
    for (ConnectionId w : room.watchers) pumpTo(w);
}

void HubRooms::tick(uint32_t now) {
    std::vector<ConnectionId> late;
    for (auto& entry : connections_) {
        Connection& c = *entry.second;
        if (c.room == 0) {
            if (elapsed(now, c.openedAt, limits_.helloWithinMs)) late.push_back(entry.first);
            continue;
        }
        RoomState* room = roomOf(c);
        if (!room) continue;
        const bool playing = room->match.running && !c.watcher;
        if (!playing && elapsed(now, c.lastHeard, limits_.silentGameMs)) {
            late.push_back(entry.first);
            continue;
        }
        if (elapsed(now, c.lastRefresh, limits_.refreshMs)) {
            c.lastRefresh = now;
            sendRoomTo(*room, entry.first);
            sendMatchTo(*room, entry.first);
        }
        for (int s = 0; s < SeatCount; ++s) pump(*room, entry.first, c, s, now);
    }
    for (ConnectionId id : late) drop(id, Refusal::Silent);

    for (auto it = rooms_.begin(); it != rooms_.end();) {
        RoomState& room = *it->second;
        if (!room.held.empty() && elapsed(now, room.heldSince, limits_.holdRelaysMs)) release(room);
        bool anyone = !room.watchers.empty();
        for (Member& m : room.members) {
            if (room.match.running && elapsed(now, m.lastHeard, limits_.silentSeatMs)) {
                const bool wasConnected = m.connected;
                const ConnectionId conn = m.conn;
                toComputer(room, m, now);
                if (wasConnected) {
                    // Silent for this long: it is dropped and may come back with its token.
                    auto c = connections_.find(conn);
                    m.connected = false;
                    if (c != connections_.end()) {
                        Refusal refusal{Refusal::Silent, refusalReasonText(Refusal::Silent)};
                        send(conn, refusal);
                        c->second->room = 0;
                        connections_.erase(c);
                        dropped_.push_back(conn);
                    }
                    sendRoom(room);
                }
            }
            anyone = anyone || m.connected;
        }
        if (anyone) {
            room.empty = false;
        } else if (!room.empty) {
            room.empty = true;
            room.emptySince = now;
        }
        if (room.empty && elapsed(now, room.emptySince, limits_.emptyRoomMs))
            it = rooms_.erase(it);
        else
            ++it;
    }
}

}  // namespace net

/*
 * Turns messages into bytes and back, and packs several encoded messages into one bundle.
 * encodeMessage writes a type byte and then the body through the write overload for that message;
 * decodeMessage picks the matching read overload by that byte. The two overloads of a message must
 * handle the same fields in the same order and keep the same limits, since nothing in the bytes
 * names a field. Both sides check values, so a bad message is neither sent nor accepted. Bundles
 * sit one level above: splitBundle takes them apart, and each part is then a message for
 * decodeMessage.
 */
#include "net/protocol.h"

#include "net/hub_link.h"

namespace net {

bool Inputs::operator==(const Inputs& o) const {
    // The frame lists are compared by length and content; the seats' counters follow one by one.
    if (firstFrame != o.firstFrame || frames != o.frames) return false;
    for (int i = 0; i < SeatCount; ++i)
        if (have[i] != o.have[i]) return false;
    return true;
}

bool Room::operator==(const Room& o) const {
    if (roomCode != o.roomCode || yourSeats != o.yourSeats || host != o.host ||
        rejoinToken != o.rejoinToken)
        return false;
    for (int i = 0; i < SeatCount; ++i)
        if (!(seats[i] == o.seats[i])) return false;
    return true;
}

namespace {

constexpr uint8_t HelloMagic[4] = {'D', 'B', 'X', 'H'};

bool printable(const std::string& s, std::size_t limit) {
    if (s.size() > limit) return false;
    // Whether char is signed or not, bytes from 0x80 up are refused: they are either negative, so
    // below 0x20, or above 0x7e.
    for (char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

bool validSettings(const ReplaySettings& s) {
    // Used when writing and when reading, so settings outside these ranges can neither leave nor
    // enter.
    if (s.battleMode > 1 || s.singleBattle > 1 || s.winsNeeded < 1 || s.winsNeeded > 3)
        return false;
    for (uint8_t k : s.kinds)
        if (k > 2) return false;
    return true;
}

// A frame number no match reaches is no frame at all.
bool validFrameRange(uint32_t first, std::size_t count) {
    // Subtracting instead of adding first and count avoids overflow, and the first test keeps the
    // subtraction from wrapping. A range may end exactly at ReplayMaxFrames.
    return first <= ReplayMaxFrames && count <= ReplayMaxFrames - first;
}

// Appends fields to a growing buffer and checks nothing itself. The write functions below test
// their values before they call it.
class Writer {
public:
    Writer() { out_.reserve(64); }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void text(const std::string& s) {
        // The length takes a single byte, so callers must bound the text first, which they do
        // through printable.
        u8(static_cast<uint8_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void settings(const ReplaySettings& s) {
        u8(s.battleMode);
        u8(s.singleBattle);
        u8(s.winsNeeded);
        for (uint8_t k : s.kinds) u8(k);
    }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    void put(uint64_t v, int n) {
        // Lowest byte first on every machine: the 16-bit value 0x0102 goes out as 02 01.
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> out_;
};

// Walks through received bytes without copying them, so they must outlive the reader. Each method
// returns false once the bytes run out or a value is not allowed; fields read before that may
// already be filled in.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool u8(uint8_t& v) {
        uint64_t w;
        if (!get(w, 1)) return false;
        v = static_cast<uint8_t>(w);
        return true;
    }
    bool u16(uint16_t& v) {
        uint64_t w;
        if (!get(w, 2)) return false;
        v = static_cast<uint16_t>(w);
        return true;
    }
    bool u32(uint32_t& v) {
        uint64_t w;
        if (!get(w, 4)) return false;
        v = static_cast<uint32_t>(w);
        return true;
    }
    bool u64(uint64_t& v) { return get(v, 8); }
    bool text(std::string& s, std::size_t limit) {
        uint8_t n;
        // The claimed length is held against both the limit and the bytes left before anything is
        // copied.
        if (!u8(n) || n > limit || left() < n) return false;
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return printable(s, limit);
    }
    bool settings(ReplaySettings& s) {
        if (!u8(s.battleMode) || !u8(s.singleBattle) || !u8(s.winsNeeded)) return false;
        for (uint8_t& k : s.kinds)
            if (!u8(k)) return false;
        return validSettings(s);
    }
    bool bytes(uint8_t* out, std::size_t n) {
        if (left() < n) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = p_[i];
        p_ += n;
        return true;
    }
    // Makes done() true, so a message whose tail is deliberately ignored still counts as fully
    // read.
    void skipRest() { p_ = end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    bool done() const { return p_ == end_; }

private:
    bool get(uint64_t& v, int n) {
        // Checked before any byte is touched; on failure the position stays where it was.
        if (left() < static_cast<std::size_t>(n)) return false;
        v = 0;
        // Widened to 64 bits before the shift, because bytes of a u64 move by up to 56 places, too
        // far for an int.
        for (int i = 0; i < n; ++i) v |= uint64_t(p_[i]) << (8 * i);
        p_ += n;
        return true;
    }
    const uint8_t* p_;
    const uint8_t* end_;
};

// Each message's body, both ways. A writer returns false for what it cannot send.
bool write(Writer& w, const Hello& m) {
    if (m.role < Hello::Host || m.role > Hello::Rejoin) return false;
    // A host or a joining game names 1 to SeatCount players; the other roles must name none.
    const bool seated = m.role == Hello::Host || m.role == Hello::Join;
    if (seated ? (m.names.empty() || m.names.size() > SeatCount) : !m.names.empty()) return false;
    for (const std::string& name : m.names)
        if (!printable(name, MaxNameBytes)) return false;
    // All checks on the hello come before this first byte of its body.
    for (uint8_t b : HelloMagic) w.u8(b);
    w.u16(m.protocolVersion);
    w.u32(m.simulationVersion);
    w.u8(m.role);
    w.u64(m.roomCode);
    w.u64(m.rejoinToken);
    w.u8(static_cast<uint8_t>(m.names.size()));
    for (const std::string& name : m.names) w.text(name);
    return true;
}
bool read(Reader& r, Hello& m) {
    uint8_t magic[4];
    if (!r.bytes(magic, 4)) return false;
    for (int i = 0; i < 4; ++i)
        if (magic[i] != HelloMagic[i]) return false;
    // The versions come first and are read before anything else can fail, so a game of
    // another version is told so rather than called garbage (the rest of another version's hello is not read).
    if (!r.u16(m.protocolVersion) || !r.u32(m.simulationVersion)) return false;
    // The other fields keep their defaults here although the result is true, so a caller must look
    // at protocolVersion before using them. A differing simulationVersion is not judged here and
    // is passed on as read.
    if (m.protocolVersion != ProtocolVersion) {
        r.skipRest();
        return true;
    }
    uint8_t n;
    if (!r.u8(m.role) || !r.u64(m.roomCode) || !r.u64(m.rejoinToken) || !r.u8(n)) return false;
    if (m.role < Hello::Host || m.role > Hello::Rejoin) return false;
    const bool seated = m.role == Hello::Host || m.role == Hello::Join;
    // The count is checked before the list is sized, so a message cannot ask for more than
    // SeatCount names.
    if (seated ? (n == 0 || n > SeatCount) : n != 0) return false;
    m.names.assign(n, std::string());
    for (std::string& name : m.names)
        if (!r.text(name, MaxNameBytes)) return false;
    return true;
}

bool write(Writer& w, const Start& m) {
    // A writer that returns false makes encodeMessage give back an empty vector.
    if (!validSettings(m.settings)) return false;
    w.settings(m.settings);
    w.u32(m.seenMatch);
    return true;
}
bool read(Reader& r, Start& m) { return r.settings(m.settings) && r.u32(m.seenMatch); }

bool write(Writer& w, const Inputs& m) {
    // Having no frames is allowed, unlike in a Relay: such a message still carries the have
    // counters.
    if (m.frames.size() > MaxInputFrames || !validFrameRange(m.firstFrame, m.frames.size()))
        return false;
    for (uint32_t h : m.have)
        if (h > ReplayMaxFrames) return false;
    w.u32(m.firstFrame);
    w.u8(static_cast<uint8_t>(m.frames.size()));
    for (const Inputs::Frame& f : m.frames) {
        w.u8(f.turns);
        w.u8(f.commands);
    }
    for (uint32_t h : m.have) w.u32(h);
    return true;
}
// The count goes through both limits before the list is resized. The have counters follow with no
// count of their own, since their number is fixed.
bool read(Reader& r, Inputs& m) {
    uint8_t n;
    if (!r.u32(m.firstFrame) || !r.u8(n) || n > MaxInputFrames) return false;
    if (!validFrameRange(m.firstFrame, n)) return false;
    m.frames.resize(n);
    for (Inputs::Frame& f : m.frames)
        if (!r.u8(f.turns) || !r.u8(f.commands)) return false;
    for (uint32_t& h : m.have)
        if (!r.u32(h) || h > ReplayMaxFrames) return false;
    return true;
}

bool write(Writer& w, const Hash& m) {
    // Frame 0 needs its own test because it is a multiple of every interval.
    if (m.frame == 0 || m.frame % HashInterval != 0 || m.frame > ReplayMaxFrames) return false;
    w.u32(m.frame);
    w.u64(m.hash);
    return true;
}
bool read(Reader& r, Hash& m) {
    // The values are read first and judged after; && stops at the first failed read, so no unread
    // field is tested.
    return r.u32(m.frame) && r.u64(m.hash) && m.frame != 0 && m.frame % HashInterval == 0 &&
           m.frame <= ReplayMaxFrames;
}

bool write(Writer& w, const Room& m) {
    // No more than the low four bits may be set.
    if (m.yourSeats > 15) return false;
    for (const Room::Seat& s : m.seats)
        if (s.kind > Room::Computer || !printable(s.name, MaxNameBytes)) return false;
    w.u64(m.roomCode);
    w.u8(m.yourSeats);
    w.u8(m.host ? 1 : 0);
    w.u64(m.rejoinToken);
    // Seats go out in index order without their numbers, so the reader must fill them in the same
    // order.
    for (const Room::Seat& s : m.seats) {
        w.u8(s.kind);
        w.text(s.name);
    }
    return true;
}
bool read(Reader& r, Room& m) {
    uint8_t host;
    if (!r.u64(m.roomCode) || !r.u8(m.yourSeats) || !r.u8(host) || !r.u64(m.rejoinToken))
        return false;
    // A host byte other than 0 or 1 is refused rather than taken as true.
    if (m.yourSeats > 15 || host > 1) return false;
    m.host = host == 1;
    for (Room::Seat& s : m.seats)
        if (!r.u8(s.kind) || s.kind > Room::Computer || !r.text(s.name, MaxNameBytes)) return false;
    return true;
}

bool write(Writer& w, const MatchStart& m) {
    // The word list must hold 1 to ReplayMaxStartWords entries, whichever of the two start kinds
    // it is.
    if ((m.start.kind != ReplayStart::Seed && m.start.kind != ReplayStart::GeneratorState) ||
        m.start.words.empty() || m.start.words.size() > ReplayMaxStartWords ||
        !validSettings(m.settings))
        return false;
    w.u32(m.matchNumber);
    w.u8(m.start.kind);
    w.u8(static_cast<uint8_t>(m.start.words.size()));
    for (uint32_t word : m.start.words) w.u32(word);
    w.settings(m.settings);
    return true;
}
bool read(Reader& r, MatchStart& m) {
    uint8_t n;
    if (!r.u32(m.matchNumber) || !r.u8(m.start.kind) || !r.u8(n)) return false;
    if (m.start.kind != ReplayStart::Seed && m.start.kind != ReplayStart::GeneratorState)
        return false;
    // Bounds the resize that follows.
    if (n == 0 || n > ReplayMaxStartWords) return false;
    m.start.words.resize(n);
    for (uint32_t& word : m.start.words)
        if (!r.u32(word)) return false;
    return r.settings(m.settings);
}

bool write(Writer& w, const Relay& m) {
    // One seat and a run of consecutive frames, one byte each. With firstFrame 100 and three
    // inputs the message covers frames 100, 101 and 102. An empty run is refused.
    if (m.seat >= SeatCount || m.inputs.empty() || m.inputs.size() > MaxRelayFrames ||
        !validFrameRange(m.firstFrame, m.inputs.size()))
        return false;
    // Only the low four bits of an input may be set; the reader holds to the same limit.
    for (uint8_t b : m.inputs)
        if (b > 15) return false;
    w.u8(m.seat);
    w.u32(m.firstFrame);
    w.u8(static_cast<uint8_t>(m.inputs.size()));
    for (uint8_t b : m.inputs) w.u8(b);
    return true;
}
bool read(Reader& r, Relay& m) {
    uint8_t n;
    if (!r.u8(m.seat) || m.seat >= SeatCount || !r.u32(m.firstFrame) || !r.u8(n) || n == 0)
        return false;
    if (!validFrameRange(m.firstFrame, n)) return false;
    m.inputs.resize(n);
    for (uint8_t& b : m.inputs)
        if (!r.u8(b) || b > 15) return false;
    return true;
}

bool write(Writer& w, const Ack& m) {
    // ReplayMaxFrames itself is allowed, as validFrameRange allows a run to end just before it.
    if (m.nextFrame > ReplayMaxFrames) return false;
    w.u32(m.nextFrame);
    return true;
}
bool read(Reader& r, Ack& m) { return r.u32(m.nextFrame) && m.nextFrame <= ReplayMaxFrames; }

bool write(Writer& w, const Desync& m) {
    if (m.frame > ReplayMaxFrames || m.seats > 15) return false;
    w.u32(m.frame);
    w.u8(m.seats);
    return true;
}
bool read(Reader& r, Desync& m) {
    return r.u32(m.frame) && r.u8(m.seats) && m.frame <= ReplayMaxFrames && m.seats <= 15;
}

bool write(Writer& w, const SeatControl& m) {
    // steer must be exactly one of the two named values, so no other value reaches the receiver.
    if (m.seat >= SeatCount ||
        (m.steer != SeatControl::Player && m.steer != SeatControl::Computer) ||
        m.fromFrame > ReplayMaxFrames)
        return false;
    w.u8(m.seat);
    w.u8(m.steer);
    w.u32(m.fromFrame);
    return true;
}
bool read(Reader& r, SeatControl& m) {
    return r.u8(m.seat) && r.u8(m.steer) && r.u32(m.fromFrame) && m.seat < SeatCount &&
           (m.steer == SeatControl::Player || m.steer == SeatControl::Computer) &&
           m.fromFrame <= ReplayMaxFrames;
}

bool write(Writer& w, const Refusal& m) {
    // The range test relies on OtherProtocol and MatchTooLong being the first and last reasons. A
    // reason added outside them needs the bounds changed here and in read, and a line in
    // refusalReasonText.
    if (m.reason < Refusal::OtherProtocol || m.reason > Refusal::MatchTooLong ||
        !printable(m.text, MaxRefusalText))
        return false;
    w.u8(m.reason);
    w.text(m.text);
    return true;
}
bool read(Reader& r, Refusal& m) {
    return r.u8(m.reason) && m.reason >= Refusal::OtherProtocol &&
           m.reason <= Refusal::MatchTooLong && r.text(m.text, MaxRefusalText);
}

// Any stamp is valid, so a ping or pong can fail only by having the wrong length.
bool write(Writer& w, const Ping& m) {
    w.u32(m.stamp);
    return true;
}
bool read(Reader& r, Ping& m) { return r.u32(m.stamp); }
bool write(Writer& w, const Pong& m) {
    w.u32(m.stamp);
    return true;
}
bool read(Reader& r, Pong& m) { return r.u32(m.stamp); }
bool write(Writer&, const Bye&) { return true; }
// A Bye has no body; any byte after its type is caught by the done() test in readAlternative.
bool read(Reader&, Bye&) { return true; }

// The message type of each alternative, in the variant's order.
constexpr MessageType TypeOf[] = {
    MessageType::Hello,  MessageType::Room,        MessageType::Start,   MessageType::MatchStart,
    MessageType::Inputs, MessageType::Relay,       MessageType::Ack,     MessageType::Hash,
    MessageType::Desync, MessageType::SeatControl, MessageType::Refusal, MessageType::Ping,
    MessageType::Pong,   MessageType::Bye,
};
// This compares the counts only. A new message must stand at the same place in TypeOf as in the
// variant, or it would go out under another message's type byte.
static_assert(sizeof TypeOf / sizeof TypeOf[0] == std::variant_size_v<Message>,
              "every message has its type byte");

// Tries the variant's alternatives one after another until the type byte matches. Bundle is not
// among them, so decodeMessage refuses a bundle that has not been split.
template <std::size_t I = 0>
bool readAlternative(uint8_t type, Reader& r, Message& out) {
    // Has to be decided at compile time, since there is no alternative to name past the last one.
    if constexpr (I == std::variant_size_v<Message>) {
        return false;
    } else {
        if (uint8_t(TypeOf[I]) != type) return readAlternative<I + 1>(type, r, out);
        std::variant_alternative_t<I, Message> m;
        // Bytes left over make the message invalid, just as missing ones do. The message is read
        // into a local, so out changes only on success.
        if (!read(r, m) || !r.done()) return false;
        out = std::move(m);
        return true;
    }
}

}  // namespace

std::vector<uint8_t> encodeMessage(const Message& message) {
    Writer w;
    w.u8(uint8_t(TypeOf[message.index()]));
    const bool ok = std::visit([&w](const auto& m) { return write(w, m); }, message);
    // An empty vector means the message could not be sent; a real one has at least its type byte.
    if (!ok || w.bytes().size() > MaxMessageBytes) return {};
    return std::move(w.bytes());
}

bool decodeMessage(const uint8_t* data, std::size_t size, Message& out) {
    // The empty case must go first, as data[0] is read below.
    if (size == 0 || size > MaxMessageBytes) return false;
    Reader r(data + 1, size - 1);
    return readAlternative(data[0], r, out);
}

bool BundleWriter::add(const uint8_t* data, std::size_t size) {
    // bytes_[1] counts the parts and stops at 255, the most a byte can hold. The 2 added to the
    // size is the part's length prefix. A refused message leaves the bundle as it was, and a
    // bundle cannot go inside another.
    if (size == 0 || size > MaxMessageBytes || data[0] == uint8_t(MessageType::Bundle) ||
        bytes_[1] == 255 || bytes_.size() + 2 + size > MaxMessageBytes)
        return false;
    // The length goes low byte first, so a message of 300 bytes is preceded by 44 and 1.
    bytes_.push_back(static_cast<uint8_t>(size));
    bytes_.push_back(static_cast<uint8_t>(size >> 8));
    bytes_.insert(bytes_.end(), data, data + size);
    ++bytes_[1];
    return true;
}

bool splitBundle(const uint8_t* data, std::size_t size, std::vector<BundlePart>& parts) {
    parts.clear();
    if (size < 2 || size > MaxMessageBytes || data[0] != uint8_t(MessageType::Bundle) ||
        data[1] == 0)
        return false;
    std::size_t at = 2;
    for (int i = 0; i < data[1]; ++i) {
        // at never passes size, so this subtraction cannot wrap. Every break leaves fewer parts
        // than announced, which the check after the loop turns into a refusal.
        if (size - at < 2) break;
        const std::size_t n = data[at] | std::size_t(data[at + 1]) << 8;
        at += 2;
        // The length is tested before data[at] is read, so that read stays inside the bundle.
        if (n == 0 || n > size - at || data[at] == uint8_t(MessageType::Bundle)) break;
        parts.push_back({data + at, n});
        at += n;
    }
    // All or nothing: a missing part or a stray byte at the end empties the list, so no caller
    // acts on half a bundle.
    if (parts.size() != data[1] || at != size) {
        parts.clear();
        return false;
    }
    return true;
}

const char* refusalReasonText(uint8_t reason) {
    switch (reason) {
        case Refusal::OtherProtocol: return "the hub speaks another version of the game's protocol";
        case Refusal::OtherSimulation: return "the hub's room plays another version of the game";
        case Refusal::NoSuchRoom: return "there is no room with that code";
        case Refusal::RoomFull: return "the room has no free seat";
        case Refusal::MatchRunning: return "the room's match has already started";
        case Refusal::HubFull: return "the hub has no room for more players";
        case Refusal::NotAllowed: return "the hub was sent what this game may not ask";
        case Refusal::Garbage: return "the hub was sent bytes that are no message";
        case Refusal::Flood: return "the hub was sent too many messages";
        case Refusal::Silent: return "the hub heard nothing for too long";
        case Refusal::MatchTooLong: return "the match ran longer than the hub keeps";
        // Also answers for numbers outside the list, so there is text for any byte.
        default: return "the hub refused";
    }
}

}  // namespace net

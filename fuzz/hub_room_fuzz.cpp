// The hub's rooms in a conversation of four games the bytes make up: each step is either
// raw bytes from a game (whatever a hostile peer sends) or a well-formed message built from
// the bytes (so that rooms open, matches start and inputs flow), with the clock moving on.
// Whatever is said, every message the hub sends must be one it can read back, and what it
// keeps stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "net/hub_room.h"
#include "net/protocol.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
        return v;
    }
    // The next n bytes (fewer at the end), where they are.
    const uint8_t* take(size_t& n) {
        n = std::min(n, size_t(end_ - p_));
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    uint32_t counter = 0;
    net::HubLimits limits;
    limits.maxRooms = 4;
    // Half the conversations with a room's relays held for its games, as the hub program
    // holds them.
    if (!in.empty() && (in.u8() & 1)) limits.holdRelaysMs = 40;
    limits.maxLogFrames = 400;
    net::HubRooms hub(
        [&counter](uint8_t* out, size_t n) {
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(++counter * 131u);
        },
        limits);
    uint32_t now = 1;
    uint64_t lastCode = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* rawBytes = nullptr;
    size_t rawSize = 0;
    for (int step = 0; step < 16 && !in.empty(); ++step) {
        const uint8_t op = in.u8();
        const net::ConnectionId from = 1 + (op & 3);
        net::Message m;
        bool raw = false;
        // A quarter of the steps are inputs (what a hub hears most), a quarter the clock.
        int kind = (op >> 2) & 15;
        if (kind >= 12) kind = 3;
        switch (kind) {
            case 0: {
                raw = true;
                rawSize = in.u8();
                rawBytes = in.take(rawSize);
                break;
            }
            case 1: {
                net::Hello h;
                h.role = static_cast<uint8_t>(1 + in.u8() % 4);
                h.simulationVersion = in.u8() & 1;
                h.roomCode = (in.u8() & 1) ? lastCode : in.u32();
                h.rejoinToken = in.u32();
                const bool seated = h.role == net::Hello::Host || h.role == net::Hello::Join;
                if (seated) h.names.assign(1 + in.u8() % 4, "P");
                m = std::move(h);
                break;
            }
            case 2: {
                net::Start s;
                s.settings.kinds[in.u8() & 3] = in.u8() % 3;
                m = s;
                break;
            }
            case 3: {
                net::Inputs i;
                i.firstFrame = in.u32() % 500;
                i.frames.resize(in.u8() % (net::MaxInputFrames + 1));
                for (auto& f : i.frames) f.turns = in.u8();
                for (uint32_t& h : i.have) h = in.u32() % 500;
                m = std::move(i);
                break;
            }
            case 4: m = net::Hash{25u * (1u + in.u8() % 100u), in.u8()}; break;
            case 5: m = net::Ping{in.u32()}; break;
            case 6: m = net::Bye{}; break;
            case 7: hub.connectionClosed(from, now); break;
            default:
                // The clock moves on and the timers run.
                now += uint32_t(in.u8()) * 50;
                hub.tick(now);
                break;
        }
        if (kind <= 6) {
            if (!raw) {
                bytes = net::encodeMessage(m);
                rawBytes = bytes.data();
                rawSize = bytes.size();
            }
            if (rawSize > 0) {
                hub.connectionOpened(from, now);
                hub.receive(from, rawBytes, rawSize, now);
            }
        }
        // A message to every game of a room is the same bytes to each: read once.
        const std::vector<uint8_t>* previous = nullptr;
        for (const net::Outgoing& o : hub.outbox()) {
            if (previous && *previous == o.bytes) continue;
            previous = &o.bytes;
            net::Message back;
            if (!net::decodeMessage(o.bytes, back)) std::abort();
            if (const auto* room = std::get_if<net::Room>(&back)) lastCode = room->roomCode;
        }
        hub.outbox().clear();
        hub.takeDropped();
        if (hub.roomCount() > limits.maxRooms) std::abort();
    }
    return 0;
}

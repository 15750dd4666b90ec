/*
 * Exchanges one seat's inputs and state hashes with the other seats' endpoints over the simulated
 * network. An input message taken in by receive raises the sender's entry in ackedBy_ and feeds
 * the session; send starts each peer's run of inputs just past that entry. A lost input message
 * therefore needs no timer, since the next send covers the same frames again. Hash reports go to
 * each peer once, as they are taken from the session.
 */
#include "tests/net/peer_carrier.h"

#include <algorithm>

namespace net {

namespace {
// Inputs one message carries at most (it re-sends all that are not acknowledged).
constexpr uint32_t MostInputs = 200;

// The caller must have checked that four bytes exist from `at`. Each byte is widened before its
// shift, as a promoted signed int could overflow at 24.
uint32_t read32(const std::vector<uint8_t>& m, size_t at) {
    return uint32_t(m[at]) | uint32_t(m[at + 1]) << 8 | uint32_t(m[at + 2]) << 16 |
           uint32_t(m[at + 3]) << 24;
}
void put32(std::vector<uint8_t>& m, uint32_t v) {
    for (int b = 0; b < 4; ++b) m.push_back(static_cast<uint8_t>(v >> (8 * b)));
}
}  // namespace

PeerCarrier::PeerCarrier(NetSim& network, RollbackSession& session, int seat,
                         std::vector<int> endpoints)
    : network_(network), session_(session), seat_(seat), endpoints_(std::move(endpoints)),
      ackedBy_(endpoints_.size(), 0) {}

void PeerCarrier::receive(uint32_t nowMs) {
    int from = -1;
    std::vector<uint8_t> m;
    std::vector<SeatInput> in;
    while (network_.receive(endpoints_[static_cast<size_t>(seat_)], nowMs, from, m)) {
        const auto sender = std::find(endpoints_.begin(), endpoints_.end(), from);
        if (sender == endpoints_.end() || from < 0) continue;
        const size_t s = static_cast<size_t>(sender - endpoints_.begin());
        // The size test comes first so that m[10] can be read; a count of 5 then needs exactly 16
        // bytes. The seat named must also be the one the endpoint belongs to.
        if (m.size() >= 11 && m[0] == 1 && m[1] == s && m.size() == 11u + m[10]) {
            // A message overtaken on the way may carry an older acknowledgement, which must not
            // move this one back.
            ackedBy_[s] = std::max(ackedBy_[s], read32(m, 2));
            in.resize(m[10]);
            for (size_t k = 0; k < in.size(); ++k) {
                in[k].turns = m[11 + k] & 3;
                in[k].commands = static_cast<uint8_t>(m[11 + k] >> 2);
            }
            session_.receiveInputs(static_cast<int>(s), read32(m, 6), in.data(), in.size());
        } else if (m.size() == 13 && m[0] == 2) {
            uint64_t h = 0;
            for (int b = 0; b < 8; ++b) h |= uint64_t(m[5 + static_cast<size_t>(b)]) << (8 * b);
            session_.receiveHash(read32(m, 1), h);
        }
    }
}

void PeerCarrier::send(uint32_t nowMs) {
    const int self = endpoints_[static_cast<size_t>(seat_)];
    uint32_t frame = 0;
    uint64_t hash = 0;
    std::vector<uint8_t> m;
    // Reports are drained and recorded even when silent, so hashesSent() stays complete.
    while (session_.takeHashReport(frame, hash)) {
        hashes_.emplace_back(frame, hash);
        if (silent_) continue;
        m.assign(1, 2);
        put32(m, frame);
        for (int b = 0; b < 8; ++b) m.push_back(static_cast<uint8_t>(hash >> (8 * b)));
        for (int to : endpoints_)
            if (to >= 0 && to != self) network_.send(self, to, m.data(), m.size(), nowMs);
    }
    if (silent_) return;
    for (size_t s = 0; s < endpoints_.size(); ++s) {
        if (endpoints_[s] < 0 || static_cast<int>(s) == seat_) continue;
        const uint32_t first = ackedBy_[s] + 1, last = session_.newestLocalFrame();
        // Acknowledged to 10 with 14 the newest gives four inputs from 11. The comparison keeps
        // the unsigned subtraction from wrapping; a count of 0 is still sent, for its
        // acknowledgement.
        const uint32_t count = last >= first ? std::min(last - first + 1, MostInputs) : 0;
        m.assign({1, static_cast<uint8_t>(seat_)});
        put32(m, session_.inputsKnownThrough(static_cast<int>(s)));
        put32(m, first);
        m.push_back(static_cast<uint8_t>(count));
        for (uint32_t f = first; f < first + count; ++f) {
            const SeatInput in = session_.localInput(seat_, f);
            m.push_back(static_cast<uint8_t>(in.turns | (in.commands << 2)));
        }
        network_.send(self, endpoints_[s], m.data(), m.size(), nowMs);
    }
}

}  // namespace net

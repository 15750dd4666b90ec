/*
 * Reads a network's description from text and then plays that network. send settles a message's
 * fate at once: lost, or put on the receiver's heap once or twice under an arrival time. receive
 * only hands out what is due by the time it is given. All random draws happen inside send and come
 * from one generator, so the outcome hangs on the order of the send calls as well as on the seed.
 * NetSimLink wraps a pair of endpoints as a HubLink and supplies the clock.
 */
#include "net/net_sim.h"

#include <algorithm>

namespace net {

namespace {

// Milliseconds or a count: digits only, below a day.
bool parseWhole(const std::string& text, uint32_t& out) {
    // Eight digits at most keep the sum at 99999999 or less, so v cannot overflow.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    out = v;
    return true;
}

// Per cent with up to three decimals, as a chance per 100,000.
bool parsePercent(const std::string& text, uint32_t& out) {
    const size_t dot = text.find('.');
    uint32_t whole = 0, part = 0;
    // With no dot, substr takes the whole text. ".5" is refused, because the part before the dot
    // is empty.
    if (!parseWhole(text.substr(0, dot), whole)) return false;
    if (dot != std::string::npos) {
        const std::string decimals = text.substr(dot + 1);
        if (decimals.empty() || decimals.size() > 3 || !parseWhole(decimals, part)) return false;
        // Scales the decimals to thousandths: "0.5" gives part 5, then 50, then 500, so the chance
        // is 500 in 100,000.
        for (size_t n = decimals.size(); n < 3; ++n) part *= 10;
    }
    if (whole > 100 || (whole == 100 && part > 0)) return false;
    out = whole * 1000 + part;
    return true;
}

bool later(const std::pair<uint32_t, uint64_t>& a, const std::pair<uint32_t, uint64_t>& b) {
    // The standard heap functions put the greatest element in front, so the comparison is turned
    // round to put the earliest there. Equal times fall back on the order of sending.
    return a.first != b.first ? a.first > b.first : a.second > b.second;
}

}  // namespace

bool parseNetSimSpec(const std::string& spec, NetSimConfig& out, std::string& error) {
    // Filled in aside and copied to out only at the end, so a bad spec leaves out untouched. An
    // empty spec gives the defaults, and a key given twice keeps its last value.
    NetSimConfig c;
    size_t at = 0;
    while (at < spec.size()) {
        size_t end = spec.find(',', at);
        if (end == std::string::npos) end = spec.size();
        const std::string item = spec.substr(at, end - at);
        // Steps past the comma. After the last item this lies beyond the end and stops the loop.
        at = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            error = "\"" + item + "\" is not KEY=VALUE";
            return false;
        }
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        bool ok = false;
        if (key == "delay") {
            ok = parseWhole(value, c.delayMs) && c.delayMs <= 10000;
        } else if (key == "jitter") {
            ok = parseWhole(value, c.jitterMs) && c.jitterMs <= 10000;
        } else if (key == "loss") {
            ok = parsePercent(value, c.loss);
        } else if (key == "reorder") {
            ok = parsePercent(value, c.reorder);
        } else if (key == "dup") {
            ok = parsePercent(value, c.duplicate);
        } else if (key == "burst") {
            const size_t colon = value.find(':');
            ok = colon != std::string::npos && parsePercent(value.substr(0, colon), c.burst) &&
                 parseWhole(value.substr(colon + 1), c.burstLength) && c.burstLength <= 1000;
        } else if (key == "seed") {
            uint32_t seed = 0;
            ok = parseWhole(value, seed);
            c.seed = seed;
        } else {
            error = "unknown key \"" + key + "\" (delay, jitter, loss, burst, reorder, dup, seed)";
            return false;
        }
        if (!ok) {
            error = "\"" + item + "\": " +
                    (key == "burst"                      ? "wants PERCENT:COUNT"
                     : key == "delay" || key == "jitter" ? "wants milliseconds, at most 10000"
                     : key == "seed"                     ? "wants a number"
                                                         : "wants a per cent, 0 to 100");
            return false;
        }
    }
    out = c;
    return true;
}

NetSim::NetSim(const NetSimConfig& config) : config_(config), state_(config.seed) {}

uint64_t NetSim::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t NetSim::below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(next() % n); }

// A chance of zero draws no number, so a feature that is switched off does not shift the random
// sequence.
bool NetSim::chance(uint32_t per100k) { return per100k > 0 && below(100000) < per100k; }

int NetSim::addEndpoint() {
    queues_.emplace_back();
    // Keeps burstLeft_ square: every older sender gets a column for the new receiver, then the new
    // sender gets a full row.
    for (auto& row : burstLeft_) row.push_back(0);
    burstLeft_.emplace_back(queues_.size(), 0);
    return static_cast<int>(queues_.size()) - 1;
}

void NetSim::schedule(int from, int to, const uint8_t* data, size_t size, uint32_t at) {
    auto& q = queues_[static_cast<size_t>(to)];
    q.push_back(Message{at, order_++, from, std::vector<uint8_t>(data, data + size)});
    std::push_heap(q.begin(), q.end(), [](const Message& a, const Message& b) {
        return later({a.at, a.order}, {b.at, b.order});
    });
}

void NetSim::send(int from, int to, const uint8_t* data, size_t size, uint32_t nowMs) {
    if (from < 0 || to < 0 || static_cast<size_t>(from) >= queues_.size() ||
        static_cast<size_t>(to) >= queues_.size())
        return;
    stats_.sent += 1;
    // Each direction between two endpoints has its own burst. This is a reference, so the changes
    // below are remembered for the next send.
    uint32_t& burst = burstLeft_[static_cast<size_t>(from)][static_cast<size_t>(to)];
    if (burst > 0) {
        burst -= 1;
        stats_.lost += 1;
        return;
    }
    if (chance(config_.loss)) {
        stats_.lost += 1;
        // Only a message lost by chance can start a burst. With "burst=10:4" one such loss in ten
        // takes 1 to 4 further messages with it.
        if (config_.burstLength > 0 && chance(config_.burst))
            burst = 1 + below(config_.burstLength);
        return;
    }
    const int copies = chance(config_.duplicate) ? 2 : 1;
    if (copies == 2) stats_.duplicated += 1;
    // Each copy draws its own jitter and reordering, so the second may arrive before the first.
    for (int c = 0; c < copies; ++c) {
        int64_t delay = config_.delayMs;
        // With a jitter of 10 the draw is 0 to 20, less 10, so -10 to 10. The sum is signed
        // because jitter may exceed the delay; it is clamped to zero below.
        if (config_.jitterMs > 0)
            delay += static_cast<int64_t>(below(2 * config_.jitterMs + 1)) - config_.jitterMs;
        if (chance(config_.reorder)) {
            // Enough to fall behind anything sent at the same moment and not held back: with delay
            // 50 and jitter 10 the others arrive within 60 ms, this one after at least 40 + 61 =
            // 101.
            delay += config_.delayMs + config_.jitterMs + 1;
            stats_.reordered += 1;
        }
        schedule(from, to, data, size, nowMs + static_cast<uint32_t>(std::max<int64_t>(0, delay)));
    }
}

bool NetSim::receive(int to, uint32_t nowMs, int& from, std::vector<uint8_t>& message) {
    if (to < 0 || static_cast<size_t>(to) >= queues_.size()) return false;
    auto& q = queues_[static_cast<size_t>(to)];
    if (q.empty() || q.front().at > nowMs) return false;
    // pop_heap moves the earliest message to the back, where its bytes can be moved out before it
    // is removed.
    std::pop_heap(q.begin(), q.end(), [](const Message& a, const Message& b) {
        return later({a.at, a.order}, {b.at, b.order});
    });
    from = q.back().from;
    message = std::move(q.back().bytes);
    q.pop_back();
    stats_.delivered += 1;
    return true;
}

size_t NetSim::inFlight() const {
    size_t n = 0;
    for (const auto& q : queues_) n += q.size();
    return n;
}

namespace {

class NetSimLink : public HubLink {
public:
    NetSimLink(NetSim& sim, int self, int hub) : sim_(sim), self_(self), hub_(hub) {}
    bool send(const uint8_t* data, std::size_t size) override {
        // False means the message is too big to send. One the network loses still returns true.
        if (size > MaxMessageBytes) return false;
        sim_.send(self_, hub_, data, size, now_);
        return true;
    }
    bool receive(std::vector<uint8_t>& message) override {
        int from = -1;
        // Messages from other endpoints are taken off the queue here and discarded.
        while (sim_.receive(self_, now_, from, message))
            if (from == hub_) return true;  // only the hub speaks to a game
        return false;
    }
    void service(uint32_t nowMs) override { now_ = nowMs; }
    State state() const override { return State::Open; }
    std::string problem() const override { return std::string(); }

private:
    NetSim& sim_;
    int self_, hub_;
    uint32_t now_ = 0;
};

}  // namespace

std::unique_ptr<HubLink> NetSim::link(int self, int hub) {
    // The link keeps a reference to this network, which must outlive it.
    return std::make_unique<NetSimLink>(*this, self, hub);
}

}  // namespace net

#pragma once
// Games that play one match together over a simulated network, each sending every other
// its own seat's unacknowledged inputs every frame and its state hashes: the smallest
// carrier a rollback session needs, so that the session's own work can be watched. Each
// game has one seat (its number); its clock starts `startMs` late.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "net/net_sim.h"
#include "net/rollback_session.h"

struct MeshGame {
    net::RollbackTarget* target = nullptr;
    std::unique_ptr<net::RollbackSession> session;
    int endpoint = -1;
    uint32_t startMs = 0;
    int delay = 2;
    bool silent = false;            // sends nothing (its player's link is gone)
    bool gone = false;              // not played any more (its game has ended)
    std::vector<uint32_t> ackedBy;  // per game: how far that game has our inputs
    std::vector<std::pair<uint32_t, uint64_t>> hashes;  // every report it made
    std::vector<FrameInput> confirmed;  // the match's frames as its replay would keep them
};

class PeerMesh {
public:
    // What seat `seat` presses in frame `frame`.
    using Keys = std::function<net::SeatInput(int seat, uint32_t frame)>;

    PeerMesh(const net::NetSimConfig& network, Keys keys) : sim_(network), keys_(std::move(keys)) {}

    void add(net::RollbackTarget& target, int delay, uint32_t startMs = 0) {
        games_.emplace_back();
        MeshGame& g = games_.back();
        g.target = &target;
        g.delay = delay;
        g.endpoint = sim_.addEndpoint();
        g.startMs = startMs;
    }
    // Once every game is added: the sessions, all seats playing.
    void start(int maxAhead = 8) {
        const int n = static_cast<int>(games_.size());
        for (int i = 0; i < n; ++i) {
            net::SessionSetup setup;
            setup.playing = static_cast<uint8_t>((1u << n) - 1);
            setup.local = static_cast<uint8_t>(1u << i);
            setup.inputDelay = games_[static_cast<size_t>(i)].delay;
            setup.maxAhead = maxAhead;
            games_[static_cast<size_t>(i)].session = std::make_unique<net::RollbackSession>(
                *games_[static_cast<size_t>(i)].target, setup);
            games_[static_cast<size_t>(i)].ackedBy.assign(static_cast<size_t>(n), 0);
        }
    }
    // One millisecond of the world: every game whose 40 ms frame is due reads what came,
    // advances (or only catches up once it has run `lastFrame` frames), and sends.
    void tick(uint32_t lastFrame) {
        now_ += 1;
        for (size_t i = 0; i < games_.size(); ++i) {
            MeshGame& g = games_[i];
            if (g.gone || now_ < g.startMs || (now_ - g.startMs) % 40 != 0) continue;
            readInto(i);
            net::RollbackSession& s = *g.session;
            if (s.frame() < lastFrame) {
                net::SeatInput local[net::MaxSeats];
                const uint32_t f = s.frame() + 1 + static_cast<uint32_t>(s.setup().inputDelay);
                local[i] = keys_(static_cast<int>(i), f);
                s.advance(local);
            } else {
                s.catchUp();
            }
            sendFrom(i);
        }
    }
    // Ticks until every game has run `frames` frames and knows every input up to them
    // (or until `limitMs`); false if that never came.
    bool playTo(uint32_t frames, uint32_t limitMs = 600000) {
        while (now_ < limitMs) {
            tick(frames);
            bool done = true;
            for (MeshGame& g : games_)
                done = done &&
                       (g.gone || g.session->status() == net::RollbackSession::Status::Stopped ||
                        (g.session->frame() >= frames && g.session->confirmedFrame() >= frames));
            if (done) return true;
        }
        return false;
    }

    MeshGame& game(size_t i) { return games_[i]; }
    size_t size() const { return games_.size(); }
    net::NetSim& network() { return sim_; }
    uint32_t now() const { return now_; }

private:
    void readInto(size_t i) {
        MeshGame& g = games_[i];
        int from = -1;
        std::vector<uint8_t> m;
        while (sim_.receive(g.endpoint, now_, from, m)) {
            const size_t sender = static_cast<size_t>(from);
            if (m.size() >= 11 && m[0] == 1) {
                const uint32_t ack = read32(m, 2), first = read32(m, 6);
                const size_t count = m[10];
                if (m.size() != 11 + count) continue;
                g.ackedBy[sender] = std::max(g.ackedBy[sender], ack);
                std::vector<net::SeatInput> in(count);
                for (size_t k = 0; k < count; ++k) {
                    in[k].turns = m[11 + k] & 3;
                    in[k].commands = static_cast<uint8_t>(m[11 + k] >> 2);
                }
                g.session->receiveInputs(m[1], first, in.data(), count);
            } else if (m.size() == 13 && m[0] == 2) {
                uint64_t h = 0;
                for (int b = 0; b < 8; ++b) h |= uint64_t(m[5 + b]) << (8 * b);
                g.session->receiveHash(read32(m, 1), h);
            }
        }
    }
    void sendFrom(size_t i) {
        MeshGame& g = games_[i];
        net::RollbackSession& s = *g.session;
        uint32_t frame = 0;
        uint64_t hash = 0;
        while (s.takeHashReport(frame, hash)) {
            g.hashes.emplace_back(frame, hash);
            std::vector<uint8_t> m = {2};
            put32(m, frame);
            for (int b = 0; b < 8; ++b) m.push_back(static_cast<uint8_t>(hash >> (8 * b)));
            broadcast(i, m);
        }
        net::RollbackSession::ConfirmedFrame done;
        while (s.takeConfirmedFrame(done)) g.confirmed.push_back(done.input);
        if (g.silent) return;
        for (size_t j = 0; j < games_.size(); ++j) {
            if (j == i) continue;
            const uint32_t first = g.ackedBy[j] + 1, last = s.newestLocalFrame();
            const uint32_t count = last >= first ? std::min<uint32_t>(last - first + 1, 200) : 0;
            std::vector<uint8_t> m = {1, static_cast<uint8_t>(i)};
            put32(m, s.inputsKnownThrough(static_cast<int>(j)));
            put32(m, first);
            m.push_back(static_cast<uint8_t>(count));
            for (uint32_t f = first; f < first + count; ++f) {
                const net::SeatInput in = s.localInput(static_cast<int>(i), f);
                m.push_back(static_cast<uint8_t>(in.turns | (in.commands << 2)));
            }
            sim_.send(g.endpoint, games_[j].endpoint, m.data(), m.size(), now_);
        }
    }
    void broadcast(size_t i, const std::vector<uint8_t>& m) {
        if (games_[i].silent || games_[i].gone) return;
        for (size_t j = 0; j < games_.size(); ++j)
            if (j != i) sim_.send(games_[i].endpoint, games_[j].endpoint, m.data(), m.size(), now_);
    }
    static uint32_t read32(const std::vector<uint8_t>& m, size_t at) {
        return uint32_t(m[at]) | uint32_t(m[at + 1]) << 8 | uint32_t(m[at + 2]) << 16 |
               uint32_t(m[at + 3]) << 24;
    }
    static void put32(std::vector<uint8_t>& m, uint32_t v) {
        for (int b = 0; b < 4; ++b) m.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }

    net::NetSim sim_;
    Keys keys_;
    std::vector<MeshGame> games_;
    uint32_t now_ = 0;
};

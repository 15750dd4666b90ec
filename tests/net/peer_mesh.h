#pragma once
// Games that play one match together over a simulated network, carried straight from
// game to game (net::PeerCarrier), so that the sessions' own work can be watched. Each game
// has one seat (its number); its clock starts `startMs` late.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "net/net_sim.h"
#include "tests/net/peer_carrier.h"
#include "net/rollback_session.h"

struct MeshGame {
    net::RollbackTarget* target = nullptr;
    std::unique_ptr<net::RollbackSession> session;
    std::unique_ptr<net::PeerCarrier> carrier;
    int endpoint = -1;
    uint32_t startMs = 0;
    int delay = 2;
    bool gone = false;                  // not played any more (its game has ended)
    std::vector<FrameInput> confirmed;  // the match's frames as its replay would keep them
    const std::vector<std::pair<uint32_t, uint64_t>>& hashes() const {
        return carrier->hashesSent();
    }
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
        std::vector<int> endpoints;
        for (const MeshGame& g : games_) endpoints.push_back(g.endpoint);
        for (int i = 0; i < n; ++i) {
            MeshGame& g = games_[static_cast<size_t>(i)];
            net::SessionSetup setup;
            setup.playing = static_cast<uint8_t>((1u << n) - 1);
            setup.local = static_cast<uint8_t>(1u << i);
            setup.inputDelay = g.delay;
            setup.maxAhead = maxAhead;
            g.session = std::make_unique<net::RollbackSession>(*g.target, setup);
            g.carrier = std::make_unique<net::PeerCarrier>(sim_, *g.session, i, endpoints);
        }
    }
    void setSilent(size_t game, bool silent) { games_[game].carrier->setSilent(silent); }

    // One millisecond of the world: every game whose 40 ms frame is due reads what came,
    // advances (or only catches up once it has run `lastFrame` frames), and sends.
    void tick(uint32_t lastFrame) {
        now_ += 1;
        for (size_t i = 0; i < games_.size(); ++i) {
            MeshGame& g = games_[i];
            if (g.gone || now_ < g.startMs || (now_ - g.startMs) % 40 != 0) continue;
            g.carrier->receive(now_);
            net::RollbackSession& s = *g.session;
            if (s.frame() < lastFrame) {
                net::SeatInput local[net::MaxSeats];
                const uint32_t f = s.frame() + 1 + static_cast<uint32_t>(s.setup().inputDelay);
                local[i] = keys_(static_cast<int>(i), f);
                s.advance(local);
            } else {
                s.catchUp();
            }
            net::RollbackSession::ConfirmedFrame done;
            while (s.takeConfirmedFrame(done)) g.confirmed.push_back(done.input);
            g.carrier->send(now_);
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
    net::NetSim& network() { return sim_; }
    uint32_t now() const { return now_; }

private:
    net::NetSim sim_;
    Keys keys_;
    std::vector<MeshGame> games_;
    uint32_t now_ = 0;
};

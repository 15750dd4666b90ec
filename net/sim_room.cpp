/*
 * Plays an online match inside one process: a hub, the games' client sessions and a simulated
 * network share one millisecond clock, now_, which step moves on by one. In each step the hub
 * reads, ticks and sends first; then each game whose frame is due takes its turn, from joining the
 * room to running a match frame. Game 0 hosts, and the others wait for its room code. run and
 * playTo repeat step, while pull and addWatcher record what later steps act on.
 */
#include "net/sim_room.h"

#include <algorithm>

#include "net/droppable_link.h"

namespace net {

// Each call takes a new endpoint, so the hub sees a returning game as a new connection. The caller
// owns the link; drop is a plain pointer to the newest one, kept so that step can cut it.
std::unique_ptr<HubLink> SimRoom::newLink(size_t game) {
    Game& g = games_[game];
    g.endpoint = network_.addEndpoint();
    hub_->connectionOpened(static_cast<ConnectionId>(g.endpoint), now_);
    auto link = std::make_unique<DroppableLink>(network_.link(g.endpoint, hubEndpoint_));
    g.drop = link.get();
    return link;
}

void SimRoom::pull(int game, uint32_t atFrame, uint32_t forMs, bool restart) {
    Game& g = games_[static_cast<size_t>(game)];
    g.pullAt = atFrame;
    g.pullFor = forMs;
    g.pullRestart = restart;
}

// cut_ and slowest_ are indexed by game and must grow with games_. Growing may move the Game
// objects, which is why the relink callbacks capture an index and not a reference. players_ stays
// as it is, so the match start does not wait for a watcher.
int SimRoom::addWatcher(uint32_t atMs) {
    games_.emplace_back();
    cut_.push_back(false);
    slowest_.push_back(0);
    Game& g = games_.back();
    g.watcher = true;
    g.joinAt = atMs;
    g.nextMs = atMs + 7;
    return static_cast<int>(games_.size()) - 1;
}

SimRoom::SimRoom(const NetSimConfig& network, int games, const ReplaySettings& settings,
                 MakeMatch makeMatch, Keys keys, AfterFrame afterFrame)
    : network_(network), settings_(settings), makeMatch_(std::move(makeMatch)),
      keys_(std::move(keys)), afterFrame_(std::move(afterFrame)) {
    hubEndpoint_ = network_.addEndpoint();
    // The hub's random bytes (room codes, seeds): a fixed stream from the network's seed.
    randomState_ ^= network.seed * 0x9E3779B97F4A7C15ull;
    hub_ = std::make_unique<HubRooms>([this](uint8_t* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // A linear congruential step; the top byte is used because the low bits of such a
            // generator repeat after short periods.
            randomState_ = randomState_ * 6364136223846793005ull + 1442695040888963407ull;
            out[i] = static_cast<uint8_t>(randomState_ >> 56);
        }
    });
    games_.resize(static_cast<size_t>(games));
    cut_.assign(static_cast<size_t>(games), false);
    slowest_.assign(static_cast<size_t>(games), 0);
    players_ = games;
    for (int i = 0; i < games; ++i) {
        Game& g = games_[static_cast<size_t>(i)];
        // Spreads the first turns over the 40 ms frame: games 0 to 3 start at 1, 14, 27 and 40.
        g.nextMs = static_cast<uint32_t>(i) * 13 % 40 + 1;
        g.link = newLink(static_cast<size_t>(i));
    }
    ClientSession::Setup host;
    host.role = Hello::Host;
    host.names = {"HOST"};
    games_[0].client = std::make_unique<ClientSession>(*games_[0].link, host);
    games_[0].client->setRelink([this] { return newLink(0); });
}

SimRoom::~SimRoom() = default;

void SimRoom::step(uint32_t frames) {
    now_ += 1;
    // The hub: what reached it, its timers, what it sends.
    int from = -1;
    std::vector<uint8_t> bytes;
    // The hub reads before the games run, so what a game sends in this step reaches it in a later
    // one.
    while (network_.receive(hubEndpoint_, now_, from, bytes))
        hub_->receive(static_cast<ConnectionId>(from), bytes.data(), bytes.size(), now_);
    hub_->tick(now_);
    for (const Outgoing& out : hub_->outbox())
        network_.send(hubEndpoint_, static_cast<int>(out.to), out.bytes.data(), out.bytes.size(),
                      now_);
    hub_->outbox().clear();
    hub_->takeDropped();

    for (size_t i = 0; i < games_.size(); ++i) {
        Game& g = games_[i];
        if (cut_[i] || now_ < g.nextMs || now_ < g.frozenUntil) continue;
        // The first turn after the freeze; setting backAt keeps this from running twice.
        if (g.pulled && g.backAt == 0) {
            g.backAt = now_;
            if (g.pullRestart) {
                // The game starts again, told the room's code and its token.
                ClientSession::Setup rejoin;
                rejoin.role = Hello::Rejoin;
                rejoin.roomCode = 0;
                parseRoomCode(g.client->roomCode(), rejoin.roomCode);
                rejoin.rejoinToken = g.client->rejoinToken();
                rejoin.names = {"GUEST" + std::to_string(i)};
                // The room code and token are read above, before the old client goes. It was built
                // on *g.link, so it is destroyed before that link is replaced.
                g.client.reset();
                g.link = newLink(i);
                g.client = std::make_unique<ClientSession>(*g.link, rejoin);
                g.client->setRelink([this, i] { return newLink(i); });
            }
        }
        // Counting from now_ when the game is late avoids a burst of turns after a freeze: due at
        // 1000 but frozen until 3000, it is next due at 3040.
        g.nextMs = std::max(g.nextMs, now_) + RollbackSession::FrameMs;
        if (stretch_ && g.client && g.client->session())
            g.nextMs += g.client->session()->nextFrameMs(g.client->roundTripMs()) -
                        RollbackSession::FrameMs;
        // The guests join (and the watchers watch) once the host has its room's code.
        if (!g.client) {
            const std::string code = games_[0].client->roomCode();
            ClientSession::Setup join;
            join.role = g.watcher ? Hello::Watch : Hello::Join;
            // nextMs has already moved on, so a game without a code to join tries again a frame
            // later.
            if (code.empty() || !parseRoomCode(code, join.roomCode)) continue;
            join.names = {(g.watcher ? "WATCHER" : "GUEST") + std::to_string(i)};
            if (g.watcher) g.link = newLink(i);
            g.client = std::make_unique<ClientSession>(*g.link, join);
            if (!g.watcher) g.client->setRelink([this, i] { return newLink(i); });
        }
        ClientSession& c = *g.client;
        c.service(now_);
        if (i == 0 && !started_ && c.phase() == OnlineLobby::Phase::InRoom) {
            // Every game seated and knowing its round trip (its input delay comes from it).
            int seated = 0, measured = 0;
            for (const SeatView& seat : c.seats()) seated += seat.kind != SeatKind::Empty;
            for (const Game& other : games_)
                measured += !other.watcher && other.client && other.client->roundTripKnown();
            if (seated == players_ && measured == seated) {
                c.startMatch(settings_);
                started_ = true;
            }
        }
        if (c.matchWaiting()) {
            // RollbackSession holds its target by reference, so whoever makes the match must keep
            // it alive.
            RollbackTarget* target = makeMatch_(static_cast<int>(i), c.matchStart());
            if (target) c.beginMatch(*target);
        }
        RollbackSession* s = c.session();
        if (!s) continue;
        SeatInput local[MaxSeats];
        const uint64_t began = clockUs_ ? clockUs_() : 0;
        if (s->frame() < frames) {
            // The keys are asked for the frame that advance files them under: with 10 frames run
            // and a delay of 2, frame 13.
            for (int seat = 0; seat < MaxSeats; ++seat)
                if (c.localSeats() & (1u << seat))
                    local[seat] =
                        keys_(static_cast<int>(i),
                              s->frame() + 1 + static_cast<uint32_t>(s->setup().inputDelay));
            c.frame(local);
        } else {
            // At the goal no new frame is added, but late inputs must still correct guessed
            // frames.
            c.catchUp();
        }
        if (clockUs_) slowest_[i] = std::max(slowest_[i], clockUs_() - began);
        if (afterFrame_) afterFrame_(static_cast<int>(i), *s);
        if (!g.pulled && g.pullFor > 0 && s->frame() >= g.pullAt) {
            g.pulled = true;
            if (g.drop) g.drop->drop();
            g.frozenUntil = now_ + g.pullFor;
        }
    }
}

void SimRoom::run(uint32_t ms, uint32_t frames) {
    for (uint32_t end = now_ + ms; now_ < end;) step(frames);
}

// limitMs is a time on the room's clock, not a duration as in run.
bool SimRoom::playTo(uint32_t frames, uint32_t limitMs) {
    while (now_ < limitMs) {
        step(frames);
        bool done = true, stopped = false;
        for (size_t i = 0; i < games_.size(); ++i) {
            if (cut_[i]) continue;
            RollbackSession* s = games_[i].client ? games_[i].client->session() : nullptr;
            // A game with no session yet, a watcher still to join included, holds the result back.
            if (!s) {
                done = false;
                continue;
            }
            stopped = stopped || s->status() == RollbackSession::Status::Stopped;
            // Frames run on guesses are not enough; their inputs must be known too.
            done = done && s->frame() >= frames && s->confirmedFrame() >= frames;
        }
        if (stopped) return false;
        if (done) return true;
    }
    return false;
}

}  // namespace net

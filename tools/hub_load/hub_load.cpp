// daubrix-hub-load: starts the real hub on a free loopback port and plays rooms of four
// simulated games against it, each sending its frame every 40 ms and acknowledging what the
// hub relays, some over UDP (ENet) and some over WebSocket. It checks that every game hears
// every other seat's every frame, byte for byte, and samples the hub's CPU time
// (utime + stime from /proc/PID/stat) and resident memory while the rooms play.
//
// The hub takes at most 64 UDP peers from one source address, so the UDP games are spread
// over several loopback addresses (127.0.0.2, 127.0.0.3, ...: all of 127/8 is this machine).
//
// Exit status: 0 when every game heard everything and nothing was closed, 1 otherwise, 2 for
// a bad command line or a hub that would not start.
#include <enet/enet.h>
#include <libwebsockets.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "match/simulation_version.h"
#include "net/hub_link.h"
#include "net/protocol.h"

namespace {

constexpr uint32_t FrameMs = 40;
constexpr int PeersPerAddress = 60;  // under the hub's 64 per source address
// Links are opened with two channels, so both of these numbers exist on each of them.
constexpr uint8_t ChannelUnreliable = 0;
constexpr uint8_t ChannelReliable = 1;

struct Options {
    std::string hubPath;
    int rooms = 10;
    // The part of all games that play over UDP: 0.5 with 10 rooms makes 20 of the 40.
    double udpShare = 0.5;
    // Of the WebSocket games, those whose link reads bundles (the desktop game's does; a
    // browser page's asks for none).
    double bundleShare = 1;
    double seconds = 20;  // of measured play
    double warmup = 5;    // seconds of play before measuring
    double sampleEvery = 5;
    // Each room's host starts the next match this often, as players do when a match is over:
    // the hub keeps a match's inputs (one byte a seat a frame) until the next one starts.
    double matchSeconds = 120;
    // Below 0 the hub may run on whichever core the system picks.
    int hubCore = -1;
    int hubNice = 0;  // below 0: the hub before other programs' threads on its core
};

uint64_t nowUs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, which would otherwise upset the
    // pacing and the CPU shares.
    return static_cast<uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The turn bits a seat of a room presses at a frame: known to every game of the room, so
// each can check what the hub relays to it.
uint8_t pressed(int room, int seat, uint32_t frame) {
    // The result depends on the three arguments alone, so sender and listener work it out
    // separately without sharing state. The unsigned products may wrap, and the last line keeps
    // two bits, a value from 0 to 3.
    uint32_t x = uint32_t(room) * 2654435761u ^ uint32_t(seat) * 40503u ^ frame * 2246822519u;
    x ^= x >> 15;
    x *= 2654435761u;
    x ^= x >> 13;
    return static_cast<uint8_t>(x & 3u);
}

// One simulated player and its link. ENet and libwebsockets both keep a bare pointer to it, so it
// lives behind a unique_ptr in Load::games and its address does not change while the list grows.
struct Game {
    int index = 0;
    int room = 0;
    bool udp = false;
    int udpOrdinal = 0;    // which of the UDP games: picks its source address
    bool bundles = false;  // a WebSocket game that asks for bundles
    bool host = false;
    ENetPeer* peer = nullptr;
    struct lws* wsi = nullptr;
    // Encoded messages waiting for the socket to become writable; onWs sends one per callback.
    std::deque<std::vector<uint8_t>> wsOut;
    // The pieces of an incoming WebSocket message until its last one is here.
    std::vector<uint8_t> partial;
    // The usual path is Connecting, Hello once the link is open, Seated at the first Room message
    // and Playing at the first MatchStart. closed() can end it from each of these.
    enum class Phase { Connecting, Hello, Seated, Playing, Closed } phase = Phase::Connecting;
    // Stays -1 until a Room message names exactly one seat as this game's; a MatchStart before
    // that is ignored.
    int seat = -1;
    bool started = false;
    uint32_t match = 0;    // the match number being played
    uint32_t idle = 0;     // frames since its match ended
    uint64_t frames = 0;   // frames made in all its matches
    bool stopped = false;  // sends no new frames (the end of the run)
    uint32_t phaseMs = 0;  // its frames' offset in the 40 ms
    uint64_t nextFrameUs = 0;
    uint32_t sent = 0;   // frames made
    uint32_t acked = 0;  // the first frame the hub lacks
    // For each seat the first frame this game lacks, which is also the number of its frames heard
    // so far in this match. The game's own entry follows sent.
    uint32_t have[net::SeatCount] = {};
    uint64_t relays = 0;       // relay messages heard
    uint64_t relayFrames = 0;  // frames of other seats that were new
    uint64_t wrong = 0;        // relayed bytes that are not what the seat pressed
    uint64_t messages = 0;
    uint64_t bundlesHeard = 0;
    std::string closedWhy;
};

// The whole run: the hub process, the games and the two network libraries. The games advance and
// hear messages through service(), on one thread, so their state needs no locks.
struct Load {
    Options opt;
    pid_t hub = -1;
    uint16_t port = 0;
    std::vector<std::unique_ptr<Game>> games;
    // By room, 0 until the host has heard its room's code. Guests are not connected before that,
    // because their Hello must carry it.
    std::vector<uint64_t> roomCodes;
    std::vector<ENetHost*> enetHosts;
    lws_context* ws = nullptr;
    // What goes wrong during play is counted here, and run() adds its final tally; main turns a
    // total other than 0 into exit status 1.
    uint64_t errors = 0;

    void send(Game& g, const net::Message& m) {
        std::vector<uint8_t> bytes = net::encodeMessage(m);
        // An empty result means the message could not be encoded, which no retry would change, so
        // the run ends with status 2.
        if (bytes.empty()) {
            std::fprintf(stderr, "hub_load: a message that cannot be sent\n");
            std::exit(2);
        }
        if (g.udp) {
            if (!g.peer) return;
            // Hello and Start are sent once and must arrive. Inputs may get lost, since the next
            // one repeats each frame the hub has not acknowledged, up to the message's limit.
            const bool reliable =
                std::holds_alternative<net::Hello>(m) || std::holds_alternative<net::Start>(m);
            ENetPacket* p = enet_packet_create(
                bytes.data(), bytes.size(),
                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
            // ENet takes over the packet only when the send succeeds, with 0; after a failure it
            // still belongs to this code.
            if (p && enet_peer_send(g.peer, reliable ? ChannelReliable : ChannelUnreliable, p))
                enet_packet_destroy(p);
        } else if (g.wsi) {
            // libwebsockets wants writes made from its writable callback, so the message is queued
            // and that callback asked for.
            g.wsOut.push_back(std::move(bytes));
            lws_callback_on_writable(g.wsi);
        }
    }

    void opened(Game& g) {
        g.phase = Game::Phase::Hello;
        net::Hello hello;
        hello.simulationVersion = SimulationVersion;
        hello.role = g.host ? net::Hello::Host : net::Hello::Join;
        // A host has no code yet and sends 0. A guest's code is known by now, as run() waits for
        // it before connecting.
        hello.roomCode = g.host ? 0 : roomCodes[g.room];
        // The remainder keeps the name to seven characters at most: game 1234 becomes LOAD234.
        hello.names = {"LOAD" + std::to_string(g.index % 1000)};
        send(g, hello);
    }

    void closed(Game& g, const std::string& why) {
        // Only the first reason is kept, so a later callback for the same link does not replace
        // it.
        if (g.phase == Game::Phase::Closed) return;
        g.phase = Game::Phase::Closed;
        g.closedWhy = why;
        // The library may free or reuse the link after this, so both pointers go; send() then
        // drops what is meant for this game.
        g.peer = nullptr;
        g.wsi = nullptr;
    }

    void heard(Game& g, const uint8_t* data, std::size_t size) {
        if (size > 0 && data[0] == uint8_t(net::MessageType::Bundle)) {
            std::vector<net::BundlePart> parts;
            // A bundle sent to a game that never asked for one counts as an error, just like one
            // that cannot be split.
            if (!g.bundles || !net::splitBundle(data, size, parts)) {
                ++errors;
                std::fprintf(stderr, "hub_load: game %d heard a bundle it cannot read\n", g.index);
                return;
            }
            ++g.bundlesHeard;
            // Each part passes through this method as a message of its own, so the message and
            // relay counters count parts and not bundles.
            for (const net::BundlePart& part : parts) heard(g, part.data, part.size);
            return;
        }
        ++g.messages;
        net::Message m;
        if (!net::decodeMessage(data, size, m)) {
            ++errors;
            std::fprintf(stderr, "hub_load: game %d heard bytes that are no message\n", g.index);
            return;
        }
        if (const auto* room = std::get_if<net::Room>(&m)) {
            if (g.host && roomCodes[g.room] == 0) roomCodes[g.room] = room->roomCode;
            // yourSeats is a bit mask: 4, which is 1 << 2, means seat 2. A mask with no bit or
            // several matches none of these and leaves the seat as it was.
            for (int s = 0; s < net::SeatCount; ++s)
                if (room->yourSeats == (1u << s)) g.seat = s;
            // Room messages can come again later; the test keeps them from taking a playing game
            // back to Seated.
            if (g.phase == Game::Phase::Hello) g.phase = Game::Phase::Seated;
            bool full = true;
            for (const net::Room::Seat& seat : room->seats)
                full = full && seat.kind == net::Room::Player;
            // The host starts the first match once all seats hold players. started keeps further
            // Room messages from sending another Start.
            if (g.host && full && !g.started) {
                g.started = true;
                net::Start start;
                start.settings.kinds[0] = start.settings.kinds[1] = start.settings.kinds[2] =
                    start.settings.kinds[3] = 0;
                send(g, start);
            }
        } else if (const auto* start = std::get_if<net::MatchStart>(&m)) {
            // The number has to rise. Accepting a repeated or older MatchStart would set a running
            // match back to frame 0.
            if (g.seat >= 0 && start->matchNumber > g.match) {
                // A new match: every seat from frame 0 again.
                g.match = start->matchNumber;
                g.idle = 0;
                g.sent = g.acked = 0;
                for (uint32_t& h : g.have) h = 0;
                // Only the first match sets the pace, shifted by the game's own offset; later ones
                // go on in the same 40 ms rhythm.
                if (g.phase != Game::Phase::Playing) g.nextFrameUs = nowUs() + g.phaseMs * 1000;
                g.phase = Game::Phase::Playing;
            }
        } else if (const auto* relay = std::get_if<net::Relay>(&m)) {
            ++g.relays;
            const int s = relay->seat;
            const uint32_t first = relay->firstFrame;
            // One past the last frame in the message.
            const uint32_t end = first + static_cast<uint32_t>(relay->inputs.size());
            // Takes a relay only if it joins on without a gap and brings something new. With have
            // at 10, a relay of frames 8 to 12 has end 13: frames 10, 11 and 12 are checked and
            // have becomes 13. One that starts at 11 is passed over, since frame 10 would be
            // missing.
            if (first <= g.have[s] && end > g.have[s] && s != g.seat) {
                for (uint32_t f = g.have[s]; f < end; ++f)
                    if (relay->inputs[f - first] != pressed(g.room, s, f)) ++g.wrong;
                g.relayFrames += end - g.have[s];
                g.have[s] = end;
            }
        } else if (const auto* ack = std::get_if<net::Ack>(&m)) {
            // Over UDP an older acknowledgement can arrive after a newer one; the maximum keeps it
            // from moving the mark back.
            g.acked = std::max(g.acked, ack->nextFrame);
        } else if (const auto* refusal = std::get_if<net::Refusal>(&m)) {
            std::fprintf(stderr, "hub_load: game %d refused: %s\n", g.index, refusal->text.c_str());
            ++errors;
        }
    }

    // A frame of the game's own (while playing), with every frame the hub has not
    // acknowledged and what the game has of every seat.
    void frame(Game& g, uint64_t now) {
        if (g.phase != Game::Phase::Playing || now < g.nextFrameUs) return;
        // Steps from the planned time and not from now, so a late call is caught up, one frame per
        // call, and the average rate holds.
        g.nextFrameUs += FrameMs * 1000;
        // A match is over after matchSeconds for every seat alike; its games go on
        // acknowledging for half a second, then fall quiet, and a second after its end
        // the host starts the next (as after the results screen).
        const uint32_t matchFrames = static_cast<uint32_t>(opt.matchSeconds * 1000 / FrameMs);
        // With the default 120 seconds a match has 120 * 1000 / 40 = 3000 frames. From then on
        // this branch counts idle frames and sent stands still.
        if (g.sent >= matchFrames) {
            ++g.idle;
            // 1000 / 40 is 25. idle passes that value once in a match, so the test for equality
            // sends a single Start; after stopped is set no further match begins.
            if (g.host && g.idle == 1000 / FrameMs && !g.stopped) {
                net::Start next;
                for (uint8_t& kind : next.settings.kinds) kind = 0;
                next.seenMatch = g.match;
                send(g, next);
            }
            // 500 / 40 is 12 in whole numbers, so inputs still go out for 12 idle frames, or 480
            // ms, and stop from the 13th.
            if (g.idle > 500 / FrameMs) return;
        } else if (!g.stopped) {
            ++g.sent;
            ++g.frames;
        }
        g.have[g.seat] = g.sent;
        net::Inputs in;
        // Begins at the first frame the hub lacks: with acked at 100 and sent at 103 the message
        // carries 100, 101 and 102. With nothing outstanding the list is empty, but the message
        // still reports what this game has of each seat.
        in.firstFrame = g.acked;
        const uint32_t last = std::min(g.sent, g.acked + net::MaxInputFrames);
        // Each seat has two bits of the byte, at twice its number: seat 2 pressing 3 gives 3 << 4
        // = 48.
        for (uint32_t f = g.acked; f < last; ++f)
            in.frames.push_back(
                {static_cast<uint8_t>(pressed(g.room, g.seat, f) << (2 * g.seat)), 0});
        for (int s = 0; s < net::SeatCount; ++s) in.have[s] = g.have[s];
        send(g, in);
    }

    int onWs(struct lws* wsi, lws_callback_reasons reason, void* in, std::size_t len) {
        // The pointer given in connect(). Some callbacks concern no game's connection and have
        // none; 0 lets the library carry on.
        auto* g = static_cast<Game*>(lws_get_opaque_user_data(wsi));
        if (!g) return 0;
        switch (reason) {
            case LWS_CALLBACK_CLIENT_ESTABLISHED: opened(*g); return 0;
            case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
                closed(*g, "the WebSocket would not connect");
                return 0;
            case LWS_CALLBACK_CLIENT_RECEIVE: {
                // A message may come in several fragments, and a fragment in several callbacks.
                // heard() gets it only once the last fragment has no payload left to come.
                if (lws_is_first_fragment(wsi)) g->partial.clear();
                const auto* bytes = static_cast<const uint8_t*>(in);
                g->partial.insert(g->partial.end(), bytes, bytes + len);
                if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                    heard(*g, g->partial.data(), g->partial.size());
                    g->partial.clear();
                }
                return 0;
            }
            case LWS_CALLBACK_CLIENT_WRITEABLE: {
                if (g->wsOut.empty()) return 0;
                // lws_write puts the frame header in front of the payload, so LWS_PRE bytes must
                // be free before it.
                std::vector<uint8_t> buffer(LWS_PRE + g->wsOut.front().size());
                std::memcpy(buffer.data() + LWS_PRE, g->wsOut.front().data(),
                            g->wsOut.front().size());
                g->wsOut.pop_front();
                if (lws_write(wsi, buffer.data() + LWS_PRE, buffer.size() - LWS_PRE,
                              LWS_WRITE_BINARY) < 0)
                    return -1;
                // One message goes out per callback, so the next callback has to be requested
                // while others wait.
                if (!g->wsOut.empty()) lws_callback_on_writable(wsi);
                return 0;
            }
            case LWS_CALLBACK_CLIENT_CLOSED: closed(*g, "the hub closed the WebSocket"); return 0;
            default: return 0;
        }
    }

    void serviceEnet() {
        for (ENetHost* host : enetHosts) {
            ENetEvent ev;
            // A timeout of 0 returns at once, and the loop runs until this host has no event left.
            while (enet_host_service(host, &ev, 0) > 0) {
                auto* g = static_cast<Game*>(ev.peer->data);
                // The peer belongs to no game any more, or never did. Its packet must still be
                // freed, since ENet hands ownership over with the event.
                if (!g) {
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                    continue;
                }
                switch (ev.type) {
                    case ENET_EVENT_TYPE_CONNECT:
                        // A deceleration of 0 keeps ENet's throttle from dropping unreliable
                        // packets when round trips grow longer, which would thin out the traffic
                        // being measured.
                        enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                        opened(*g);
                        break;
                    case ENET_EVENT_TYPE_RECEIVE:
                        heard(*g, ev.packet->data, ev.packet->dataLength);
                        // Only after heard() has returned, as it reads the packet's bytes in
                        // place.
                        enet_packet_destroy(ev.packet);
                        break;
                    case ENET_EVENT_TYPE_DISCONNECT:
                        // Cleared before anything else, so no later event on this peer reaches the
                        // game.
                        ev.peer->data = nullptr;
                        closed(*g, "the hub closed the UDP link");
                        break;
                    default: break;
                }
            }
        }
    }

    // Hears first and makes frames after, so the new inputs already carry the latest
    // acknowledgements. The flush and the second WebSocket pass then send those inputs without
    // waiting for the next call. The timeout of -1 keeps lws_service from blocking.
    void service(uint64_t now) {
        serviceEnet();
        lws_service(ws, -1);
        for (auto& g : games) frame(*g, now);
        for (ENetHost* host : enetHosts) enet_host_flush(host);
        lws_service(ws, -1);
    }

    bool startHub();
    bool connect(Game& g);
    void run();
};

int wsCallback(struct lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) {
    // The library calls a plain function, so the Load is found through the user pointer that main
    // puts into the context.
    lws_context* context = lws_get_context(wsi);
    auto* load = context ? static_cast<Load*>(lws_context_user(context)) : nullptr;
    return load ? load->onWs(wsi, reason, in, len) : 0;
}

// Both protocols share one callback, because heard() tells a bundle by its first byte. The entry
// of nulls ends the list.
const lws_protocols Protocols[] = {
    {"daubrix-hub", wsCallback, 0, net::MaxMessageBytes, 0, nullptr, net::MaxMessageBytes},
    {net::BundleSubprotocol, wsCallback, 0, net::MaxMessageBytes, 0, nullptr, net::MaxMessageBytes},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

bool Load::startHub() {
    int out[2];
    // The hub's standard output comes through this pipe; its first line tells which port the
    // system gave it.
    if (pipe(out) != 0) return false;
    hub = fork();
    if (hub < 0) return false;
    if (hub == 0) {
        // The hub goes when this program does, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Niceness and core are set in the child before execl, which keeps both, so this program's
        // own scheduling stays untouched.
        if (opt.hubNice != 0) setpriority(PRIO_PROCESS, 0, opt.hubNice);
        if (opt.hubCore >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(opt.hubCore, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(opt.hubPath.c_str(), opt.hubPath.c_str(), "--listen", "127.0.0.1:0",
              static_cast<char*>(nullptr));
        std::perror("hub_load: exec");
        _exit(127);
    }
    // With this copy of the write end left open, the read below would never see the end of the
    // pipe if the hub died before finishing its line.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        std::fprintf(stderr, "hub_load: the hub said \"%s\"\n", line.c_str());
        return false;
    }
    port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    // atoi gives 0 for text that is no number, which counts as a failure as well.
    return port != 0;
}

bool Load::connect(Game& g) {
    if (g.udp) {
        ENetAddress to;
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        // UDP game 125 uses host 125 / 60 = 2, the third one, which is bound to 127.0.0.4.
        ENetHost* host = enetHosts[static_cast<std::size_t>(g.udpOrdinal / PeersPerAddress)];
        g.peer = enet_host_connect(host, &to, 2, 0);
        if (!g.peer) return false;
        // The connection opens later, in serviceEnet(), so the game is attached before its first
        // event can come.
        g.peer->data = &g;
        // A peer that leaves reliable packets unacknowledged is given up after 3 to 8 seconds.
        enet_peer_timeout(g.peer, 32, 3000, 8000);
        return true;
    }
    lws_client_connect_info info;
    std::memset(&info, 0, sizeof info);
    info.context = ws;
    info.address = "127.0.0.1";
    info.port = port;
    info.path = "/";
    info.host = "127.0.0.1";
    info.origin = "127.0.0.1";
    // The hub picks the first of these it knows.
    info.protocol = g.bundles ? "daubrix-hub-bundles,daubrix-hub" : "daubrix-hub";
    info.opaque_user_data = &g;
    // The library stores the new connection's handle here, which send() needs for queueing.
    info.pwsi = &g.wsi;
    // Null means an immediate failure. One that shows only later arrives in onWs as a connection
    // error.
    return lws_client_connect_via_info(&info) != nullptr;
}

struct HubSample {
    double cpuSeconds = 0;
    long rssKb = 0;
};

// Reads the process's CPU time and resident memory from /proc. A value that cannot be read stays
// 0.
HubSample sampleHub(pid_t pid) {
    HubSample s;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    if (FILE* f = std::fopen(path, "r")) {
        char buf[1024];
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        buf[n] = 0;
        std::fclose(f);
        // The fields after the command's closing bracket: state is the third, utime the
        // 14th and stime the 15th of the whole line.
        const char* p = std::strrchr(buf, ')');
        // A command name may itself contain spaces and brackets, so the fields are counted from
        // the last bracket, and p + 2 skips it and the space after. The times are in clock ticks:
        // at 100 a second, 250 + 50 ticks are 3 seconds.
        unsigned long utime = 0, stime = 0;
        if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                             &stime) == 2)
            s.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    if (FILE* f = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &s.rssKb) == 1) break;
        std::fclose(f);
    }
    return s;
}

// Goes through the run in order: sets up the games and UDP sockets, lets the rooms join, plays a
// warm-up, plays and samples the measured part, lets the last messages arrive, then compares what
// each game heard with what the others sent. Needs the hub's port and the WebSocket context to be
// ready.
void Load::run() {
    const int gameCount = opt.rooms * 4;
    roomCodes.assign(static_cast<std::size_t>(opt.rooms), 0);
    // UDP's games spread evenly among the others.
    int udpSoFar = 0;
    for (int i = 0; i < gameCount; ++i) {
        auto g = std::make_unique<Game>();
        g->index = i;
        g->room = i / 4;
        g->host = i % 4 == 0;
        // Takes a game for UDP whenever the share of the games so far reaches the next whole
        // number: at 0.3, the games 3, 6 and 9 of the first ten. The 1e-9 keeps a product that
        // should be whole, such as 10 * 0.3, from being cut to the number below.
        g->udp = static_cast<int>((i + 1) * opt.udpShare + 1e-9) > udpSoFar;
        if (g->udp) g->udpOrdinal = udpSoFar++;
        const int wsGames = i + 1 - udpSoFar;  // WebSocket games so far, this one included
        // The same spreading among the WebSocket games alone: at 0.5 the second, fourth and so on
        // ask for bundles.
        g->bundles = !g->udp && static_cast<int>(wsGames * opt.bundleShare + 1e-9) >
                                    static_cast<int>((wsGames - 1) * opt.bundleShare + 1e-9);
        // Spreads the games over the 40 ms so they do not all send at once: game 1 gets 7919 % 40
        // = 39, game 2 gets 38.
        g->phaseMs = static_cast<uint32_t>((uint32_t(i) * 7919u) % FrameMs);
        games.push_back(std::move(g));
    }
    // A UDP host (source address) for every PeersPerAddress UDP games.
    const int addresses = udpSoFar / PeersPerAddress + 1;
    for (int a = 0; a < addresses; ++a) {
        ENetAddress from;
        const std::string ip = "127.0.0." + std::to_string(2 + a);
        enet_address_set_host(&from, ip.c_str());
        from.port = 0;
        // Twice the games planned per address and a few more, with two channels and no bandwidth
        // limit.
        ENetHost* host = enet_host_create(&from, PeersPerAddress * 2 + 4, 2, 0, 0);
        if (!host) {
            std::fprintf(stderr, "hub_load: no UDP socket on %s\n", ip.c_str());
            std::exit(2);
        }
        host->maximumPacketSize = net::MaxMessageBytes;
        enetHosts.push_back(host);
    }

    // Rooms come in a few at a time: the host first, its guests once its room has a code.
    int asking = 0;
    for (auto& g : games) asking += g->bundles;
    std::printf(
        "hub_load: %d rooms x 4 games (%d over UDP, %d over WebSocket, %d of them reading "
        "bundles), hub pid %d\n",
        opt.rooms, udpSoFar, gameCount - udpSoFar, asking, int(hub));
    std::fflush(stdout);
    std::vector<bool> connected(static_cast<std::size_t>(gameCount), false);
    const uint64_t joinStart = nowUs();
    for (;;) {
        const uint64_t now = nowUs();
        service(now);
        int playing = 0, pending = 0;
        // Ten more rooms every 20 ms: 10 at the start, and (2 + 1) * 10 = 30 after 45 ms.
        const int admitted = static_cast<int>((now - joinStart) / 20000 + 1) * 10;  // rooms
        for (auto& g : games) {
            const std::size_t i = static_cast<std::size_t>(g->index);
            if (!connected[i] && g->room < admitted &&
                (g->host || roomCodes[static_cast<std::size_t>(g->room)] != 0)) {
                connected[i] = true;
                if (!connect(*g)) closed(*g, "could not connect");
            }
            if (g->phase == Game::Phase::Playing) ++playing;
            // A closed game is not waited for, so a failed connection does not hold the loop until
            // the time limit.
            if (g->phase != Game::Phase::Playing && g->phase != Game::Phase::Closed) ++pending;
        }
        if (pending == 0) break;
        // The run goes on with the games that did get in; the others count as errors at the end.
        if (now - joinStart > 60 * 1000000ull) {
            std::fprintf(stderr, "hub_load: only %d of %d games playing after 60 s\n", playing,
                         gameCount);
            break;
        }
        usleep(500);
    }
    const double joinSeconds = double(nowUs() - joinStart) / 1e6;
    int playing = 0;
    for (auto& g : games) playing += g->phase == Game::Phase::Playing;
    std::printf("hub_load: %d of %d games playing after %.1f s\n", playing, gameCount, joinSeconds);
    std::fflush(stdout);

    // Keeps the games going for a stretch of time and calls each() after every round. The sleep of
    // half a millisecond is short beside the 40 ms frame and leaves the processor to the hub in
    // between.
    auto playFor = [&](double seconds, const auto& each) {
        const uint64_t until = nowUs() + static_cast<uint64_t>(seconds * 1e6);
        while (nowUs() < until) {
            service(nowUs());
            each();
            usleep(500);
        }
    };
    playFor(opt.warmup, [] {});

    // Totals since the start of the run; the difference between two calls gives one interval's
    // share.
    auto framesHeard = [&] {
        uint64_t relays = 0, frames = 0, sent = 0;
        for (auto& g : games) {
            relays += g->relays;
            frames += g->relayFrames;
            sent += g->frames;
        }
        return std::array<uint64_t, 3>{relays, frames, sent};
    };
    const HubSample first = sampleHub(hub);
    const uint64_t firstUs = nowUs();
    const auto firstHeard = framesHeard();
    HubSample last = first;
    uint64_t lastUs = firstUs;
    double peakShare = 0;
    std::printf("%8s %10s %10s %10s %12s\n", "seconds", "hub-cpu-%", "rss-kB", "frames",
                "relays/f");
    std::printf("%8.0f %10s %10ld %10s %12s\n", 0.0, "-", first.rssKb, "-", "-");
    std::fflush(stdout);
    uint64_t nextSample = firstUs + static_cast<uint64_t>(opt.sampleEvery * 1e6);
    auto lastHeard = firstHeard;
    playFor(opt.seconds, [&] {
        const uint64_t now = nowUs();
        if (now < nextSample) return;
        // Advances from the planned time, so a sample taken late does not shift the ones after it.
        nextSample += static_cast<uint64_t>(opt.sampleEvery * 1e6);
        const HubSample s = sampleHub(hub);
        const auto heardNow = framesHeard();
        // CPU seconds per second of real time: 0.6 over 5 seconds is 0.12, printed as 12.0 % of a
        // core.
        const double share = (s.cpuSeconds - last.cpuSeconds) / (double(now - lastUs) / 1e6);
        peakShare = std::max(peakShare, share);
        const uint64_t frames = heardNow[2] - lastHeard[2];
        std::printf("%8.0f %10.1f %10ld %10" PRIu64 " %12.2f\n", double(now - firstUs) / 1e6,
                    100 * share, s.rssKb, frames,
                    frames ? double(heardNow[0] - lastHeard[0]) / double(frames) : 0.0);
        std::fflush(stdout);
        last = s;
        lastUs = now;
        lastHeard = heardNow;
    });
    // Samples what remains after the last regular sample, if it is more than half a second. In a
    // shorter stretch a few clock ticks would swing the share and could set a false peak.
    if (nowUs() - lastUs > 500000) {
        const uint64_t now = nowUs();
        const HubSample s = sampleHub(hub);
        const double share = (s.cpuSeconds - last.cpuSeconds) / (double(now - lastUs) / 1e6);
        peakShare = std::max(peakShare, share);
        std::printf("%8.0f %10.1f %10ld\n", double(now - firstUs) / 1e6, 100 * share, s.rssKb);
        last = s;
        lastUs = now;
    }
    // Ends at the last sample and not at the present moment, so time and CPU use cover the same
    // stretch.
    const double measured = double(lastUs - firstUs) / 1e6;
    const double share = measured > 0 ? (last.cpuSeconds - first.cpuSeconds) / measured : 0;

    // The end: no new frames; a second for the last relays and acknowledgements.
    for (auto& g : games) g->stopped = true;
    playFor(1.5, [] {});

    uint64_t relays = 0, newFrames = 0, sentFrames = 0, wrong = 0;
    int lacking = 0, closedGames = 0, bundled = 0, asked = 0;
    // What each seat really sent, at room * 4 + seat: room 3, seat 2 is entry 14. It is filled
    // completely first, because the check below compares each game with the other seats of its
    // room.
    std::vector<uint32_t> sentBySeat(static_cast<std::size_t>(opt.rooms) * 4, 0);
    for (auto& g : games)
        if (g->seat >= 0) sentBySeat[static_cast<std::size_t>(g->room * 4 + g->seat)] = g->sent;
    for (auto& g : games) {
        relays += g->relays;
        newFrames += g->relayFrames;
        sentFrames += g->frames;
        wrong += g->wrong;
        asked += g->bundles;
        bundled += g->bundlesHeard > 0;
        if (g->phase == Game::Phase::Closed) {
            ++closedGames;
            if (closedGames <= 5)
                std::fprintf(stderr, "hub_load: game %d closed: %s\n", g->index,
                             g->closedWhy.c_str());
            continue;
        }
        // A game that is neither closed nor playing counts as lacking; a closed one was already
        // counted above and is left out here.
        bool all = g->phase == Game::Phase::Playing;
        for (int s = 0; s < net::SeatCount && all; ++s)
            if (s != g->seat && g->have[s] != sentBySeat[static_cast<std::size_t>(g->room * 4 + s)])
                all = false;
        if (!all) ++lacking;
    }
    const double gameFrames = double(sentFrames);
    std::printf(
        "hub_load: hub %.1f %% of one core over %.0f s (peak sample %.1f %%), RSS %ld kB at "
        "the start and %ld kB at the end of it\n",
        100 * share, measured, 100 * peakShare, first.rssKb, last.rssKb);
    std::printf(
        "hub_load: per game per frame: %.2f relay messages heard, %.3f new frames of the other "
        "three seats (3 is all); %d games lacked a frame at the end, %" PRIu64
        " relayed bytes wrong, %d games closed, %" PRIu64 " errors\n",
        gameFrames ? double(relays) / gameFrames : 0,
        gameFrames ? double(newFrames) / gameFrames : 0, lacking, wrong, closedGames, errors);
    std::printf("hub_load: %d of the %d WebSocket games that asked for bundles heard them\n",
                bundled, asked);
    std::fflush(stdout);
    // A game can count twice, for instance as closed and as never playing. That does no harm,
    // since main only asks whether the sum is 0.
    errors += static_cast<uint64_t>(lacking) + wrong + static_cast<uint64_t>(closedGames) +
              static_cast<uint64_t>(gameCount - playing);
}

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: daubrix-hub-load --hub PATH [--rooms N] [--udp-share 0..1]\n"
                 "         [--bundle-share 0..1]\n"
                 "         [--seconds S] [--warmup S] [--sample-every S] [--match-seconds S]\n"
                 "         [--hub-core N] [--hub-nice N]\n"
                 "  Starts the hub at PATH on a free loopback port and plays N rooms of four\n"
                 "  games against it (a frame every 40 ms each), then says how much of a core\n"
                 "  the hub used and how its memory went, and whether every game heard\n"
                 "  every frame of the other seats.\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option. With none left the program ends with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--hub")
            opt.hubPath = value();
        else if (arg == "--rooms")
            opt.rooms = std::atoi(value());
        else if (arg == "--udp-share")
            opt.udpShare = std::atof(value());
        else if (arg == "--seconds")
            opt.seconds = std::atof(value());
        else if (arg == "--warmup")
            opt.warmup = std::atof(value());
        else if (arg == "--sample-every")
            opt.sampleEvery = std::atof(value());
        else if (arg == "--bundle-share")
            opt.bundleShare = std::atof(value());
        else if (arg == "--match-seconds")
            opt.matchSeconds = std::atof(value());
        else if (arg == "--hub-nice")
            opt.hubNice = std::atoi(value());
        else if (arg == "--hub-core")
            opt.hubCore = std::atoi(value());
        else if (arg == "--help") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // atoi and atof give 0 for text that is no number, so a mistyped room count or duration is
    // refused here too.
    if (opt.hubPath.empty() || opt.rooms < 1 || opt.rooms > 1000 || opt.udpShare < 0 ||
        opt.udpShare > 1 || opt.bundleShare < 0 || opt.bundleShare > 1 || opt.seconds <= 0 ||
        opt.sampleEvery <= 0 || opt.matchSeconds <= 0) {
        usage(stderr);
        return 2;
    }
    // Writing to a link the hub has closed then returns an error instead of ending the program. An
    // ignored signal stays ignored through execl, so the hub starts with this setting too.
    signal(SIGPIPE, SIG_IGN);
    // Every WebSocket game is a file descriptor here and one in the hub.
    rlimit files;
    // Raises the soft limit to the hard one before the hub is forked, so that the hub inherits it.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (enet_initialize() != 0) return 2;
    Load load;
    load.opt = opt;
    // Comes before the sockets of either library are opened, so the forked hub inherits none of
    // them.
    if (!load.startHub()) {
        std::fprintf(stderr, "hub_load: the hub did not start\n");
        return 2;
    }
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    // This side only connects and never listens.
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = Protocols;
    info.user = &load;
    // -1 tells the library to leave group and user as they are.
    info.gid = static_cast<gid_t>(-1);
    info.uid = static_cast<uid_t>(-1);
    load.ws = lws_create_context(&info);
    if (!load.ws) return 2;
    load.run();

    // The hub is asked to end and then waited for; only an exit of its own with status 0 counts,
    // not death by a signal.
    kill(load.hub, SIGTERM);
    int status = 0;
    waitpid(load.hub, &status, 0);
    // Closing the context can still call wsCallback, so load and its games must exist until this
    // is done.
    lws_context_destroy(load.ws);
    for (ENetHost* host : load.enetHosts) enet_host_destroy(host);
    enet_deinitialize();
    const bool hubOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!hubOk) std::fprintf(stderr, "hub_load: the hub did not end cleanly\n");
    return load.errors == 0 && hubOk ? 0 : 1;
}

/*
 * Runs a game hub that serves UDP games through ENet and WebSocket games through libwebsockets on
 * the same port number, from one thread. Both transports turn their events into calls on rooms,
 * which holds the room logic and leaves its answers in an outbox; flush then hands each answer to
 * the transport of its receiver. open must succeed before run, which waits on all the sockets with
 * one epoll and drives the timers. ENet packets are sent from flush, while WebSocket messages wait
 * in a queue until libwebsockets reports the socket writable.
 */
#include "hub/hub_server.h"

#include <enet/enet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/hub_link.h"
#include "net/hub_room.h"
#include "net/protocol.h"
#include "net/room_code.h"

namespace hub {

namespace {

// ENet's channels: what must arrive (the room, the match's start, seat changes, refusals)
// goes on the reliable one; inputs and their acknowledgements are re-sent anyway.
constexpr uint8_t ChannelUnreliable = 0;
// The two channel numbers fit the channel count of 2 given to enet_host_create in openOnce.
constexpr uint8_t ChannelReliable = 1;
constexpr std::size_t MaxPeers = 4095;  // ENet's own limit
constexpr std::size_t MaxSocketsOfOneAddress = 64;
// Messages waiting for a WebSocket game to take them; a game this far behind is gone.
constexpr std::size_t MaxQueued = 512;
constexpr uint32_t ReportEveryMs = 60000;
constexpr uint32_t HoldRelaysMs = 40;
// The rooms' timers (re-sends every 100 ms, holds, silences) need no finer clock than this.
constexpr uint32_t TickEveryMs = 5;
// Two milliseconds, so at most about 500 wakes a second.
constexpr int WakeEveryUs = 2000;
constexpr int UdpReceiveBufferBytes = 4 << 20;

// Needs a non-empty message, since the type is its first byte; flush skips empty ones first. A
// type not listed here goes out unreliably over ENet, so a new message that nobody re-sends has to
// be added.
bool mustArrive(const std::vector<uint8_t>& bytes) {
    switch (static_cast<net::MessageType>(bytes[0])) {
        case net::MessageType::Room:
        case net::MessageType::MatchStart:
        case net::MessageType::SeatControl:
        case net::MessageType::Desync:
        case net::MessageType::Refusal:
        case net::MessageType::Bye: return true;
        default: return false;
    }
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, hence the loop. Any
// other failure ends the program rather than leaving the buffer partly filled.
void osRandom(uint8_t* out, std::size_t size) {
    while (size > 0) {
        const ssize_t n = getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("daubrix-hub: getrandom");
            std::abort();
        }
        out += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The 32-bit count wraps after about 49.7 days. Take differences in uint32_t and do not compare
// two times directly: from 4294967290 to 5 is 11 ms.
uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// No newline is added because libwebsockets ends its log lines itself.
void lwsLog(int level, const char* line) {
    if (level & (LLL_ERR | LLL_WARN)) std::fprintf(stderr, "daubrix-hub: websocket: %s", line);
}

// Memory that libwebsockets sets aside for each connection, at the size named in Protocols. It
// starts zeroed, so before ESTABLISHED the id is 0, which newId does not hand out.
struct Session {
    net::ConnectionId id;
};

net::HubLimits limits() {
    net::HubLimits l;
    // A room's relays go out together once each of its games has sent its frame (at most a
    // frame late): a game hears one packet a frame instead of one per seat.
    l.holdRelaysMs = HoldRelaysMs;
    return l;
}

}  // namespace

// The state behind HubServer, shared by both transports' handlers. It has no locks: everything
// runs on the thread that calls run.
struct HubServer::Impl {
    ENetHost* enet = nullptr;
    lws_context* ws = nullptr;
    bool enetReady = false;
    net::HubRooms rooms{osRandom, limits()};
    net::ConnectionId nextId = 1;
    uint16_t port = 0;
    std::string host;
    struct Conn {
        // One of peer and wsi is set, and it tells flush which transport the game uses.
        ENetPeer* peer = nullptr;
        struct lws* wsi = nullptr;
        std::deque<std::vector<uint8_t>> queue;
        std::vector<uint8_t> partial;  // a WebSocket message arriving in fragments
        // Set once the connection is to end. The entry stays in conns until the CLOSED callback
        // removes it; meanwhile nothing more is read from the game or queued for it.
        bool closing = false;
        bool bundles = false;  // the game asked for bundles
    };
    std::unordered_map<net::ConnectionId, Conn> conns;
    // Counted apart because conns holds the games of both transports.
    std::size_t websockets = 0;
    int epoll = -1;
    std::unordered_map<int, short> pollEvents;  // what libwebsockets waits for on each socket
    // lws_write puts the frame header in front of the payload, so LWS_PRE bytes must be free
    // before the message.
    uint8_t writeBuffer[LWS_PRE + net::MaxMessageBytes];
    net::BundleWriter bundle;

    // The WebSocket context goes first: closing its connections runs onWebSocket, which still uses
    // rooms, the ENet host and epoll. For the same reason epoll is closed last.
    ~Impl() {
        if (ws) lws_context_destroy(ws);
        if (enet) enet_host_destroy(enet);
        if (enetReady) enet_deinitialize();
        if (epoll >= 0) close(epoll);
    }

    // enet_host_service hands out one event a call, so the loop first takes the events already
    // queued and then asks the socket again until nothing is left. Flushing after each event sends
    // the answers before the next event is handled.
    void serviceEnet() {
        ENetEvent ev;
        int r = enet_host_service(enet, &ev, 0);
        while (r > 0) {
            onEnet(ev, nowMs());
            flush();
            r = enet_host_check_events(enet, &ev);
            if (r == 0) r = enet_host_service(enet, &ev, 0);
        }
    }

    // Skips 0, which stands for no connection, and after a wrap any number still in use.
    net::ConnectionId newId() {
        while (nextId == 0 || conns.count(nextId)) ++nextId;
        return nextId++;
    }

    // Empties the outbox of rooms into the transports. Call it after anything that makes rooms
    // answer, or the answers wait for the next flush in run. A receiver that has left is passed
    // over.
    void flush() {
        for (net::Outgoing& o : rooms.outbox()) {
            auto it = conns.find(o.to);
            if (it == conns.end() || o.bytes.empty()) continue;
            Conn& c = it->second;
            if (c.peer) {
                const bool reliable = mustArrive(o.bytes);
                // Unsequenced packets are delivered even when a later one overtook them; a plain
                // unreliable packet that came late would be dropped.
                ENetPacket* packet = enet_packet_create(
                    o.bytes.data(), o.bytes.size(),
                    reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
                // ENet takes ownership of the packet only when the send succeeds, so a refused one
                // is destroyed here.
                if (packet && enet_peer_send(c.peer, reliable ? ChannelReliable : ChannelUnreliable,
                                             packet) != 0)
                    enet_packet_destroy(packet);
            } else if (c.wsi && !c.closing) {
                if (c.queue.size() >= MaxQueued) {
                    // The backlog is thrown away, so the next writable callback finds an empty
                    // queue and closes the socket. The rooms are told at once and need not wait
                    // for that.
                    c.closing = true;
                    c.queue.clear();
                    rooms.connectionClosed(o.to, nowMs());
                } else {
                    c.queue.push_back(std::move(o.bytes));
                }
                lws_callback_on_writable(c.wsi);
            }
        }
        rooms.outbox().clear();
        // Comes after the outbox so that a last message, such as a refusal, still reaches the
        // dropped game. ENet's disconnect_later sends what is queued first, and a closing
        // WebSocket ends only when its queue is empty.
        for (net::ConnectionId id : rooms.takeDropped()) {
            auto it = conns.find(id);
            if (it == conns.end()) continue;
            if (it->second.peer) enet_peer_disconnect_later(it->second.peer, 0);
            if (it->second.wsi) {
                it->second.closing = true;
                lws_callback_on_writable(it->second.wsi);
            }
        }
    }

    void onEnet(const ENetEvent& ev, uint32_t now) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const net::ConnectionId id = newId();
                // The id itself is stored in the pointer, so there is nothing to free.
                ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                if (!rooms.connectionOpened(id, now)) {
                    // disconnect_now raises no DISCONNECT event, and no entry has been made in
                    // conns yet, so nothing is left to undo.
                    enet_peer_disconnect_now(ev.peer, 0);
                    return;
                }
                conns[id].peer = ev.peer;
                // ENet would drop unreliable packets when round trips vary (its throttle);
                // inputs are re-sent until acknowledged and timing is the game's own
                // business, so nothing is thrown away here.
                enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const auto id =
                    static_cast<net::ConnectionId>(reinterpret_cast<uintptr_t>(ev.peer->data));
                // A packet from a peer without an entry is ignored, but it still has to be
                // destroyed below, since a received packet belongs to the receiver.
                if (conns.count(id)) rooms.receive(id, ev.packet->data, ev.packet->dataLength, now);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id =
                    static_cast<net::ConnectionId>(reinterpret_cast<uintptr_t>(ev.peer->data));
                rooms.connectionClosed(id, now);
                conns.erase(id);
                ev.peer->data = nullptr;
                break;
            }
            default: break;
        }
    }

    // Handles every libwebsockets callback. What in and len hold depends on the reason, and
    // returning -1 closes the connection. The poll cases must not touch session, because they also
    // come for the listening socket, which has none.
    int onWebSocket(struct lws* wsi, lws_callback_reasons reason, Session* session, void* in,
                    std::size_t len) {
        const uint32_t now = nowMs();
        switch (reason) {
            case LWS_CALLBACK_ESTABLISHED: {
                // The same number that limits ENet's peers, applied to WebSockets separately.
                if (websockets >= MaxPeers) return -1;
                const net::ConnectionId id = newId();
                if (!rooms.connectionOpened(id, now)) return -1;
                session->id = id;
                conns[id].wsi = wsi;
                // The subprotocol agreed in the handshake decides whether queued messages may be
                // joined into bundles.
                conns[id].bundles =
                    std::strcmp(lws_get_protocol(wsi)->name, net::BundleSubprotocol) == 0;
                ++websockets;
                return 0;
            }
            case LWS_CALLBACK_RECEIVE: {
                auto it = conns.find(session->id);
                if (it == conns.end() || it->second.closing) return 0;
                Conn& c = it->second;
                // Whole binary messages only, none larger than a message can be.
                if (!lws_frame_is_binary(wsi) || c.partial.size() + len > net::MaxMessageBytes) {
                    // A text message or an oversized one reaches the rooms as a single zero byte,
                    // which leaves the judgement on the sender to them.
                    const uint8_t garbage[1] = {0};
                    rooms.receive(session->id, garbage, 1, now);
                    flush();
                    return 0;
                }
                if (lws_is_first_fragment(wsi)) c.partial.clear();
                const auto* bytes = static_cast<const uint8_t*>(in);
                c.partial.insert(c.partial.end(), bytes, bytes + len);
                // A message is complete only when its last frame has begun and none of that
                // frame's payload is still to come.
                if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                    std::vector<uint8_t> message;
                    // The swap takes the bytes without copying and leaves partial empty for the
                    // next message.
                    message.swap(c.partial);
                    rooms.receive(session->id, message.data(), message.size(), now);
                    flush();
                }
                return 0;
            }
            case LWS_CALLBACK_SERVER_WRITEABLE: {
                auto it = conns.find(session->id);
                if (it == conns.end()) return -1;
                Conn& c = it->second;
                if (!c.queue.empty() && c.bundles) {
                    // What is queued goes as one message (a bundle when there are more).
                    std::size_t size = c.queue.front().size();
                    if (c.queue.size() == 1) {
                        std::memcpy(writeBuffer + LWS_PRE, c.queue.front().data(), size);
                        c.queue.pop_front();
                    } else {
                        bundle.clear();
                        // add returns false when a message does not fit. That message stays at the
                        // front of the queue and goes out with the next writable callback.
                        while (!c.queue.empty() &&
                               bundle.add(c.queue.front().data(), c.queue.front().size()))
                            c.queue.pop_front();
                        size = bundle.bytes().size();
                        std::memcpy(writeBuffer + LWS_PRE, bundle.bytes().data(), size);
                    }
                    if (lws_write(wsi, writeBuffer + LWS_PRE, size, LWS_WRITE_BINARY) < 0)
                        return -1;
                    // A closing connection also asks for another callback, because the close
                    // happens only in a call that finds the queue empty.
                    if (!c.queue.empty() || c.closing) lws_callback_on_writable(wsi);
                    return 0;
                }
                if (!c.queue.empty()) {
                    // Everything queued at once, corked: the frames leave in one segment
                    // rather than one each.
                    const int fd = lws_get_socket_fd(wsi);
                    const int on = 1, off = 0;
                    const bool corked = c.queue.size() > 1 &&
                                        setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on) == 0;
                    bool failed = false;
                    // Stops as soon as libwebsockets holds bytes the socket would not take; the
                    // rest waits for the next writable callback.
                    while (!c.queue.empty() && !lws_partial_buffered(wsi)) {
                        const std::vector<uint8_t>& m = c.queue.front();
                        std::memcpy(writeBuffer + LWS_PRE, m.data(), m.size());
                        const std::size_t size = m.size();
                        c.queue.pop_front();
                        if (lws_write(wsi, writeBuffer + LWS_PRE, size, LWS_WRITE_BINARY) < 0) {
                            failed = true;
                            break;
                        }
                    }
                    // Uncorking releases the held data, so it comes before the return for a failed
                    // write.
                    if (corked) setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
                    if (failed) return -1;
                    if (!c.queue.empty() || c.closing) lws_callback_on_writable(wsi);
                    return 0;
                }
                return c.closing ? -1 : 0;
            }
            case LWS_CALLBACK_CLOSED: {
                rooms.connectionClosed(session->id, now);
                // A connection turned away in ESTABLISHED has no entry, so erase returns 0 and the
                // count stays right.
                if (conns.erase(session->id)) --websockets;
                flush();
                return 0;
            }
            // The hub waits on every socket at once (epoll); libwebsockets says which of
            // its sockets to wait on for what.
            case LWS_CALLBACK_ADD_POLL_FD:
            case LWS_CALLBACK_CHANGE_MODE_POLL_FD: {
                const auto* args = static_cast<const lws_pollargs*>(in);
                epoll_event e{};
                e.events = ((args->events & POLLIN) ? EPOLLIN : 0u) |
                           ((args->events & POLLOUT) ? EPOLLOUT : 0u);
                e.data.fd = args->fd;
                // Kept because run has to fill in lws_pollfd.events, which epoll does not report
                // back.
                pollEvents[args->fd] = static_cast<short>(args->events);
                // A change for a socket that epoll does not hold fails, and the socket is then
                // added instead.
                if (epoll_ctl(epoll,
                              reason == LWS_CALLBACK_ADD_POLL_FD ? EPOLL_CTL_ADD : EPOLL_CTL_MOD,
                              args->fd, &e) != 0 &&
                    reason == LWS_CALLBACK_CHANGE_MODE_POLL_FD)
                    epoll_ctl(epoll, EPOLL_CTL_ADD, args->fd, &e);
                return 0;
            }
            case LWS_CALLBACK_DEL_POLL_FD: {
                const auto* args = static_cast<const lws_pollargs*>(in);
                epoll_ctl(epoll, EPOLL_CTL_DEL, args->fd, nullptr);
                // Removing the entry also makes run skip an event for this socket that is still
                // waiting in the current batch.
                pollEvents.erase(args->fd);
                return 0;
            }
            case LWS_CALLBACK_HTTP:
                // No pages here: only the WebSocket.
                lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
                return -1;
            default: return 0;
        }
    }
};

namespace {

// Finds the Impl through the context's user pointer, which openOnce sets. Without one there is
// nothing to serve, and 0 lets libwebsockets carry on.
int webSocketCallback(struct lws* wsi, lws_callback_reasons reason, void* user, void* in,
                      std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* impl = context ? static_cast<HubServer::Impl*>(lws_context_user(context)) : nullptr;
    if (!impl) return 0;
    return impl->onWebSocket(wsi, reason, static_cast<Session*>(user), in, len);
}

// libwebsockets uses the first entry for a client that names no subprotocol, and the null entry
// ends the list. Both real entries share one callback; ESTABLISHED tells them apart by name.
const lws_protocols Protocols[] = {
    {"daubrix-hub", webSocketCallback, sizeof(Session), net::MaxMessageBytes, 0, nullptr,
     net::MaxMessageBytes},
    // A game's link that reads bundles asks for this one first.
    {net::BundleSubprotocol, webSocketCallback, sizeof(Session), net::MaxMessageBytes, 0, nullptr,
     net::MaxMessageBytes},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

HubServer::HubServer() : impl_(std::make_unique<Impl>()) {}
HubServer::~HubServer() = default;

// Zero until openOnce has bound the UDP socket. When open was given port 0, this is how the caller
// learns the number chosen.
uint16_t HubServer::port() const { return impl_->port; }

namespace {

// One attempt at opening both sockets. tcpTaken becomes true only when UDP worked and the
// WebSocket side did not, the one case open may try again. On failure the ENet host may still
// exist; open or ~Impl destroys it.
bool openOnce(HubServer::Impl& m, const net::HubAddress& address, std::string& error,
              bool& tcpTaken) {
    ENetAddress enetAddress;
    if (enet_address_set_host(&enetAddress, address.host.c_str()) != 0) {
        error = "no such address: " + address.host;
        return false;
    }
    enetAddress.port = address.port;
    // Two channels; the zeros set no bandwidth limit in either direction.
    m.enet = enet_host_create(&enetAddress, MaxPeers, 2, 0, 0);
    if (!m.enet) {
        error = "cannot listen for UDP on " + address.host + ":" + std::to_string(address.port) +
                " (in use, or not an address of this machine)";
        return false;
    }
    m.enet->maximumPacketSize = net::MaxMessageBytes;
    m.enet->maximumWaitingData = 64 * 1024;
    // Every UDP game's datagrams wait in one socket while the hub serves the others: room
    // for a few hundred milliseconds of a thousand games (the system may allow less).
    enet_socket_set_option(m.enet->socket, ENET_SOCKOPT_RCVBUF, UdpReceiveBufferBytes);
    // Limits how many ENet peers may share one IP address.
    m.enet->duplicatePeers = MaxSocketsOfOneAddress;
    ENetAddress bound;
    // Asks the socket for its real port, since address.port may be 0. The WebSocket side is then
    // given the same number.
    if (enet_socket_get_address(m.enet->socket, &bound) != 0) {
        error = "the UDP socket has no address";
        return false;
    }
    m.port = bound.port;
    // info.iface points into this string, so it is kept in Impl, beside the context that uses it.
    m.host = address.host;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = static_cast<int>(m.enet->socket);
    if (epoll_ctl(m.epoll, EPOLL_CTL_ADD, e.data.fd, &e) != 0) {
        error = "cannot wait on the UDP socket";
        return false;
    }

    lws_set_log_level(LLL_ERR | LLL_WARN, lwsLog);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = m.port;
    info.iface = m.host.c_str();
    info.protocols = Protocols;
    info.user = &m;
    // With -1 for group and user, libwebsockets leaves the process's identity as it is.
    info.gid = static_cast<gid_t>(-1);
    info.uid = static_cast<uid_t>(-1);
    // The address is an IPv4 one (ENet speaks no other), so the TCP socket binds to it alone.
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8 | LWS_SERVER_OPTION_DISABLE_IPV6;
    info.timeout_secs = 10;
    // The listening socket is announced through ADD_POLL_FD during this call, so m.epoll and
    // info.user must already be set.
    m.ws = lws_create_context(&info);
    if (!m.ws) {
        tcpTaken = true;
        error = "cannot listen for WebSocket (TCP) on " + address.host + ":" +
                std::to_string(m.port) + " (in use?)";
        return false;
    }
    return true;
}

}  // namespace

// Starts epoll and ENet once, then tries the sockets. After a failure error holds the reason from
// the last attempt, and whatever was opened is released by ~Impl.
bool HubServer::open(const net::HubAddress& address, std::string& error) {
    Impl& m = *impl_;
    m.epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m.epoll < 0) {
        error = "no epoll";
        return false;
    }
    if (enet_initialize() != 0) {
        error = "ENet would not start";
        return false;
    }
    // Set only after a successful start, so that ~Impl does not shut down an ENet that never ran.
    m.enetReady = true;
    // Asked for any free port: the UDP socket picks one, and the TCP socket must get the
    // same number, which another program may hold for TCP; then both try another.
    const int tries = address.port == 0 ? 20 : 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        bool tcpTaken = false;
        if (openOnce(m, address, error, tcpTaken)) return true;
        // Other failures, such as an unknown host, would not be cured by another port.
        if (!tcpTaken) return false;
        // The socket leaves epoll while its number is still valid. Clearing m.enet afterwards
        // keeps ~Impl from destroying the host a second time.
        epoll_ctl(m.epoll, EPOLL_CTL_DEL, static_cast<int>(m.enet->socket), nullptr);
        enet_host_destroy(m.enet);
        m.enet = nullptr;
    }
    return false;
}

// Serves until stop becomes non-zero, which is checked once a turn. Requires a successful open, as
// it uses m.enet and m.ws without testing them.
void HubServer::run(const volatile std::sig_atomic_t& stop) {
    Impl& m = *impl_;
    uint32_t lastReport = nowMs();
    uint32_t lastTick = lastReport;
    const int enetFd = static_cast<int>(m.enet->socket);
    // Sockets beyond 256 ready ones are not lost: epoll here is level-triggered and reports them
    // again at the next wait.
    epoll_event ready[256];
    auto lastWake = std::chrono::steady_clock::now();
    while (!stop) {
        // Each wake serves ENet's every peer (it walks them all), so under load the hub
        // wakes at most once a WakeEveryUs and serves what came meanwhile together.
        const auto since = std::chrono::steady_clock::now() - lastWake;
        // If the last wake was 0.5 ms ago, it sleeps for the other 1.5 ms. A hub that has been
        // busy longer than that does not sleep at all.
        if (since < std::chrono::microseconds(WakeEveryUs))
            std::this_thread::sleep_for(std::chrono::microseconds(WakeEveryUs) - since);
        // One wait for both transports' sockets; the timers every TickEveryMs.
        const int n = epoll_wait(m.epoll, ready, 256, static_cast<int>(TickEveryMs));
        lastWake = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == enetFd) {
                m.serviceEnet();
                continue;
            }
            // A callback earlier in this batch may have closed this socket and removed its entry,
            // so its event no longer applies.
            auto known = m.pollEvents.find(fd);
            if (known == m.pollEvents.end()) continue;
            lws_pollfd p;
            p.fd = fd;
            p.events = known->second;
            // libwebsockets expects poll's flags, so epoll's are translated one by one.
            p.revents = static_cast<short>(((ready[i].events & EPOLLIN) ? POLLIN : 0) |
                                           ((ready[i].events & EPOLLOUT) ? POLLOUT : 0) |
                                           ((ready[i].events & EPOLLERR) ? POLLERR : 0) |
                                           ((ready[i].events & EPOLLHUP) ? POLLHUP : 0));
            lws_service_fd(m.ws, &p);
        }
        const uint32_t now = nowMs();
        // The unsigned difference stays right when nowMs wraps.
        if (uint32_t(now - lastTick) >= TickEveryMs) {
            lastTick = now;
            m.rooms.tick(now);
            m.flush();
            // Both libraries' own timers (ENet's pings and re-sends, libwebsockets'
            // timeouts and anything it must serve without a socket event).
            m.serviceEnet();
            lws_service(m.ws, -1);
        }
        m.flush();
        // Sends the packets queued in this turn now; otherwise they would wait for the next
        // serviceEnet.
        enet_host_flush(m.enet);
        if (uint32_t(now - lastReport) >= ReportEveryMs) {
            lastReport = now;
            std::fprintf(stderr, "daubrix-hub: %zu rooms, %zu games connected\n",
                         m.rooms.roomCount(), m.rooms.connectionCount());
        }
    }
    // Every game hears that the hub is going.
    const std::vector<uint8_t> bye = net::encodeMessage(net::Bye{});
    // The message itself goes to the ENet peers. A WebSocket is closed when ~Impl destroys the
    // context.
    for (auto& entry : m.conns) {
        if (entry.second.peer) {
            ENetPacket* packet =
                enet_packet_create(bye.data(), bye.size(), ENET_PACKET_FLAG_RELIABLE);
            if (packet && enet_peer_send(entry.second.peer, ChannelReliable, packet) != 0)
                enet_packet_destroy(packet);
            enet_peer_disconnect_later(entry.second.peer, 0);
        }
    }
    // The loop has ended and nothing services ENet any more, so this call is what puts the queued
    // messages on the wire.
    enet_host_flush(m.enet);
}

}  // namespace hub

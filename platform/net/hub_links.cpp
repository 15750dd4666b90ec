/*
 * Carries messages between the game and a hub, over ENet's UDP or a WebSocket, behind the one
 * net::HubLink interface. A link starts out Connecting and holds what is sent; when the connection
 * comes up it turns Open and the held messages go out, and a failure turns it Closed with the
 * first reason kept. Arriving messages are copied into an Inbox while the network library is being
 * serviced, and receive takes them from there, so the caller has to keep calling service.
 * Constructors report failure through state and problem.
 */
#include "platform/net/hub_links.h"

#include <enet/enet.h>
#include <libwebsockets.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace platform_net {

namespace {

// Messages held either way; a hub sending faster than the game reads is cut off.
constexpr std::size_t MaxHeld = 1024;
constexpr uint8_t ChannelUnreliable = 0;
constexpr uint8_t ChannelReliable = 1;

// What must arrive goes on ENet's reliable channel; inputs are re-sent anyway.
bool mustArrive(const uint8_t* data) {
    // Reads the first byte, so data must not be empty; send turns empty messages away before they
    // get here.
    switch (static_cast<net::MessageType>(data[0])) {
        case net::MessageType::Hello:
        case net::MessageType::Start:
        case net::MessageType::Bye: return true;
        default: return false;
    }
}

class Inbox {
public:
    // Refuses a message that is empty, too long or one more than MaxHeld. Both links take a
    // refusal as a reason to close.
    bool push(const uint8_t* data, std::size_t size) {
        if (size == 0 || size > net::MaxMessageBytes || queue_.size() >= MaxHeld) return false;
        queue_.emplace_back(data, data + size);
        return true;
    }
    bool pop(std::vector<uint8_t>& out) {
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

private:
    std::deque<std::vector<uint8_t>> queue_;
};

class UdpHubLink : public net::HubLink {
public:
    explicit UdpHubLink(const net::HubAddress& hub) : where_(net::formatHubAddress(hub)) {
        if (enet_initialize() != 0) {
            fail("ENet would not start");
            return;
        }
        // Remembered so the destructor calls enet_deinitialize only if enet_initialize worked,
        // even when a later step here fails.
        ready_ = true;
        // No address to bind makes this a client: one peer, two channels, no bandwidth limits.
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!host_) {
            fail("no UDP socket for the hub at " + where_);
            return;
        }
        host_->maximumPacketSize = net::MaxMessageBytes;
        ENetAddress address;
        // Looks up names as well as numeric addresses, and blocks the caller while it does.
        if (enet_address_set_host(&address, hub.host.c_str()) != 0) {
            fail("no such hub address: " + hub.host);
            return;
        }
        address.port = hub.port;
        // This only starts the connection. The outcome reaches service later, as a connect or a
        // disconnect event.
        peer_ = enet_host_connect(host_, &address, 2, 0);
        if (!peer_) {
            fail("cannot reach the hub at " + where_);
            return;
        }
        // Silent for 8 seconds: the hub is gone.
        enet_peer_timeout(peer_, 32, 3000, 8000);
    }
    ~UdpHubLink() override {
        // Tells the hub without waiting for an answer. It has to come before the host is
        // destroyed, since that frees the peer.
        if (peer_ && state_ == State::Open) {
            enet_peer_disconnect_now(peer_, 0);
        }
        if (host_) enet_host_destroy(host_);
        if (ready_) enet_deinitialize();
    }

    bool send(const uint8_t* data, std::size_t size) override {
        if (size == 0 || size > net::MaxMessageBytes || state_ == State::Closed) return false;
        if (state_ == State::Connecting) {
            if (waiting_.size() >= MaxHeld) return false;
            // True here means accepted, not sent: the message waits for the connect event.
            waiting_.emplace_back(data, data + size);
            return true;
        }
        // Out at once: held until the next service, every message would wait for the game's
        // next frame (40 ms more each way than the network's own delay).
        if (!put(data, size)) return false;
        enet_host_flush(host_);
        return true;
    }
    bool receive(std::vector<uint8_t>& message) override { return inbox_.pop(message); }
    void service(uint32_t) override {
        if (!host_ || state_ == State::Closed) return;
        ENetEvent ev;
        // The zero timeout makes this a poll; each turn handles one event until none is left.
        while (host_ && enet_host_service(host_, &ev, 0) > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    state_ = State::Open;
                    // No packets dropped by ENet's throttle: inputs are re-sent until
                    // acknowledged, and the game paces itself.
                    enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                    for (const std::vector<uint8_t>& m : waiting_) put(m.data(), m.size());
                    waiting_.clear();
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    if (!inbox_.push(ev.packet->data, ev.packet->dataLength)) {
                        // A received packet is the receiver's to free, and the inbox made its own
                        // copy, so both paths destroy it.
                        enet_packet_destroy(ev.packet);
                        enet_peer_reset(peer_);
                        return fail("the hub at " + where_ + " sent more than the game could read");
                    }
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    // The text is chosen before fail sets Closed, so state_ still tells a hub that
                    // never answered from one that was lost later.
                    return fail(state_ == State::Connecting
                                    ? "the hub at " + where_ + " did not answer"
                                    : "the hub at " + where_ +
                                          " closed the connection or stopped answering");
                default: break;
            }
        }
        // Sends what the loop queued, such as the held messages, instead of leaving it for the
        // next call.
        enet_host_flush(host_);
    }
    State state() const override { return state_; }
    std::string problem() const override { return problem_; }

private:
    bool put(const uint8_t* data, std::size_t size) {
        // What need not arrive goes unsequenced, so a late packet is still handed over and not
        // dropped for being older than one already seen.
        const bool reliable = mustArrive(data);
        ENetPacket* packet = enet_packet_create(
            data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (!packet) return false;
        if (enet_peer_send(peer_, reliable ? ChannelReliable : ChannelUnreliable, packet) != 0) {
            // ENet takes over the packet only when the send succeeds; after a failure it must be
            // freed here.
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }
    void fail(const std::string& why) {
        state_ = State::Closed;
        if (problem_.empty()) problem_ = why;
    }

    std::string where_;
    bool ready_ = false;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    State state_ = State::Connecting;
    std::string problem_;
    Inbox inbox_;
    std::vector<std::vector<uint8_t>> waiting_;
};

class WebSocketHubLink;
// Declared early because the protocol table needs its address and the class below needs the table.
int webSocketCallback(struct lws* wsi, lws_callback_reasons reason, void* user, void* in,
                      std::size_t len);

// The entry with a null name marks the end for libwebsockets. Both protocols share one callback,
// which tells bundles from single messages by their first byte.
const lws_protocols Protocols[] = {
    {"daubrix-hub", webSocketCallback, 0, net::MaxMessageBytes, 0, nullptr, net::MaxMessageBytes},
    // This link reads bundles: a hub that knows them sends a frame's messages as one.
    {net::BundleSubprotocol, webSocketCallback, 0, net::MaxMessageBytes, 0, nullptr,
     net::MaxMessageBytes},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

class WebSocketHubLink : public net::HubLink {
public:
    explicit WebSocketHubLink(const net::HubAddress& hub)
        : where_(net::formatHubAddress(hub)), host_(hub.host) {
        // This setting holds for the whole process, not just this link.
        lws_set_log_level(LLL_ERR, nullptr);
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = Protocols;
        // The way back from the plain callback function to this object.
        info.user = this;
        // Minus one leaves the process's user and group as they are.
        info.gid = static_cast<gid_t>(-1);
        info.uid = static_cast<uid_t>(-1);
        context_ = lws_create_context(&info);
        if (!context_) {
            fail("no WebSocket for the hub at " + where_);
            return;
        }
        lws_client_connect_info connect;
        std::memset(&connect, 0, sizeof connect);
        connect.context = context_;
        connect.address = host_.c_str();
        connect.port = hub.port;
        connect.path = "/";
        connect.host = host_.c_str();
        connect.origin = host_.c_str();
        // Bundles if the hub knows them, else one message at a time.
        connect.protocol = "daubrix-hub-bundles,daubrix-hub";
        // The library stores the connection here early, before callbacks that may run inside the
        // connect call.
        connect.pwsi = &wsi_;
        // The error callback may already have run within this call with a more exact reason; fail
        // keeps that one.
        if (!lws_client_connect_via_info(&connect)) fail("cannot reach the hub at " + where_);
    }
    ~WebSocketHubLink() override {
        // Destroying the context can still call onEvent, which works because the members outlive
        // this body.
        if (context_) lws_context_destroy(context_);
    }

    bool send(const uint8_t* data, std::size_t size) override {
        if (size == 0 || size > net::MaxMessageBytes || state_ == State::Closed) return false;
        if (outbox_.size() >= MaxHeld) return false;
        // Writing is left to the writeable callback, so even on an open link the message passes
        // through outbox_.
        outbox_.emplace_back(data, data + size);
        if (state_ == State::Open && wsi_) {
            lws_callback_on_writable(wsi_);
            // Written now, not at the next service (the game's next frame).
            lws_service(context_, -1);
        }
        // True means queued. The service turn above may also have read messages or closed the
        // link, so state can have changed by now.
        return true;
    }
    bool receive(std::vector<uint8_t>& message) override { return inbox_.pop(message); }
    void service(uint32_t) override {
        if (!context_) return;
        // Whatever is ready, without waiting: a few turns for a write to follow a read.
        for (int i = 0; i < 4; ++i) lws_service(context_, -1);
    }
    State state() const override { return state_; }
    std::string problem() const override { return problem_; }

    // Returning -1 makes libwebsockets close the connection; 0 carries on.
    int onEvent(struct lws* wsi, lws_callback_reasons reason, void* in, std::size_t len) {
        switch (reason) {
            case LWS_CALLBACK_CLIENT_ESTABLISHED:
                state_ = State::Open;
                if (!outbox_.empty()) lws_callback_on_writable(wsi);
                return 0;
            case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
                // The library frees the connection after this event, so the pointer is dropped
                // before send could use it.
                wsi_ = nullptr;
                // The library's reason, if any, is len bytes that may lack a closing zero, so
                // strnlen bounds the read.
                fail("the hub at " + where_ + " did not answer" +
                     (in && len ? std::string(" (") +
                                      std::string(static_cast<const char*>(in),
                                                  strnlen(static_cast<const char*>(in), len)) +
                                      ")"
                                : std::string()));
                return 0;
            case LWS_CALLBACK_CLIENT_RECEIVE: {
                // The size is tested before the bytes are added, so partial_ stays within the
                // limit however many pieces a message comes in.
                if (!lws_frame_is_binary(wsi) || partial_.size() + len > net::MaxMessageBytes) {
                    fail("the hub at " + where_ + " sent what is no message");
                    return -1;
                }
                if (lws_is_first_fragment(wsi)) partial_.clear();
                const auto* bytes = static_cast<const uint8_t*>(in);
                partial_.insert(partial_.end(), bytes, bytes + len);
                // Both tests are needed: the first says this is the message's last frame, the
                // second that the whole of that frame has arrived, as a long one may come over
                // several callbacks.
                if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                    if (!partial_.empty() && partial_[0] == uint8_t(net::MessageType::Bundle)) {
                        if (!net::splitBundle(partial_.data(), partial_.size(), parts_)) {
                            fail("the hub at " + where_ + " sent what is no message");
                            return -1;
                        }
                    } else {
                        // The part points into partial_, which is therefore cleared only after the
                        // loop below has copied the bytes into the inbox.
                        parts_.assign(1, {partial_.data(), partial_.size()});
                    }
                    // Each part counts towards MaxHeld by itself. With 1020 messages held, a
                    // bundle of ten gets four in and the fifth closes the link; those four can
                    // still be received.
                    for (const net::BundlePart& part : parts_)
                        if (!inbox_.push(part.data, part.size)) {
                            fail("the hub at " + where_ + " sent more than the game could read");
                            return -1;
                        }
                    partial_.clear();
                }
                return 0;
            }
            case LWS_CALLBACK_CLIENT_WRITEABLE: {
                // A writeable event can come without a message waiting, and front needs one.
                if (outbox_.empty()) return 0;
                // The library writes the frame header into the LWS_PRE bytes ahead of the payload.
                // A 20-byte message gets LWS_PRE + 20 bytes, and lws_write is told 20.
                std::vector<uint8_t> buffer(LWS_PRE + outbox_.front().size());
                std::memcpy(buffer.data() + LWS_PRE, outbox_.front().data(),
                            outbox_.front().size());
                outbox_.pop_front();
                if (lws_write(wsi, buffer.data() + LWS_PRE, buffer.size() - LWS_PRE,
                              LWS_WRITE_BINARY) < 0)
                    return -1;
                // One message is written per event, so another turn is asked for while more are
                // waiting.
                if (!outbox_.empty()) lws_callback_on_writable(wsi);
                return 0;
            }
            case LWS_CALLBACK_CLIENT_CLOSED:
                wsi_ = nullptr;
                // This also follows a close caused by returning -1; the reason set then stays,
                // because fail keeps the first.
                fail("the hub at " + where_ + " closed the connection");
                return 0;
            default: return 0;
        }
    }

private:
    void fail(const std::string& why) {
        state_ = State::Closed;
        if (problem_.empty()) problem_ = why;
    }

    std::string where_;
    std::string host_;
    lws_context* context_ = nullptr;
    struct lws* wsi_ = nullptr;
    State state_ = State::Connecting;
    std::string problem_;
    Inbox inbox_;
    std::deque<std::vector<uint8_t>> outbox_;
    std::vector<uint8_t> partial_;
    std::vector<net::BundlePart> parts_;
};

int webSocketCallback(struct lws* wsi, lws_callback_reasons reason, void*, void* in,
                      std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* link = context ? static_cast<WebSocketHubLink*>(lws_context_user(context)) : nullptr;
    return link ? link->onEvent(wsi, reason, in, len) : 0;
}

}  // namespace

// The result is never null, but it may already be Closed, so the caller looks at state and
// problem. The same holds for the WebSocket link below.
std::unique_ptr<net::HubLink> openUdpHubLink(const net::HubAddress& hub) {
    return std::make_unique<UdpHubLink>(hub);
}

std::unique_ptr<net::HubLink> openWebSocketHubLink(const net::HubAddress& hub) {
    return std::make_unique<WebSocketHubLink>(hub);
}

}  // namespace platform_net

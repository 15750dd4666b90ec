#include "net/client_session.h"

#include <algorithm>

#include "match/simulation_version.h"
#include "net/room_code.h"

namespace net {

namespace {
// Who steers a seat after the seat changes heard so far (the latest frame's say).
uint8_t roomSeatAfter(const std::vector<SeatControl>& changes, int seat) {
    const SeatControl* last = nullptr;
    for (const SeatControl& c : changes)
        if (c.seat == seat && (!last || c.fromFrame > last->fromFrame)) last = &c;
    if (!last) return Room::Player;
    return last->steer == SeatControl::Computer ? Room::Computer : Room::Player;
}
// Comings back to one match at most (the hub allows about as many seat changes).
constexpr uint32_t MaxRejoins = 12;
// Heard nothing this long after the hello: it was lost on the way (the hub tells the room
// again every second, so a lost answer is heard again well before).
constexpr uint32_t HelloAgainMs = 2500;
// A game coming back mid-match says hello again sooner: the others are waiting for it, and
// a lost hello would cost the whole 2.5 s of its catch-up.
constexpr uint32_t HelloAgainComingBackMs = 500;
constexpr uint32_t PingEveryMs = 1000;
constexpr uint32_t PingUnansweredMs = 250;
// The settings' player kinds.
constexpr uint8_t KindHuman = 0;
}  // namespace

ClientSession::ClientSession(HubLink& link, const Setup& setup) : link_(&link), setup_(setup) {
    if (setup_.role == Hello::Rejoin) retakeStart_ = true;
}

ClientSession::ClientSession(std::unique_ptr<HubLink> link, const Setup& setup)
    : ownedLink_(std::move(link)), link_(ownedLink_.get()), setup_(setup) {
    if (setup_.role == Hello::Rejoin) retakeStart_ = true;
}

ClientSession::~ClientSession() = default;

void ClientSession::send(const Message& m) {
    const std::vector<uint8_t> bytes = encodeMessage(m);
    if (!bytes.empty()) link_->send(bytes.data(), bytes.size());
}

void ClientSession::service(uint32_t nowMs) {
    now_ = nowMs;
    link_->service(nowMs);
    if (left_ || failed_) return;
    if (link_->state() == HubLink::State::Closed && mayComeBack()) {
        // A second try at most once a second.
        if (!reconnecting_ || nowMs - relinkAt_ >= 1000) comeBack();
        return;
    }
    if (link_->state() == HubLink::State::Closed) {
        failed_ = true;
        failure_ = link_->problem().empty() ? "the connection to the hub closed" : link_->problem();
        if (session_) session_->stop(failure_);
        return;
    }
    if (link_->state() != HubLink::State::Open) return;
    const uint32_t helloAgain = reconnecting_ ? HelloAgainComingBackMs : HelloAgainMs;
    if (!helloSent_ || (!heard_ && nowMs - helloAt_ >= helloAgain)) {
        Hello hello;
        hello.simulationVersion = SimulationVersion;
        hello.role = setup_.role;
        hello.roomCode = setup_.role == Hello::Host ? 0 : setup_.roomCode;
        hello.rejoinToken = setup_.role == Hello::Rejoin ? setup_.rejoinToken : 0;
        // A watcher takes no seat, and a game back in its room has its own already.
        const bool seated = setup_.role == Hello::Host || setup_.role == Hello::Join;
        if (seated) hello.names = setup_.names;
        send(hello);
        helloSent_ = true;
        helloAt_ = nowMs;
    }
    std::vector<uint8_t> bytes;
    Message m;
    while (link_->receive(bytes)) {
        if (!decodeMessage(bytes, m)) continue;  // the hub never sends these: dropped
        heard_ = true;
        handle(m);
        if (failed_) return;
    }
    // The hub tells the match's start again every second: heard nothing of it for longer,
    // the start was lost on the way.
    if (startPending_ && nowMs - startSentAt_ >= HelloAgainMs) {
        send(Start{startSettings_, matchNumber_});
        startSentAt_ = nowMs;
    }
    // The first ping as soon as the hub answers, and soon again while none came back: a
    // match's input delay waits for the round trip.
    const uint32_t pingEvery = roundTripKnown_ ? PingEveryMs : PingUnansweredMs;
    if (heard_ && (!pinged_ || nowMs - pingAt_ >= pingEvery)) {
        send(Ping{nowMs});
        pingAt_ = nowMs;
        pinged_ = true;
    }
}

void ClientSession::handle(const Message& m) {
    if (const Room* room = std::get_if<Room>(&m)) {
        room_ = *room;
        roomKnown_ = true;
        roomHeard_ = true;
        reconnecting_ = false;
        code_ = room->roomCode;
        yourSeats_ = room->yourSeats;
        host_ = room->host;
        if (room->rejoinToken != 0) token_ = room->rejoinToken;
    } else if (const MatchStart* start = std::get_if<MatchStart>(&m)) {
        // Told again every second: a match is taken once (and once more when this game
        // comes back to it).
        if (start->matchNumber == matchNumber_ && !retakeStart_) return;
        retakeStart_ = false;
        if (start->matchNumber != matchNumber_) changes_.clear();
        matchNumber_ = start->matchNumber;
        startPending_ = false;
        start_ = *start;
        matchWaiting_ = true;
        matchCameAt_ = now_;
        matchOver_ = false;
        session_.reset();
        hubHas_ = 0;
    } else if (const Relay* relay = std::get_if<Relay>(&m)) {
        if (!session_) return;  // sent again until acknowledged
        std::vector<SeatInput> in(relay->inputs.size());
        for (size_t k = 0; k < in.size(); ++k) {
            in[k].turns = relay->inputs[k] & 3;
            in[k].commands = static_cast<uint8_t>((relay->inputs[k] >> 2) & 3);
        }
        session_->receiveInputs(relay->seat, relay->firstFrame + 1, in.data(), in.size());
    } else if (const Ack* ack = std::get_if<Ack>(&m)) {
        hubHas_ = std::max(hubHas_, ack->nextFrame);
    } else if (const Desync* desync = std::get_if<Desync>(&m)) {
        if (session_)
            session_->stop("the games went different ways: their states differ after frame " +
                           std::to_string(desync->frame) + "; each game keeps its replay");
    } else if (const SeatControl* control = std::get_if<SeatControl>(&m)) {
        bool seen = false;
        for (const SeatControl& c : changes_)
            seen = seen || (c.seat == control->seat && c.fromFrame == control->fromFrame);
        if (!seen && changes_.size() < 64) changes_.push_back(*control);
        applyChange(*control);
    } else if (const Refusal* refusal = std::get_if<Refusal>(&m)) {
        // The hub let this game go for its silence while the match ran: it comes back.
        if (refusal->reason == Refusal::Silent && mayComeBack()) {
            comeBack();
            return;
        }
        failed_ = true;
        failure_ = refusal->text.empty() ? refusalReasonText(refusal->reason) : refusal->text;
        if (session_) session_->stop(failure_);
    } else if (const Pong* pong = std::get_if<Pong>(&m)) {
        if (now_ >= pong->stamp) {
            roundTrip_ = now_ - pong->stamp;
            roundTripKnown_ = true;
        }
    } else if (const Ping* ping = std::get_if<Ping>(&m)) {
        send(Pong{ping->stamp});
    }
}

void ClientSession::applyChange(const SeatControl& change) {
    if (change.seat >= SeatCount) return;
    if (session_) {
        if (change.steer == SeatControl::Computer)
            session_->giveSeatToComputer(change.seat, change.fromFrame + 1);
        else
            session_->giveSeatToPlayer(change.seat, change.fromFrame + 1);
    }
    room_.seats[change.seat].kind = roomSeatAfter(changes_, change.seat);
}

bool ClientSession::mayComeBack() const {
    return relink_ && token_ != 0 && code_ != 0 && !left_ && matchNumber_ != 0 && !matchOver_ &&
           rejoins_ < MaxRejoins && setup_.role != Hello::Watch;
}

// A new link, the hello that brings this game back to its seats, and the match made
// again from the hub's log once its start is heard.
void ClientSession::comeBack() {
    std::unique_ptr<HubLink> link = relink_();
    if (!link) return;
    ownedLink_ = std::move(link);
    link_ = ownedLink_.get();
    relinkAt_ = now_;
    if (!reconnecting_) rejoins_ += 1;
    reconnecting_ = true;
    setup_.role = Hello::Rejoin;
    setup_.roomCode = code_;
    setup_.rejoinToken = token_;
    helloSent_ = heard_ = roomHeard_ = false;
    retakeStart_ = true;
    matchWaiting_ = false;
    session_.reset();
    hubHas_ = 0;
}

void ClientSession::startMatch(const ReplaySettings& settings) {
    if (!host_ || left_ || failed_) return;
    send(Start{settings, matchNumber_});
    startPending_ = true;
    startSentAt_ = now_;
    startSettings_ = settings;
}

void ClientSession::beginMatch(RollbackTarget& target) {
    if (!matchWaiting_) return;
    matchWaiting_ = false;
    SessionSetup setup;
    setup.playing = 0;
    for (int s = 0; s < SeatCount; ++s)
        if (start_.settings.kinds[s] == KindHuman) setup.playing |= uint8_t(1u << s);
    setup.local = yourSeats_;
    setup.inputDelay = delayFor(roundTrip_);
    setup.joinsLate = setup_.role == Hello::Watch || setup_.role == Hello::Rejoin;
    session_ = std::make_unique<RollbackSession>(target, setup);
    hubHas_ = 0;
    for (const SeatControl& change : changes_) applyChange(change);
}

RollbackSession::Status ClientSession::frame(const SeatInput local[MaxSeats]) {
    if (!session_) return RollbackSession::Status::Stopped;
    const RollbackSession::Status status = session_->advance(local);
    sendDue();
    return status;
}

void ClientSession::catchUp() {
    if (!session_) return;
    session_->catchUp();
    sendDue();
}

void ClientSession::keepSending() {
    if (session_) sendDue();
}

void ClientSession::sendDue() {
    if (left_ || failed_) return;
    sendInputs();
    uint32_t f = 0;
    uint64_t h = 0;
    while (session_->takeHashReport(f, h)) send(Hash{f, h});
}

void ClientSession::sendInputs() {
    const RollbackSession& s = *session_;
    Inputs inputs;
    // A game back in its room sends from where its seats are its own again.
    // (a watcher, or a game not yet given its seats back, sends only what it has).
    const uint32_t own = s.firstOwnFrame();
    inputs.firstFrame = hubHas_;
    if (own != RollbackSession::NoFrame && own > hubHas_ + 1) inputs.firstFrame = own - 1;
    const uint32_t newest = s.newestLocalFrame();  // the session's count: the hub's newest + 1
    for (uint32_t f = inputs.firstFrame + 1; f <= newest && inputs.frames.size() < MaxInputFrames;
         ++f) {
        Inputs::Frame frame;
        for (int seat = 0; seat < SeatCount; ++seat) {
            if (!(yourSeats_ & (1u << seat))) continue;
            const SeatInput in = s.localInput(seat, f);
            frame.turns = static_cast<uint8_t>(frame.turns | (in.turns & 3u) << (2 * seat));
            frame.commands = static_cast<uint8_t>(frame.commands | in.commands);
        }
        inputs.frames.push_back(frame);
    }
    for (int seat = 0; seat < SeatCount; ++seat) inputs.have[seat] = s.inputsKnownThrough(seat);
    send(inputs);
}

void ClientSession::leave() {
    if (left_) return;
    if (link_->state() == HubLink::State::Open) send(Bye{});
    left_ = true;
    if (session_) session_->stop("you left the room");
}

OnlineLobby::Phase ClientSession::phase() const {
    if (failed_ && !session_) return Phase::Failed;
    if (reconnecting_ || (retakeStart_ && matchNumber_ != 0 && !session_)) return Phase::Stalled;
    if (session_ && matchOver_ && session_->status() != RollbackSession::Status::Stopped)
        return Phase::Ended;
    if (session_) {
        switch (session_->status()) {
            case RollbackSession::Status::Running: return Phase::Playing;
            case RollbackSession::Status::Stalled: return Phase::Stalled;
            case RollbackSession::Status::Stopped: return Phase::Ended;
        }
    }
    if (left_) return Phase::Ended;
    return roomKnown_ ? Phase::InRoom : Phase::Connecting;
}

std::string ClientSession::roomCode() const { return roomKnown_ ? formatRoomCode(code_) : ""; }

std::array<SeatView, 4> ClientSession::seats() const {
    std::array<SeatView, 4> out;
    for (int s = 0; s < SeatCount; ++s) {
        const Room::Seat& seat = room_.seats[s];
        out[s].name = seat.name;
        switch (seat.kind) {
            case Room::Player:
                out[s].kind = (yourSeats_ & (1u << s)) ? SeatKind::Local : SeatKind::Online;
                break;
            case Room::Computer: out[s].kind = SeatKind::Computer; break;
            default: out[s].kind = SeatKind::Empty; break;
        }
        if (session_ && session_->seatIsComputer(s)) out[s].kind = SeatKind::Computer;
    }
    return out;
}

std::string ClientSession::message() const {
    if (reconnecting_) return "the link to the hub dropped: reconnecting";
    if (session_) {
        if (session_->status() == RollbackSession::Status::Stopped) return session_->stopMessage();
        if (matchOver_) return std::string();
        if (session_->catchingUp()) return "catching up with the match";
        const int waiting = session_->waitingFor();
        if (waiting >= 0) return "waiting for PLAYER " + std::to_string(waiting + 1);
        return std::string();
    }
    if (failed_) return failure_;
    if (!roomKnown_) return "reaching the hub";
    return std::string();
}

}  // namespace net

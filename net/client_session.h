#pragma once
// One game's side of a room on the hub: it says hello, learns its seats, hears the match's
// start, and once the game has made the match it runs it through a rollback session,
// sending its players' inputs and state hashes to the hub and taking the other seats'
// inputs, the seats the hub gives to the computer and a desync from it. What the screens
// see of it is net::OnlineLobby.
//
// Frames: the session counts them from 1; the hub's log counts them from 0 (its frame n is
// the session's n + 1); a state hash "after frame n" is after n frames in both.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/hub_link.h"
#include "net/online_lobby.h"
#include "net/protocol.h"
#include "net/rollback_session.h"

namespace net {

class ClientSession : public OnlineLobby {
public:
    struct Setup {
        uint8_t role = Hello::Host;                        // Host, Join, Watch or Rejoin
        uint64_t roomCode = 0;                             // the room to join, watch or rejoin
        uint64_t rejoinToken = 0;                          // Rejoin: what the room gave
        std::vector<std::string> names = {std::string()};  // one per local player (1 to 4)
    };
    // A new link to the same hub, for coming back to the room when the link drops while
    // a match runs (null: the game cannot).
    using Relink = std::function<std::unique_ptr<HubLink>()>;
    ClientSession(HubLink& link, const Setup& setup);
    // The same over a link the session owns (the game's room, made with its link).
    ClientSession(std::unique_ptr<HubLink> link, const Setup& setup);
    ~ClientSession() override;

    // OnlineLobby
    Phase phase() const override;
    std::string roomCode() const override;
    bool isHost() const override { return host_; }
    std::array<SeatView, 4> seats() const override;
    void startMatch(const ReplaySettings& settings) override;
    std::string message() const override;
    void service(uint32_t nowMs) override;
    void leave() override;

    // Once the link drops (or the hub drops this game) while a match runs, this game
    // comes back to its room over a new link with its rejoin token, makes the match again
    // (matchWaiting) and catches up from the hub's log.
    void setRelink(Relink relink) { relink_ = std::move(relink); }
    // What brings this game back to its seats (0 before the room gave it).
    uint64_t rejoinToken() const { return token_; }
    bool watching() const { return setup_.role == Hello::Watch; }
    // Times this game came back to its room after its link dropped.
    uint32_t rejoins() const { return rejoins_; }
    bool reconnecting() const { return reconnecting_; }

    // The match the hub started, until the game has made it (beginMatch): once the room is
    // heard and the round trip measured, as the input delay is chosen from it (or, with no
    // answer to a ping, a while after the start came).
    bool matchWaiting() const {
        return matchWaiting_ && roomHeard_ &&
               (roundTripKnown_ || now_ - matchCameAt_ >= UnmeasuredStartMs);
    }
    const MatchStart& matchStart() const { return start_; }
    // The game made the match (from matchStart()'s settings and start): the session runs
    // it from here. The input delay comes from the round trip measured so far.
    void beginMatch(RollbackTarget& target);
    // One frame of the match: this game's players' inputs (by seat) in, a frame run unless
    // stalled or stopped, what is due sent. Call service() before it every frame.
    RollbackSession::Status frame(const SeatInput local[MaxSeats]);
    // A frame of the game's clock that runs no frame of the match (this game has played
    // all it means to): only the catching up, and what is due sent.
    void catchUp();
    // The game has left the match's scene (the match is over here, or it went back to the
    // room's screen): the match is no longer run, but this game's inputs the hub has not
    // acknowledged are still sent, for the others who have not played them yet.
    void keepSending();
    // This game has seen the match end, every input up to its end known: the room reads
    // as Ended (with no message) from now on.
    void matchOver() { matchOver_ = true; }
    RollbackSession* session() { return session_.get(); }
    uint8_t localSeats() const { return yourSeats_; }
    // How many of this game's frames the hub has acknowledged.
    uint32_t framesAtHub() const { return hubHas_; }
    // The round trip to the hub, milliseconds (0 before the first answer).
    uint32_t roundTripMs() const { return roundTrip_; }
    bool roundTripKnown() const { return roundTripKnown_; }
    // The input delay a round trip asks for: the one-way time in whole frames, 1 or 2.
    static int delayFor(uint32_t roundTripMs) { return roundTripMs <= 80 ? 1 : 2; }

private:
    void send(const Message& m);
    void handle(const Message& m);
    void sendInputs();
    void sendDue();
    bool mayComeBack() const;
    void comeBack();
    void applyChange(const SeatControl& change);

    std::unique_ptr<HubLink> ownedLink_;
    HubLink* link_;
    Relink relink_;
    uint64_t token_ = 0;
    uint32_t rejoins_ = 0;
    bool reconnecting_ = false;
    bool roomHeard_ = false;            // since the last hello
    bool retakeStart_ = false;          // the next match start is taken even if already known
    uint32_t relinkAt_ = 0;             // when the last new link was made
    std::vector<SeatControl> changes_;  // this match's seat changes so far
    Setup setup_;
    uint32_t now_ = 0;
    bool helloSent_ = false, heard_ = false, left_ = false;
    uint32_t helloAt_ = 0, pingAt_ = 0;
    bool pinged_ = false;
    uint32_t matchCameAt_ = 0;
    static constexpr uint32_t UnmeasuredStartMs = 2000;
    uint32_t roundTrip_ = 0;
    bool roundTripKnown_ = false;
    bool roomKnown_ = false, host_ = false;
    uint64_t code_ = 0;
    uint8_t yourSeats_ = 0;
    Room room_;
    bool matchWaiting_ = false;
    bool matchOver_ = false;
    // The host's start, until the hub's match start is heard (sent again if it was lost).
    bool startPending_ = false;
    uint32_t startSentAt_ = 0;
    ReplaySettings startSettings_;
    uint32_t matchNumber_ = 0;
    MatchStart start_;
    std::unique_ptr<RollbackSession> session_;
    uint32_t hubHas_ = 0;  // the first of this game's frames (the hub's count) it lacks
    bool failed_ = false;
    std::string failure_;
};

}  // namespace net

/*
 * Connects a client session to the game's match scene: begin seeds the match, opens the replay and
 * starts the session, and frame then feeds it the local keys once per game frame. Confirmed frames
 * go on to the replay desk until the first one after which the match was over, as remembered by
 * Target when states were saved. From then on the session only catches up, and the ending is
 * handed to the scene once its own phase agrees. The two free functions rebuild settings and
 * random state from a replay's header.
 */
#include "app/online_play.h"

#include <array>
#include <utility>

#include "app/game_app.h"
#include "match/local_input.h"
#include "match/match_scene.h"
#include "match/replay_desk.h"
#include "match/replay_file.h"
#include "menus/match_settings.h"
#include "net/client_session.h"
#include "net/match_target.h"

void applyReplaySettings(MatchSettings& s, const ReplaySettings& named) {
    // The settings offer only steps, so from a reset they are stepped until they match. The step
    // limits (4 for wins, 3 for a player's kind) end the loops even if a value is never reached.
    s.reset();
    s.setBattleMode(named.battleMode != 0);
    if ((named.singleBattle != 0) != (s.isSingleBattle() != 0)) s.toggleBattleType();
    for (int n = 0; n < 4 && s.winsNeeded() != named.winsNeeded; ++n) s.cycleWinsNeeded();
    for (int i = 0; i < 4; ++i)
        for (int n = 0; n < 3 && s.playerKind(i) != named.kinds[i]; ++n) s.cyclePlayerKind(i);
}

bool startMatchFrom(MatchScene& match, const ReplayStart& start) {
    RandomSource source;
    if (start.kind == ReplayStart::Seed && !start.words.empty()) {
        // A seed start needs one word. A state start needs exactly Degree + 2: the state words,
        // then the two numbers setState takes. The match is touched only after these checks.
        source.seed(start.words[0]);
    } else if (start.kind == ReplayStart::GeneratorState &&
               start.words.size() == RandomSource::Degree + 2) {
        int32_t words[RandomSource::Degree];
        for (int i = 0; i < RandomSource::Degree; ++i)
            words[i] = static_cast<int32_t>(start.words[static_cast<size_t>(i)]);
        if (!source.setState(words, static_cast<int>(start.words[RandomSource::Degree]),
                             static_cast<int>(start.words[RandomSource::Degree + 1])))
            return false;
    } else {
        return false;
    }
    match.startRandomFrom(source);
    return true;
}

// The match scene as the session drives it, noting after which frames the match was over
// (the frame each saved state belongs to), so that the replay ends where the match did on
// every seat, however late each seat learns it for certain.
class OnlinePlay::Target : public net::MatchTarget {
public:
    explicit Target(MatchScene& match) : net::MatchTarget(match), match_(match) {}
    void saveState(MatchSnapshot& snapshot) const override {
        net::MatchTarget::saveState(snapshot);
        // A ring keyed by frame: frame 300 lands in slot 300 % 256 = 44. A frame saved again after
        // a rollback overwrites its earlier answer, so the latest run counts.
        Over& o = over_[snapshot.frame % over_.size()];
        o.frame = snapshot.frame;
        o.over = match_.phase() == PhaseFinished;
    }
    bool overAfter(uint32_t frame) const {
        const Over& o = over_[frame % over_.size()];
        // The stored number guards against reused slots: once 300 is saved, asking about 44 gives
        // false.
        return o.frame == frame && o.over;
    }

private:
    const MatchScene& match_;
    struct Over {
        uint32_t frame = 0;
        bool over = false;
    };
    // Far more than the frames a session keeps unconfirmed or plays in one call to catch up.
    mutable std::array<Over, 256> over_{};
};

OnlinePlay::OnlinePlay() = default;
OnlinePlay::~OnlinePlay() = default;

bool OnlinePlay::begin(net::ClientSession& client, MatchScene& match, GameApp& game) {
    const net::MatchStart& start = client.matchStart();
    // The random state must be set before beginMatch hands the match to the session.
    if (!startMatchFrom(match, start.start)) return false;
    target_ = std::make_unique<Target>(match);
    pauseAsked_ = false;
    endRecorded_ = false;
    game.replays().matchStarted(start.start, start.settings);
    client.beginMatch(*target_);
    return client.session() != nullptr;
}

void OnlinePlay::frame(net::ClientSession& client, MatchScene& match, GameApp& game,
                       FrameInput keys) {
    net::RollbackSession* session = client.session();
    if (!target_ || !session) return;
    net::SeatInput local[net::MaxSeats];
    int k = 0;
    for (int seat = 0; seat < net::MaxSeats; ++seat) {
        if (!(client.localSeats() & (1u << seat))) continue;
        // Keys come packed as two bits per local player, k counting only seats held here. With
        // seats 1 and 3 local and turns 0b0110, seat 1 gets 0b10 and seat 3 gets 0b01. Commands go
        // to the first local seat alone.
        local[seat].turns = static_cast<uint8_t>((keys.turns >> (2 * k)) & 3u);
        if (k == 0) {
            local[seat].commands = static_cast<uint8_t>((keys.commands & FrameInput::Leave) |
                                                        (pauseAsked_ ? FrameInput::Pause : 0));
        }
        k += 1;
    }
    pauseAsked_ = false;
    if (endRecorded_)
        client.catchUp();
    else
        client.frame(local);
    for (int id : target_->takeShownSounds()) game.playSound(id);
    ReplayDesk& desk = game.replays();
    net::RollbackSession::ConfirmedFrame f;
    while (session->takeConfirmedFrame(f)) {
        // Frames after the recorded end are still taken, but not written.
        if (endRecorded_) continue;
        const uint64_t hash = f.hash;
        desk.frameSimulated(f.input, [hash] { return hash; });
        // (the saved state's frame counts the session's start: one past the session's)
        if (target_->overAfter(f.frame + 1)) {
            desk.matchEnded(hash, false);
            endRecorded_ = true;
        }
    }
    // The scene may show an end that is not confirmed yet, so both conditions are needed.
    if (endRecorded_ && match.phase() == PhaseFinished) {
        client.matchOver();
        match.handOverEnd();
    }
}

// Without a target, frame returns at once until begin makes a new one.
void OnlinePlay::sceneGone() { target_.reset(); }

#pragma once
// The slowest frame of an online match, and an ordinary one beside it: four players' brushes
// on a canvas most of a round has painted (by the computer, which steers well), run by the rollback session as the online game runs
// it (this game's seat and three others whose inputs come over the network). The slowest
// frame is the one where the others' inputs for the last 8 frames (as far as a game may
// run ahead) come at once and the first of them was guessed wrong: the state goes back 8
// frames, those are played again silently, then the next frame is played, drawn and
// converted for the screen. The ordinary frame is the same frame with every input known.
// Used by the Google Benchmark (natively) and by frame_timing (natively and as
// WebAssembly, where there is no benchmark library).
#include <cstdint>
#include <memory>

#include "app/game_app.h"
#include "app/main_loop.h"
#include "bench/bench_game.h"
#include "gfx/display.h"
#include "match/match_scene.h"
#include "match/match_state.h"
#include "match/painter.h"
#include "match/status_bar.h"
#include "menus/match_settings.h"
#include "net/match_target.h"
#include "net/rollback_session.h"
#include "platform/convert.h"
#include "platform/headless/headless_platform.h"

class OnlineFrameBench {
public:
    static constexpr int Seats = 4;
    static constexpr uint32_t Behind = 8;  // the session's most frames ahead of an input

    OnlineFrameBench() {
        app_ = std::make_unique<GameApp>(platform_);
        bootForBench(*app_, 7);
        MatchSettings& s = app_->settings();
        // The computer paints the canvas first (it steers well); the players take over after.
        for (int i = 0; i < Seats; ++i)
            while (s.playerKind(i) != COMPUTER) s.cyclePlayerKind(i);
        app_->setSceneId(SceneMatchStart);
        for (int n = 0; n < 400 && !inPlay(); ++n) {
            platform_.advanceClock(static_cast<uint32_t>(app_->loop().frameInterval));
            frameTick(*app_);
            platform_.takeSounds();
            platform_.takeMusic();
        }
        match_ = app_->sceneAs<MatchScene>();
        if (!inPlay()) return;
        target_ = std::make_unique<net::MatchTarget>(*match_);
        const platform::Colour* colours = app_->display().currentPalette();
        for (int i = 0; i < 256; ++i)
            palette_[i] = 0xFF000000u | (uint32_t{colours[i].red} << 16) |
                          (uint32_t{colours[i].green} << 8) | colours[i].blue;
        screen_.reset(new uint32_t[640 * 480]);
        // Most of the round, every input known: the canvas well painted by four brushes.
        newSession();
        while (match_->statusBar().timeLeft() > 600 && inPlay()) ordinaryFrame();
        for (int i = 0; i < Seats; ++i) match_->painter(i).setKind(HUMAN);
        match_->saveState(painted_);
        newSession();
    }
    ~OnlineFrameBench() {
        session_.reset();
        target_.reset();
        shutDown(*app_, nullptr);
        app_.reset();
    }
    OnlineFrameBench(const OnlineFrameBench&) = delete;
    OnlineFrameBench& operator=(const OnlineFrameBench&) = delete;

    bool ready() const { return session_ != nullptr; }

    // Before a measured frame: the frames every seat agrees on taken (the game records its
    // replay from them), and back to the painted canvas when the round nears its end.
    void keepInRound() {
        net::RollbackSession::ConfirmedFrame f;
        while (session_->takeConfirmedFrame(f)) {
        }
        if (match_->statusBar().timeLeft() > 100 && inPlay()) return;
        match_->restoreState(painted_);
        newSession();
    }
    // The frames before the slowest one (not measured): this game runs 8 frames on its guess
    // of the others' inputs, then those inputs come, the first of them not the guess.
    void runAheadThenHear() {
        const uint32_t from = session_->frame() + 1;
        for (uint32_t i = 0; i < Behind; ++i) session_->advance(local(session_->frame() + 1));
        for (int seat = 1; seat < Seats; ++seat) {
            net::SeatInput in[Behind];
            for (uint32_t i = 0; i < Behind; ++i) in[i] = turns(seat, from + i);
            // Not what the session guessed (the seat's last known input).
            in[0].turns = static_cast<uint8_t>(lastTurns_[seat] ^ net::SeatInput::Left);
            lastTurns_[seat] = in[Behind - 1].turns;
            session_->receiveInputs(seat, from, in, Behind);
        }
    }
    // The slowest frame (after runAheadThenHear), measured: the 8 frames played again, the
    // next one played, drawn and converted for the screen. Then the others' inputs for that
    // frame, as guessed (no rollback follows).
    void slowestFrame() {
        session_->advance(local(session_->frame() + 1));
        present();
        hearGuessed();
    }
    // An ordinary frame, measured: the others' inputs for it already known.
    void ordinaryFrame() {
        const uint32_t frame = session_->frame() + 1;
        for (int seat = 1; seat < Seats; ++seat) {
            net::SeatInput in = turns(seat, frame);
            lastTurns_[seat] = in.turns;
            session_->receiveInputs(seat, frame, &in, 1);
        }
        session_->advance(local(frame));
        present();
    }
    const net::SessionStats& stats() const { return session_->stats(); }
    uint32_t pixel() const { return screen_[640 * 240 + 320]; }

private:
    bool inPlay() const {
        return app_->sceneAs<MatchScene>() && app_->sceneId() == SceneMatch &&
               app_->sceneAs<MatchScene>()->phase() == PhasePlay;
    }
    void newSession() {
        net::SessionSetup setup;
        setup.playing = 0xF;
        setup.local = 0x1;
        setup.inputDelay = 1;
        setup.maxAhead = static_cast<int>(Behind);
        session_ = std::make_unique<net::RollbackSession>(*target_, setup);
        for (uint8_t& t : lastTurns_) t = 0;
    }
    // Each brush turns one way for a while, then the other, then runs straight.
    static net::SeatInput turns(int seat, uint32_t frame) {
        net::SeatInput in;
        const uint32_t phase = (frame / (9u + 4u * static_cast<uint32_t>(seat))) % 3u;
        in.turns = phase == 0 ? net::SeatInput::Left : phase == 1 ? net::SeatInput::Right : 0;
        return in;
    }
    const net::SeatInput* local(uint32_t frame) {
        localInputs_[0] = turns(0, frame);
        return localInputs_;
    }
    void hearGuessed() {
        const uint32_t frame = session_->frame();
        for (int seat = 1; seat < Seats; ++seat) {
            net::SeatInput in;
            in.turns = lastTurns_[seat];
            session_->receiveInputs(seat, frame, &in, 1);
        }
    }
    void present() {
        platform::convertFrame(*app_->display().getBackBuffer(), palette_, screen_.get(), 640);
        target_->takeShownSounds();
    }

    BenchDataDir dataDir_;
    platform::HeadlessPlatform platform_;
    std::unique_ptr<GameApp> app_;
    MatchScene* match_ = nullptr;
    std::unique_ptr<net::MatchTarget> target_;
    std::unique_ptr<net::RollbackSession> session_;
    MatchSnapshot painted_;
    uint8_t lastTurns_[Seats] = {};
    net::SeatInput localInputs_[net::MaxSeats];
    uint32_t palette_[256] = {};
    std::unique_ptr<uint32_t[]> screen_;
};
